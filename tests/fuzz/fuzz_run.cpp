// A whole run on tiny inputs: the bytes hold options, a CNF file and its PB
// file, separated by lines "====".  Runs are bounded: at most 16 variables,
// and a CPU limit of one second.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "driver/Run.h"
#include "state/SolverState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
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
  {
    FILE* out = std::fopen((cnfFile.path() + ".pb").c_str(), "wb");
    const std::string pb = text.substr(b + 5);
    std::fwrite(pb.data(), 1, pb.size(), out);
    std::fclose(out);
  }
  std::vector<std::string> args{"draxen", "-t", "1", "-e", "1"};
  std::string word;
  for (char c : text.substr(0, a)) {
    if (c == ' ' || c == '\n') {
      if (!word.empty() && word != "-f" && word != "-v" && word != "-t") args.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty() && word != "-f" && word != "-v" && word != "-t") args.push_back(word);
  args.push_back("-f");
  args.push_back(cnfFile.path());
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  fuzz::Guarded([&] { RunDraxen(static_cast<int>(args.size()), argv.data()); });
  std::remove((cnfFile.path() + ".pb").c_str());
  return 0;
}
