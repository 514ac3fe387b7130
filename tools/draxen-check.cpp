// draxen-check: verifies a solution printed by draxen.
//
//   draxen-check [--pb | --no-pb] FILE.cnf SOLVER_OUTPUT
//
// Reads the DIMACS CNF file and the last "Variable Assignments Satisfying CNF
// Formula: " block of the solver's standard output (saved to SOLVER_OUTPUT;
// draxen must run with -a), checks that the assignment satisfies every clause
// and, when FILE.cnf.pb exists (or with --pb), every PB constraint of it, and
// prints the objective's value when the PB file names an objective.
//
// The checker has its own small readers (check/CheckReaders.h) and evaluates
// every constraint from the raw text, so that it checks the solver instead of
// sharing its code.  The build enforces it: draxen-check compiles without the
// solver's sources and include path.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "check/CheckReaders.h"

namespace {

using namespace draxen_check;

const char kUsage[] =
    "usage: draxen-check [--pb | --no-pb] FILE.cnf SOLVER_OUTPUT\n"
    "\n"
    "Checks the last assignment that draxen printed (run it with -a and save its\n"
    "standard output to SOLVER_OUTPUT) against the clauses of FILE.cnf and, when\n"
    "FILE.cnf.pb exists, against every constraint of that PB file. When the PB\n"
    "file names an objective (\"# PBObj : MIN|MAX\"), the objective's value is\n"
    "printed in draxen's normalised form: the value draxen reports after\n"
    "\"Optimal Soln  : \".\n"
    "\n"
    "  --pb     the PB file FILE.cnf.pb is required\n"
    "  --no-pb  do not read FILE.cnf.pb even when it exists\n"
    "\n"
    "A PB block \"# PBType : GE|SE|E\", \"# PBGoal : k\", \"# NumCoef : N\" and N term\n"
    "lines \"v<literal> c<coef>\" is checked as written: the sum of the\n"
    "coefficients of the true term literals must be >= k, <= k or = k. A goal or\n"
    "count that is not one whole integer, or a term line outside the N counted\n"
    "ones, is malformed input.\n"
    "\n"
    "Exit status:\n"
    "  0  every clause and PB constraint is satisfied\n"
    "  1  a clause or PB constraint is falsified (the first one is named)\n"
    "  2  usage error, unreadable or malformed input, or no assignment found\n";

constexpr int kExitOk = 0;
constexpr int kExitFalsified = 1;
constexpr int kExitBadInput = 2;

[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "draxen-check: " << problem << "\n\n";
  std::cerr << kUsage;
  std::exit(kExitBadInput);
}

// ---------------------------------------------------------------- solver output

const char kAssignmentHeader[] = "Variable Assignments Satisfying CNF Formula: ";

// A line by which draxen answers UNS: its report ("Result is     : UNS"), its
// summary line under -E ("E <file> UNS ..."), or one of the refutations it
// prints instead of a report (progress marks may come first).
bool AnswersUns(const std::string& line) {
  if (IsRefutation(line)) return true;
  if (line.find("Result is     : UNS") != std::string::npos) return true;
  if (line.compare(0, 2, "E ") != 0) return false;
  const std::vector<std::string> fields = SplitTokens(line);
  return fields.size() >= 3 && fields[0] == "E" && fields[2] == "UNS";
}

// Value per variable (1 true, -1 false) from the last assignment block.
Values ReadAssignment(const std::string& path, int numVars) {
  LineSource in(path);
  std::string line, values;
  long headerLine = 0;  // line of the last header
  bool valuesRead = false;
  bool uns = false;
  while (in.Next(line)) {
    uns = uns || AnswersUns(line);
    if (line.compare(0, sizeof kAssignmentHeader - 1, kAssignmentHeader) == 0) {
      headerLine = in.Number();
      valuesRead = in.Next(values);
      if (valuesRead && values.compare(0, sizeof kAssignmentHeader - 1, kAssignmentHeader) == 0)
        BadInput(path, in.Number() - 1, "an assignment header without its line of values");
    }
  }
  if (headerLine == 0 && uns)
    BadInput(path, in.Number(), "no assignment found: the output answers UNS, and a UNS run prints none");
  if (headerLine == 0)
    BadInput(path, in.Number(),
             std::string("no assignment found (no line \"") + kAssignmentHeader +
                 "\"; run draxen with -a; UNS and RES runs print none)");
  const long lineNo = headerLine + 1;
  if (!valuesRead) BadInput(path, headerLine, "the assignment line is missing");
  Values value(static_cast<std::size_t>(numVars) + 1, 0);
  for (const std::string& token : SplitTokens(values)) {
    long long lit = 0;
    if (ParseWholeInt(token, LLONG_MIN, LLONG_MAX, lit) != IntParse::Ok)
      BadInput(path, lineNo, "expected a literal in the assignment, found \"" + token.substr(0, 40) + "\"");
    if (lit == 0 || lit > numVars || lit < -static_cast<long long>(numVars))
      BadInput(
          path, lineNo,
          "assignment literal " + token + " outside the " + std::to_string(numVars) + " variables of the CNF file");
    const int var = static_cast<int>(std::llabs(lit));
    if (value[var] != 0) BadInput(path, lineNo, "variable " + std::to_string(var) + " assigned twice");
    value[var] = lit > 0 ? 1 : -1;
  }
  for (int var = 1; var <= numVars; ++var)
    if (value[var] == 0) BadInput(path, lineNo, "variable " + std::to_string(var) + " has no value");
  return value;
}

std::string JoinLiterals(const std::vector<int>& lits) {
  std::string out;
  for (int lit : lits) out += (out.empty() ? "" : " ") + std::to_string(lit);
  return out.empty() ? "(empty)" : out;
}

bool FileExists(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }

enum PBMode { kPBIfPresent, kPBRequired, kPBSkipped };

int Check(const std::string& cnfPath, const std::string& outputPath, PBMode pbMode) {
  const std::string pbPath = cnfPath + ".pb";
  const Cnf cnf = ReadCnf(cnfPath);
  const bool usePB = pbMode == kPBRequired || (pbMode == kPBIfPresent && FileExists(pbPath));
  PBFile pb;
  if (usePB) pb = ReadPB(pbPath, cnf.numVars);
  const Values value = ReadAssignment(outputPath, cnf.numVars);

  for (std::size_t k = 0; k < cnf.clauses.size(); ++k) {
    const Clause& clause = cnf.clauses[k];
    if (!ClauseSatisfied(clause, value)) {
      std::cout << "FALSIFIED: clause " << k + 1 << " (" << cnfPath << " line " << clause.line
                << "): " << JoinLiterals(clause.lits) << " 0\n";
      return kExitFalsified;
    }
  }
  for (std::size_t k = 0; k < pb.blocks.size(); ++k) {
    const PBBlock& block = pb.blocks[k];
    const long long sum = TrueSum(block.terms, value);
    if (!BlockHolds(block, sum)) {
      const char* relation = block.type == "GE" ? ">=" : block.type == "SE" ? "<=" : "=";
      std::cout << "FALSIFIED: PB constraint " << k + 1 << " (" << pbPath << " line " << block.typeLine << ", type "
                << block.type << "): sum " << sum << " is not " << relation << " goal " << block.goal << "\n";
      return kExitFalsified;
    }
  }
  std::cout << "OK: all " << cnf.clauses.size() << " clauses";
  if (usePB) std::cout << " and " << pb.blocks.size() << " PB constraints";
  std::cout << " satisfied\n";
  if (pb.objective >= 0) std::cout << "Objective value: " << NormalisedValue(pb.blocks[pb.objective], value) << "\n";
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  PBMode pbMode = kPBIfPresent;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--pb")
      pbMode = kPBRequired;
    else if (arg == "--no-pb")
      pbMode = kPBSkipped;
    else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return kExitOk;
    } else if (arg.size() > 1 && arg[0] == '-')
      Usage("unknown option " + arg);
    else
      files.push_back(arg);
  }
  if (files.size() != 2) Usage(files.size() < 2 ? "two file names are needed" : "too many file names");
  try {
    return Check(files[0], files[1], pbMode);
  } catch (const InputError& e) {
    std::cout.flush();
    std::cerr << "Error: " << e.file << ":" << e.line << ": " << e.problem << "\n";
    return kExitBadInput;
  }
}
