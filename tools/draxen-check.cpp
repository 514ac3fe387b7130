// draxen-check: verifies a solution printed by draxen or by a front end that
// answers in the competition conventions.
//
//   draxen-check [--format cnf|pair|opb|wcnf] [--pb | --no-pb] INPUT SOLVER_OUTPUT
//
// INPUT is a DIMACS CNF file (with its PB file INPUT.pb: the pair), an OPB
// file or a WCNF file, recognised by its content. SOLVER_OUTPUT holds either
// draxen's -a output, whose last "Variable Assignments Satisfying CNF
// Formula: " block is checked, or a competition answer ("s", "o" and "v"
// lines, check/CheckAnswer.h). The checker checks the hard constraints,
// computes the objective or cost in the input's own terms and compares it
// with the answer's claimed "o" value.
//
// The checker has its own small readers (check/) and evaluates every
// constraint from the raw text, so that it checks the solver instead of
// sharing its code.  The build enforces it: draxen-check compiles without the
// solver's sources; it links only the input library, which decodes
// compressed files.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "check/CheckAnswer.h"
#include "check/CheckFormat.h"
#include "check/CheckOpb.h"
#include "check/CheckReaders.h"
#include "check/CheckWcnf.h"

namespace {

using namespace draxen_check;

const char kUsage[] =
    "usage: draxen-check [--format cnf|pair|opb|wcnf] [--pb | --no-pb] INPUT SOLVER_OUTPUT\n"
    "\n"
    "Checks the last answer in SOLVER_OUTPUT against INPUT. The answer is either\n"
    "the last assignment that draxen printed (run it with -a and save its\n"
    "standard output) or the last complete competition answer: an \"s\" line\n"
    "(SATISFIABLE, OPTIMUM FOUND, UNSATISFIABLE or UNKNOWN), the \"o <value>\"\n"
    "lines before it (the last one is the claimed value) and the \"v\" lines after\n"
    "it: \"v 1 -2 3 ... 0\" for CNF, \"v x1 -x2 ...\" for OPB, and for WCNF either\n"
    "form of numbers or one 0/1 string \"v 0110...\" (character i: variable i+1).\n"
    "\n"
    "INPUT is recognised by its content (--format overrides):\n"
    "  cnf   DIMACS CNF (\"p cnf\"); when INPUT.pb exists, the PB file's\n"
    "        constraints too (the \"pair\"; for x.cnf.gz, x.cnf.pb when\n"
    "        x.cnf.gz.pb is absent)\n"
    "  pair  DIMACS CNF and the PB file INPUT.pb, which is required\n"
    "  opb   linear OPB (\"* #variable= N ...\" header, min:/max: objective)\n"
    "  wcnf  weighted MaxSAT: \"p wcnf N M [TOP]\" (weight >= TOP: hard; no TOP:\n"
    "        all soft), or no \"p\" line and hard clauses \"h ... 0\" (clauses with\n"
    "        neither a \"p\" nor an \"h\" line are WCNF when INPUT's name ends in\n"
    "        .wcnf, before any compression suffix, else refused: give --format)\n"
    "\n"
    "  --pb     the PB file INPUT.pb is required (CNF input)\n"
    "  --no-pb  do not read INPUT.pb even when it exists (CNF input)\n"
    "\n"
    "A PB block \"# PBType : GE|SE|E\", \"# PBGoal : k\", \"# NumCoef : N\" and N term\n"
    "lines \"v<literal> c<coef>\" is checked as written: the sum of the\n"
    "coefficients of the true term literals must be >= k, <= k or = k. A goal or\n"
    "count that is not one whole integer, or a term line outside the N counted\n"
    "ones, is malformed input. When the PB file names an objective (\"# PBObj :\n"
    "MIN|MAX\"), its value is printed in draxen's normalised form: the value\n"
    "draxen reports after \"Optimal Soln  : \". An OPB objective is printed in\n"
    "the OPB file's terms, a WCNF cost as the weight of the falsified soft\n"
    "clauses. A claimed \"o\" value must equal it.\n"
    "\n"
    "Draxen's assignment must give every variable. Variables that \"v\" lines\n"
    "leave out have no value: a clause needs a true literal, a constraint must\n"
    "hold for every value they may take, and the objective is taken at its\n"
    "worst over them.\n"
    "\n"
    "Exit status:\n"
    "  0  every clause and constraint is satisfied (and a claimed \"o\" value matches)\n"
    "  1  a clause or constraint is falsified (the first one is named), or the\n"
    "     claimed \"o\" value differs from the computed one\n"
    "  2  usage error, unreadable or malformed input or answer, or no assignment\n"
    "     found (draxen's output without an assignment, or \"s SATISFIABLE\"\n"
    "     without \"v\" lines)\n"
    "  3  nothing to check: the answer is \"s UNSATISFIABLE\" or \"s UNKNOWN\"\n"
    "     without \"v\" lines\n";

constexpr int kExitOk = 0;
constexpr int kExitFalsified = 1;
constexpr int kExitBadInput = 2;

enum class Format { kAuto, kCnf, kOpb, kWcnf };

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

// Whether line is draxen's assignment header.  Its progress marks ("*", "!",
// "|", "B") are written without a line end, so some may come first.
bool IsAssignmentHeader(const std::string& line) {
  const std::size_t at = line.find(kAssignmentHeader);
  if (at == std::string::npos) return false;
  for (std::size_t k = 0; k < at; ++k)
    if (line[k] != '*' && line[k] != '!' && line[k] != '|' && line[k] != 'B') return false;
  return true;
}

// The answer to check: draxen's last assignment block, or the last complete
// competition answer, whichever comes later in the output.
struct Output {
  std::string path;
  bool competition = false;
  long valuesLine = 0;  // draxen's block: the line of its values
  std::string values;
  CompetitionAnswer answer;
};

Output ReadOutput(const std::string& path) {
  LineSource in(path);
  AnswerCollector answers(path);
  std::string line, values;
  long headerLine = 0;  // line of the last header
  bool valuesRead = false;
  bool uns = false;
  while (in.Next(line)) {
    uns = uns || AnswersUns(line);
    answers.Add(line, in.Number());
    if (IsAssignmentHeader(line)) {
      headerLine = in.Number();
      valuesRead = in.Next(values);
      if (valuesRead && IsAssignmentHeader(values))
        BadInput(path, in.Number() - 1, "an assignment header without its line of values");
    }
  }
  Output out;
  out.path = path;
  out.answer = answers.Last();
  if (out.answer.sLine > headerLine) {
    out.competition = true;
    return out;
  }
  if (headerLine == 0 && answers.LastLine() != 0)
    BadInput(path, answers.LastLine(), "no complete answer found: the \"o\" and \"v\" lines have no \"s\" line");
  if (headerLine == 0 && uns)
    BadInput(path, in.Number(), "no assignment found: the output answers UNS, and a UNS run prints none");
  if (headerLine == 0)
    BadInput(path, in.Number(),
             std::string("no assignment found (no line \"") + kAssignmentHeader +
                 "\"; run draxen with -a; UNS and RES runs print none)");
  if (!valuesRead) BadInput(path, headerLine, "the assignment line is missing");
  out.valuesLine = headerLine + 1;
  out.values = std::move(values);
  return out;
}

// Value per variable (1 true, -1 false) from draxen's assignment block, which
// must give every variable; inputName says whose variables they are.
Values BlockValues(const Output& out, int numVars, const std::string& inputName) {
  const std::string& path = out.path;
  const long lineNo = out.valuesLine;
  Values value(static_cast<std::size_t>(numVars) + 1, 0);
  ForEachToken(out.values, [&](const std::string& token) {
    long long lit = 0;
    if (ParseWholeInt(token, LLONG_MIN, LLONG_MAX, lit) != IntParse::Ok)
      BadInput(path, lineNo, "expected a literal in the assignment, found \"" + token.substr(0, 40) + "\"");
    if (lit == 0 || lit > numVars || lit < -static_cast<long long>(numVars))
      BadInput(
          path, lineNo,
          "assignment literal " + token + " outside the " + std::to_string(numVars) + " variables of " + inputName);
    const int var = static_cast<int>(std::llabs(lit));
    if (value[var] != 0) BadInput(path, lineNo, "variable " + std::to_string(var) + " assigned twice");
    value[var] = lit > 0 ? 1 : -1;
  });
  for (int var = 1; var <= numVars; ++var)
    if (value[var] == 0) BadInput(path, lineNo, "variable " + std::to_string(var) + " has no value");
  return value;
}

// The status of a run that checks no assignment: the competition answer
// says UNSATISFIABLE or UNKNOWN and gives no "v" lines.
constexpr int kExitNothingToCheck = 3;

// The assignment of the output over numVars variables, or -1 in *status when
// the answer gives none to check (the report is then printed).
Values AnswerValues(const Output& out, VForm form, int numVars, const std::string& inputPath,
                    const std::string& inputName, int* status) {
  *status = kExitOk;
  if (!out.competition) return BlockValues(out, numVars, inputName);
  const CompetitionAnswer& a = out.answer;
  if (a.vLines.empty()) {
    if (a.status == "UNSATISFIABLE" || a.status == "UNKNOWN") {
      std::cout << "NO ASSIGNMENT: the answer is \"s " << a.status << "\" (" << out.path << " line " << a.sLine
                << "); there is nothing to check\n";
      *status = kExitNothingToCheck;
      return Values();
    }
    BadInput(out.path, a.sLine, "no assignment found: the answer \"s " + a.status + "\" has no \"v\" lines");
  }
  if (a.status == "UNSATISFIABLE") BadInput(out.path, a.sLine, "the answer \"s UNSATISFIABLE\" comes with \"v\" lines");
  return ReadVLines(out.path, a, form, numVars, inputPath);
}

// ---------------------------------------------------------------- verdicts

std::string JoinLiterals(const std::vector<int>& lits) {
  std::string out;
  for (int lit : lits) out += (out.empty() ? "" : " ") + std::to_string(lit);
  return out.empty() ? "(empty)" : out;
}

// A clause without a true literal, and how many of its variables have no value.
std::string ClauseText(const std::vector<int>& lits, const Values& value) {
  int open = 0;
  for (int lit : lits) open += value[static_cast<std::size_t>(std::abs(lit))] == 0 ? 1 : 0;
  std::string text = JoinLiterals(lits) + " 0";
  if (open > 0) text += " (no literal is true; " + std::to_string(open) + " of its literals have no value)";
  return text;
}

// After the verdict "OK": how many variables the answer left without a value.
void ReportUnassigned(const Values& value) {
  std::size_t open = 0;
  for (std::size_t var = 1; var < value.size(); ++var) open += value[var] == 0 ? 1 : 0;
  if (open > 0)
    std::cout << "Unassigned: " << open << " of " << value.size() - 1
              << " variables have no value (a clause needs a true literal; a constraint must hold, and the "
                 "objective is taken at its worst, over every completion)\n";
}

// The objective's value in the input's terms: its worst over the completions
// of the unassigned variables (the largest when minimising).
long long WorstValue(const SumRange& range, bool maximise) {
  if (range.lo != range.hi)
    std::cout << "Objective value: " << (maximise ? range.lo : range.hi) << " (the worst case: it ranges from "
              << range.lo << " to " << range.hi << " over the variables with no value)\n";
  else
    std::cout << "Objective value: " << range.lo << "\n";
  return maximise ? range.lo : range.hi;
}

// The claimed "o" value against the value computed (what: "objective value"
// or "cost"); hasValue is false when the input has no objective.
int JudgeClaim(const Output& out, bool hasValue, long long value, const char* what) {
  if (!out.competition || out.answer.claimLine == 0) return kExitOk;
  const std::string claim = "the answer claims o " + std::to_string(out.answer.claim) + " (" + out.path + " line " +
                            std::to_string(out.answer.claimLine) + ")";
  if (!hasValue) {
    std::cout << "WRONG CLAIM: " << claim << ", but the input has no objective\n";
    return kExitFalsified;
  }
  if (out.answer.claim != value) {
    std::cout << "WRONG OBJECTIVE: " << claim << ", the assignment's " << what << " is " << value << "\n";
    return kExitFalsified;
  }
  std::cout << "Claim o " << value << " matches the " << what << "\n";
  return kExitOk;
}

enum PBMode { kPBIfPresent, kPBRequired, kPBSkipped };

// ---------------------------------------------------------------- formats

int CheckPair(const std::string& cnfPath, std::string text, const std::string& outputPath, PBMode pbMode) {
  // The PB file beside the CNF file, compressed or not (check/CheckFormat.h).
  const std::string companion = pbMode == kPBSkipped ? "" : PbCompanion(cnfPath);
  const std::string pbPath = companion.empty() ? cnfPath + ".pb" : companion;
  const Cnf cnf = ReadCnfText(cnfPath, std::move(text));
  const bool usePB = pbMode == kPBRequired || !companion.empty();
  PBFile pb;
  if (usePB) pb = ReadPB(pbPath, cnf.numVars);
  const Output out = ReadOutput(outputPath);
  int status = kExitOk;
  const Values value = AnswerValues(out, VForm::kNumbers, cnf.numVars, cnfPath, "the CNF file", &status);
  if (status != kExitOk) return status;

  for (std::size_t k = 0; k < cnf.clauses.size(); ++k) {
    const Clause& clause = cnf.clauses[k];
    if (!ClauseSatisfied(clause, value)) {
      std::cout << "FALSIFIED: clause " << k + 1 << " (" << cnfPath << " line " << clause.line
                << "): " << ClauseText(clause.lits, value) << "\n";
      return kExitFalsified;
    }
  }
  for (std::size_t k = 0; k < pb.blocks.size(); ++k) {
    const PBBlock& block = pb.blocks[k];
    const char* relation = block.type == "GE" ? ">=" : block.type == "SE" ? "<=" : "=";
    const SumRange sum = TermRange(block.terms, value);
    if (!RangeHolds(relation, sum, block.goal)) {
      std::cout << "FALSIFIED: PB constraint " << k + 1 << " (" << pbPath << " line " << block.typeLine << ", type "
                << block.type << "): sum " << RangeText(sum) << " is not " << relation << " goal " << block.goal
                << "\n";
      return kExitFalsified;
    }
  }
  std::cout << "OK: all " << cnf.clauses.size() << " clauses";
  if (usePB) std::cout << " and " << pb.blocks.size() << " PB constraints";
  std::cout << " satisfied\n";
  ReportUnassigned(value);
  if (pb.objective < 0) return JudgeClaim(out, false, 0, "objective value");
  const SumRange range = TermRange(NormalisedTerms(pb.blocks[pb.objective]), value);
  return JudgeClaim(out, true, WorstValue(range, pb.objectiveKind == "MAX"), "objective value");
}

int CheckOpb(const std::string& path, const std::string& text, const std::string& outputPath) {
  const Opb opb = ReadOpbText(path, text);
  const Output out = ReadOutput(outputPath);
  int status = kExitOk;
  const Values value = AnswerValues(out, VForm::kNames, opb.numVars, path, "the OPB file", &status);
  if (status != kExitOk) return status;
  for (std::size_t k = 0; k < opb.constraints.size(); ++k) {
    const OpbConstraint& c = opb.constraints[k];
    const SumRange sum = TermRange(c.terms, value);
    if (!RangeHolds(c.relation, sum, c.rhs)) {
      std::cout << "FALSIFIED: constraint " << k + 1 << " (" << path << " line " << c.line << "): sum "
                << RangeText(sum) << " is not " << c.relation << " " << c.rhs << "\n";
      return kExitFalsified;
    }
  }
  std::cout << "OK: all " << opb.constraints.size() << " constraints satisfied\n";
  ReportUnassigned(value);
  if (!opb.hasObjective) return JudgeClaim(out, false, 0, "objective value");
  return JudgeClaim(out, true, WorstValue(TermRange(opb.objective, value), opb.maximise), "objective value");
}

int CheckWcnf(const std::string& path, const std::string& text, const std::string& outputPath) {
  const Wcnf w = ReadWcnfText(path, text);
  const Output out = ReadOutput(outputPath);
  int status = kExitOk;
  const Values value = AnswerValues(out, VForm::kNumbersOrBits, w.numVars, path, "the WCNF file", &status);
  if (status != kExitOk) return status;
  std::size_t hard = 0, soft = 0, falsified = 0;
  long long cost = 0;
  for (const WeightedClause& c : w.clauses) {
    const bool satisfied = ClauseSatisfied(Clause{c.line, c.lits}, value);
    if (c.hard) {
      ++hard;
      if (!satisfied) {
        std::cout << "FALSIFIED: hard clause " << hard << " (" << path << " line " << c.line
                  << "): " << ClauseText(c.lits, value) << "\n";
        return kExitFalsified;
      }
      continue;
    }
    ++soft;
    if (!satisfied) {
      ++falsified;
      cost += c.weight;  // within the soft total, which the reader bounds
    }
  }
  std::cout << "OK: all " << hard << " hard clauses satisfied\n";
  ReportUnassigned(value);
  std::cout << "Cost: " << cost << " (" << falsified << " of " << soft << " soft clauses falsified)\n";
  return JudgeClaim(out, true, cost, "cost");
}

// The input's format by its content (check/CheckFormat.h, the detector
// draxen-run shares), and by its name for clauses without a "p" or "h" line
// (".wcnf": WCNF, said on a "c" line): what is not OPB or WCNF goes to the
// CNF reader, which names what is wrong with it.
Format DetectFormat(const std::string& path, const std::string& text) {
  const FormatDetector detector = DetectText(text);
  const InputFormat told = FormatByName(detector, path);
  if (told != detector.Format()) std::cout << "c " << HeaderlessAsWcnfNote() << "\n";
  switch (told) {
    case InputFormat::kOpb:
      return Format::kOpb;
    case InputFormat::kWcnf:
      return Format::kWcnf;
    case InputFormat::kHeaderless:
      BadInput(path, detector.DecidingLine(), HeaderlessProblem());
    default:
      return Format::kCnf;
  }
}

int Check(const std::string& inputPath, const std::string& outputPath, PBMode pbMode, Format format) {
  std::string text = ReadFileText(inputPath);
  if (format == Format::kAuto) format = DetectFormat(inputPath, text);
  switch (format) {
    case Format::kOpb:
    case Format::kWcnf:
      if (pbMode != kPBIfPresent)
        Usage(inputPath + " reads as " + (format == Format::kOpb ? "OPB" : "WCNF") +
              ": --pb and --no-pb are for CNF input");
      return format == Format::kOpb ? CheckOpb(inputPath, text, outputPath) : CheckWcnf(inputPath, text, outputPath);
    default:  // CNF, with its PB file as pbMode says
      return CheckPair(inputPath, std::move(text), outputPath, pbMode);
  }
}

}  // namespace

