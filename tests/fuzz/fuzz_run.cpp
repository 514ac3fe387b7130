// A whole run on tiny inputs: the bytes hold options, a CNF file and its PB
// file, separated by lines "====".  Runs are bounded: at most 16 variables,
// and a CPU limit of one second.
//
// The answers are judged as well (RunJudge.h).  When draxen-check's readers
// accept the two files, the run gets them, for inputs of even size,
// rewritten in plain form, so that the solver and the judge read the same
// problem; for inputs of odd size the files stay as written, so that the
// solver's readers meet every oddity the judge's readers accept, and the
// answer is judged all the same.  A wrong answer aborts like a crash.  Files
// the readers reject go to the solver as they are, for crashes only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "RunJudge.h"
#include "driver/Run.h"
#include "state/SolverState.h"

namespace {

// Option words pass through, except those of the letters f, v, t, P and Q:
// the harness names the file, has no .pi file, sets the time limit and
// writes no proof files.
bool Dropped(const std::string& word) { return word.size() >= 2 && word[0] == '-' && std::strchr("fvtPQ", word[1]); }

// Only the letter after the dash counts, and nothing clears -I or -c.
bool HasOption(const std::vector<std::string>& args, char letter) {
  for (const std::string& a : args)
    if (a.size() >= 2 && a[0] == '-' && a[1] == letter) return true;
  return false;
}

void WriteText(const std::string& path, const std::string& text) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::StdoutCapture output;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t a = text.find("====\n");
  if (a == std::string::npos) return 0;
  const std::size_t b = text.find("====\n", a + 5);
  if (b == std::string::npos) return 0;
  const std::string cnf = text.substr(a + 5, b - a - 5);
  // Keep runs short: small formulas only.
  const std::size_t p = cnf.find("p cnf ");
  if (p == std::string::npos || std::atol(cnf.c_str() + p + 6) > 16) return 0;
  fuzz::TempFile cnfFile(".cnf", cnf);
  const std::string pbPath = cnfFile.path() + ".pb";
  WriteText(pbPath, text.substr(b + 5));

  std::vector<std::string> args{"draxen", "-t", "1", "-e", "1", "-a"};
  std::string word;
  for (char c : text.substr(0, a) + "\n") {
    if (c == ' ' || c == '\n') {
      if (!word.empty() && !Dropped(word)) args.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }

  fuzz::Problem problem;
  problem.usePB = !HasOption(args, 'c');
  problem.optimizing = problem.usePB && HasOption(args, 'I');
  bool judged = true;
  try {
    problem.cnf = draxen_check::ReadCnf(cnfFile.path());
    if (problem.usePB) problem.pb = draxen_check::ReadPB(pbPath, problem.cnf.numVars);
  } catch (const draxen_check::InputError&) {
    judged = false;
  }
  judged = judged && problem.cnf.numVars <= 16;
  const bool raw = size % 2 == 1;
  if (judged && !raw) {
    WriteText(cnfFile.path(), fuzz::CnfText(problem.cnf));
    if (problem.usePB) WriteText(pbPath, fuzz::PBText(problem.pb));
  }

  args.push_back("-f");
  args.push_back(cnfFile.path());
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  output.Clear();
  bool completed = false;
  fuzz::Guarded([&] {
    RunDraxen(static_cast<int>(args.size()), argv.data());
    completed = true;
  });
  if (judged) {
    const std::string out = output.Text();
    const std::string wrong = fuzz::Judge(problem, fuzz::ReadRunOutput(out, problem.cnf.numVars, completed));
    if (!wrong.empty()) {
      std::string command;
      for (std::size_t k = 1; k < args.size(); ++k) command += " " + args[k];
      std::fprintf(stderr, "WRONG ANSWER: %s\ncommand: draxen%s\n--- CNF%s\n%s--- PB%s\n%s--- output\n%s\n",
                   wrong.c_str(), command.c_str(), raw ? " (as read; the files were given raw)" : "",
                   fuzz::CnfText(problem.cnf).c_str(), problem.usePB ? "" : " (not read, -c)",
                   fuzz::PBText(problem.pb).c_str(), out.c_str());
      std::abort();
    }
  }
  std::remove(pbPath.c_str());
  return 0;
}
