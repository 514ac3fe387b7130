// draxen-opb: OPB files (the pseudo-Boolean competition format) for draxen.
//
//   draxen-opb convert [--max] [--all-pb] IN.opb OUT.cnf
//   draxen-opb solve [--max] [--all-pb] IN.opb [draxen options]
//
// See kUsage for the conversion, the value mapping and the exit statuses.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/OpbSolve.h"
#include "run/Process.h"

namespace {

using namespace draxen_opb;

const char kUsage[] =
    "usage: draxen-opb convert [--max] [--all-pb] IN.opb OUT.cnf\n"
    "       draxen-opb solve [--max] [--all-pb] IN.opb [draxen options]\n"
    "\n"
    "convert writes OUT.cnf and OUT.cnf.pb, the pair draxen reads (draxen -f OUT.cnf).\n"
    "  Constraints that are plain clauses go to OUT.cnf, the others to OUT.cnf.pb\n"
    "  with their terms as in IN.opb (\"<=\" as SE, \"=\" as E). The objective is the\n"
    "  first block of OUT.cnf.pb: \"min: f\" an SE block marked MIN whose goal is the\n"
    "  sum of f's positive coefficients, \"max: g\" a GE block marked MAX whose goal\n"
    "  normalises to 0. Comment lines \"* offset K\" and \"* scale S\" give the value\n"
    "  mapping: OPB objective value = S * trueSum + K, trueSum being the value\n"
    "  draxen reports (\"Optimal Soln  : \" under -I). S is 1, except with --max.\n"
    "  --max     write \"min: f\" as the MAX block of -f (then S = -1)\n"
    "  --all-pb  write clauses as PB blocks too\n"
    "\n"
    "solve converts IN.opb into a private temporary directory and runs draxen\n"
    "  (found next to draxen-opb) with -a, with -I when there is an objective,\n"
    "  and with the given options (-f, -c and -v are not available; -t limits the\n"
    "  CPU time). It prints \"o <value>\" for every improved solution, in IN.opb's\n"
    "  own terms, then \"s OPTIMUM FOUND\", \"s SATISFIABLE\" (a solution, optimality\n"
    "  not proved: time-out or interruption), \"s UNSATISFIABLE\" or \"s UNKNOWN\",\n"
    "  then \"v x1 -x2 ...\" with the assignment when there is one.\n"
    "\n"
    "Exit status: convert 0, or 1 on an error (\"Error: <file>:<line>: ...\").\n"
    "solve: 10 satisfiable, 20 unsatisfiable, 30 optimum found, 0 unknown,\n"
    "1 error.\n";

[[noreturn]] void UsageError(const std::string& problem) {
  std::cerr << "draxen-opb: " << problem << "\n\n" << kUsage;
  std::exit(kExitError);
}

[[noreturn]] void Fail(const std::string& message) {
  std::cout.flush();
  std::cerr << "Error: " << message << "\n";
  std::exit(kExitError);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads and converts; input errors end the program.
Problem ReadProblem(const std::string& path) {
  const std::string text = ReadFile(path);
  try {
    return ParseOpb(text);
  } catch (const InputError& e) {
    Fail(path + ":" + std::to_string(e.line()) + ": " + e.what());
  }
}

Conversion ConvertProblem(const Problem& problem, const ConvertOptions& options, const std::string& path) {
  try {
    return Convert(problem, options, BaseName(path));
  } catch (const InputError& e) {
    Fail(path + ":" + std::to_string(e.line()) + ": " + e.what());
  }
}

// The conversion flags before the OPB file name; returns the index after them.
int ReadConvertOptions(int argc, char** argv, int first, ConvertOptions& options) {
  int k = first;
  for (; k < argc && std::strncmp(argv[k], "--", 2) == 0; ++k) {
    const std::string flag = argv[k];
    if (flag == "--max")
      options.objectiveAsMax = true;
    else if (flag == "--all-pb")
      options.clausesAsPB = true;
    else
      UsageError("unknown option " + flag);
  }
  return k;
}

int Convert(int argc, char** argv) {
  ConvertOptions options;
  const int k = ReadConvertOptions(argc, argv, 2, options);
  if (argc - k != 2) UsageError("convert takes an OPB file and an output CNF file name");
  const std::string in = argv[k];
  const std::string out = argv[k + 1];
  const Problem problem = ReadProblem(in);
  const Conversion conv = ConvertProblem(problem, options, in);
  for (const auto& [path, text] : {std::pair{out, &conv.cnfText}, std::pair{out + ".pb", &conv.pbText}}) {
    std::ofstream file(path, std::ios::binary);
    file << *text;
    file.close();
    if (!file) Fail("cannot write " + path);
  }
  std::cout << in << ": " << problem.numVars << " variables; " << conv.numClauses << " clauses in " << out << "; "
            << conv.numPBBlocks << " PB constraints" << (conv.hasObjective ? " + objective" : "") << " in " << out
            << ".pb\n";
  if (conv.hasObjective)
    std::cout << "objective: " << (conv.objectiveBlockIsMax ? "MAX" : "MIN")
              << " block; OPB value = " << conv.valueMap.scale << " * trueSum + " << conv.valueMap.offset << "\n";
  return 0;
}

// The draxen binary beside this program's own executable.
std::string SolverPath() {
  try {
    return draxen_run::SolverBeside();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

int Solve(int argc, char** argv) {
  ConvertOptions options;
  const int k = ReadConvertOptions(argc, argv, 2, options);
  if (k >= argc) UsageError("solve takes an OPB file");
  const std::string in = argv[k];
  std::vector<std::string> solverOptions;
  for (int j = k + 1; j < argc; ++j) {
    const std::string arg = argv[j];
    if (arg.size() >= 2 && arg[0] == '-') {
      const char letter = arg[1];
      if (letter == '-') UsageError("the option " + arg + " must come before the OPB file");
      if (letter == 'f' || letter == 'c' || letter == 'v')
        UsageError("the draxen option " + arg + " is not available through draxen-opb");
      if (letter == 'I' || letter == 'a') continue;  // set by draxen-opb itself
    }
    solverOptions.push_back(arg);
  }
  const Problem problem = ReadProblem(in);
  const Conversion conv = ConvertProblem(problem, options, in);
  const std::string solver = SolverPath();
  try {
    return SolveConverted(problem, conv, solver, solverOptions);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) UsageError("no command");
  const std::string command = argv[1];
  if (command == "convert") return Convert(argc, argv);
  if (command == "solve") return Solve(argc, argv);
  if (command == "-h" || command == "--help") {
    std::cout << kUsage;
    return 0;
  }
  UsageError("unknown command " + command);
}