int main(int argc, char** argv) {
  PBMode pbMode = kPBIfPresent;
  Format format = Format::kAuto;
  std::string formatName;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--pb")
      pbMode = kPBRequired;
    else if (arg == "--no-pb")
      pbMode = kPBSkipped;
    else if (arg == "--format" || arg.compare(0, 9, "--format=") == 0) {
      if (arg == "--format" && k + 1 == argc) Usage("--format needs a value: cnf, pair, opb or wcnf");
      formatName = arg == "--format" ? argv[++k] : arg.substr(9);
      if (formatName == "cnf" || formatName == "pair")
        format = Format::kCnf;
      else if (formatName == "opb")
        format = Format::kOpb;
      else if (formatName == "wcnf")
        format = Format::kWcnf;
      else
        Usage("unknown format " + formatName + " (cnf, pair, opb or wcnf)");
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return kExitOk;
    } else if (arg.size() > 1 && arg[0] == '-')
      Usage("unknown option " + arg);
    else
      files.push_back(arg);
  }
  if (files.size() != 2) Usage(files.size() < 2 ? "two file names are needed" : "too many file names");
  // "--format cnf" leaves the PB file aside, "--format pair" requires it.
  if ((formatName == "cnf" && pbMode == kPBRequired) || (formatName == "pair" && pbMode == kPBSkipped))
    Usage("--format " + formatName + " contradicts " + (pbMode == kPBRequired ? "--pb" : "--no-pb"));
  if (formatName == "cnf") pbMode = kPBSkipped;
  if (formatName == "pair") pbMode = kPBRequired;
  if (format != Format::kAuto && format != Format::kCnf && pbMode != kPBIfPresent)
    Usage("--pb and --no-pb are for CNF input");
  try {
    return Check(files[0], files[1], pbMode, format);
  } catch (const InputError& e) {
    std::cout.flush();
    std::cerr << "Error: " << e.file << ":" << e.line << ": " << e.problem << "\n";
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "Error: out of memory\n";
    return kExitBadInput;
  }
}
