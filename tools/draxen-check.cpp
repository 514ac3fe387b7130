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
// The checker has its own small readers and evaluates every constraint from
// the raw text, so that it checks the solver instead of sharing its code.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

[[noreturn]] void BadInput(const std::string& file, long line, const std::string& problem) {
  std::cout.flush();
  std::cerr << "Error: " << file << ":" << line << ": " << problem << "\n";
  std::exit(kExitBadInput);
}

[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "draxen-check: " << problem << "\n\n";
  std::cerr << kUsage;
  std::exit(kExitBadInput);
}

// Reads a file line by line, counting lines; a trailing carriage return is dropped.
class LineSource {
 public:
  explicit LineSource(const std::string& path) : path_(path), in_(path, std::ios::binary) {
    if (!in_) BadInput(path, 0, "cannot open the file");
  }
  bool Next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  long Number() const { return number_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::ifstream in_;
  long number_ = 0;
};

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> SplitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line);
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

// A whole token as a decimal integer (optional sign), within [lo, hi].
enum class IntParse { Ok, NotInteger, OutOfRange };

IntParse ParseWholeInt(const std::string& token, long long lo, long long hi, long long& value) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) negative = token[pos++] == '-';
  if (pos == token.size()) return IntParse::NotInteger;
  const long long limit = LLONG_MAX / 10 - 1;  // magnitudes above it are out of every range used
  long long magnitude = 0;
  bool tooBig = false;
  for (; pos < token.size(); ++pos) {
    const char c = token[pos];
    if (c < '0' || c > '9') return IntParse::NotInteger;
    if (magnitude > limit) tooBig = true;
    else magnitude = magnitude * 10 + (c - '0');
  }
  if (tooBig) return IntParse::OutOfRange;
  value = negative ? -magnitude : magnitude;
  return value < lo || value > hi ? IntParse::OutOfRange : IntParse::Ok;
}

// ---------------------------------------------------------------- CNF file

struct Clause {
  long line = 0;  // line of its first literal
  std::vector<int> lits;
};

struct Cnf {
  int numVars = 0;
  std::vector<Clause> clauses;
};

// DIMACS: "c" comment lines, one "p cnf <vars> <clauses>" line before the
// first clause, clauses as literals ended by 0 (several on a line, or one over
// several lines), a line "%" ends the input. A 0 with no open clause is the
// empty clause, which every assignment falsifies. A 0 is a run of '0'
// characters and nothing else ("02", "0x7" and "-0" are refused).
Cnf ReadCnf(const std::string& path) {
  LineSource in(path);
  Cnf cnf;
  bool sawProblemLine = false;
  bool inClause = false;
  std::string text;
  while (in.Next(text)) {
    const long lineNo = in.Number();
    const std::vector<std::string> tokens = SplitTokens(text);
    if (tokens.empty()) continue;
    if (tokens[0][0] == 'c') continue;
    if (tokens.size() == 1 && tokens[0] == "%") break;
    if (tokens[0] == "p") {
      if (sawProblemLine) BadInput(path, lineNo, "second \"p\" line");
      if (inClause) BadInput(path, lineNo, "\"p\" line inside a clause");
      long long vars = 0, clauses = 0;
      if (tokens.size() < 4 || tokens[1] != "cnf" ||
          ParseWholeInt(tokens[2], 0, INT_MAX - 1, vars) != IntParse::Ok ||
          ParseWholeInt(tokens[3], 0, LLONG_MAX, clauses) != IntParse::Ok)
        BadInput(path, lineNo, "malformed \"p\" line, expected \"p cnf <variables> <clauses>\"");
      cnf.numVars = static_cast<int>(vars);
      sawProblemLine = true;
      continue;
    }
    for (const std::string& token : tokens) {
      const bool zero = token.find_first_not_of('0') == std::string::npos;
      if (token[0] == '0' && !zero)
        BadInput(path, lineNo, "expected a literal or 0, found \"" + token.substr(0, 40) + "\"");
      long long value = 0;
      const IntParse r = ParseWholeInt(token, LLONG_MIN, LLONG_MAX, value);
      if (r != IntParse::Ok) BadInput(path, lineNo, "expected a literal, found \"" + token.substr(0, 40) + "\"");
      if (value == 0) {
        if (!zero) BadInput(path, lineNo, "expected a literal or 0, found \"" + token.substr(0, 40) + "\"");
        if (!inClause) {  // the empty clause
          if (!sawProblemLine) BadInput(path, lineNo, "clause before the \"p cnf\" line");
          cnf.clauses.emplace_back();
          cnf.clauses.back().line = lineNo;
        }
        inClause = false;
        continue;
      }
      if (!sawProblemLine) BadInput(path, lineNo, "clause before the \"p cnf\" line");
      if (value > cnf.numVars || value < -static_cast<long long>(cnf.numVars))
        BadInput(path, lineNo, "literal " + token + " outside the " + std::to_string(cnf.numVars) +
                                   " variables of the \"p\" line");
      if (!inClause) {
        cnf.clauses.emplace_back();
        cnf.clauses.back().line = lineNo;
        inClause = true;
      }
      cnf.clauses.back().lits.push_back(static_cast<int>(value));
    }
  }
  if (!sawProblemLine) BadInput(path, in.Number(), "no \"p cnf\" line");
  if (inClause) BadInput(path, cnf.clauses.back().line, "the file ends inside a clause (no closing 0)");
  return cnf;
}

// ---------------------------------------------------------------- PB file

struct Term {
  int lit;
  long long coef;
};

struct PBBlock {
  long typeLine = 0;
  std::string type;  // "GE", "SE" or "E"
  long long goal = 0;
  std::vector<Term> terms;
};

struct PBFile {
  std::vector<PBBlock> blocks;
  int objective = -1;  // block index of the (last) objective line
  std::string objectiveKind;
};

// Line patterns in the manner of scanf: a blank matches any run of white space
// (also none), %s a non-empty run of non-blank characters, %d an optionally
// signed decimal integer; white space before a conversion is skipped, and
// text after the pattern is ignored.
enum class Match { Yes, No, Overflow };

// end, when given, receives the position after the matched text.
Match MatchLine(const std::string& line, const char* pattern, std::vector<std::string>& words,
                std::vector<long long>& ints, std::size_t* end = nullptr) {
  words.clear();
  ints.clear();
  std::size_t i = 0;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p == ' ') {
      while (i < line.size() && IsBlank(line[i])) ++i;
      continue;
    }
    if (*p == '%') {
      ++p;
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (*p == 's') {
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i == start) return Match::No;
        words.push_back(line.substr(start, i - start));
      } else {  // 'd'
        const std::size_t start = i;
        if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
        const std::size_t digits = i;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        if (i == digits) return Match::No;
        long long value = 0;
        if (ParseWholeInt(line.substr(start, i - start), INT_MIN, INT_MAX, value) != IntParse::Ok)
          return Match::Overflow;
        ints.push_back(value);
      }
      continue;
    }
    if (i >= line.size() || line[i] != *p) return Match::No;
    ++i;
  }
  if (end != nullptr) *end = i;
  return Match::Yes;
}

// The value of a "# PBGoal" or "# NumCoef" line. The line is such a header
// when it matches the pattern up to the colon; what follows the colon, blanks
// around it aside, must then be one integer within 32 bits.
bool HeaderValue(const std::string& line, const char* header, const std::string& path, long lineNo,
                 long long& value) {
  std::vector<std::string> words;
  std::vector<long long> ints;
  const std::string pattern = std::string(header) + " :";
  std::size_t end = 0;
  if (MatchLine(line, pattern.c_str(), words, ints, &end) != Match::Yes) return false;
  std::size_t first = end, last = line.size();
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  const std::string text = line.substr(first, last - first);
  const std::string name = std::string("\"") + header + "\"";
  if (text.empty()) BadInput(path, lineNo, name + " line without a value");
  switch (ParseWholeInt(text, INT_MIN, INT_MAX, value)) {
    case IntParse::Ok:
      return true;
    case IntParse::OutOfRange:
      BadInput(path, lineNo, "number out of the 32-bit range");
    case IntParse::NotInteger:
      break;
  }
  BadInput(path, lineNo, name + " value \"" + text.substr(0, 40) + "\" is not a whole integer");
}

PBFile ReadPB(const std::string& path, int numVars) {
  LineSource in(path);
  PBFile pb;
  std::vector<std::string> words;
  std::vector<long long> ints;
  std::string line;
  auto matches = [&](const char* pattern) {
    const Match m = MatchLine(line, pattern, words, ints);
    if (m == Match::Overflow) BadInput(path, in.Number(), "number out of the 32-bit range");
    return m == Match::Yes;
  };
  long countLine = 0;      // the current block's last "# NumCoef" line (0: none)
  long long lastCount = 0;  // and its count
  long long value = 0;
  while (in.Next(line)) {
    const long lineNo = in.Number();
    if (matches("# PBType : %s")) {
      countLine = 0;
      const std::string& type = words[0];
      if (type != "GE" && type != "SE" && type != "E")
        BadInput(path, lineNo, "unknown constraint type \"" + type + "\" (GE, SE or E)");
      pb.blocks.emplace_back();
      pb.blocks.back().typeLine = lineNo;
      pb.blocks.back().type = type;
    } else if (matches("# PBObj : %s")) {
      if (pb.blocks.empty()) BadInput(path, lineNo, "objective line before any \"# PBType\" line");
      if (words[0] == "MIN" || words[0] == "MAX") {
        pb.objective = static_cast<int>(pb.blocks.size()) - 1;
        pb.objectiveKind = words[0];
      }
    } else if (HeaderValue(line, "# PBGoal", path, lineNo, value)) {
      if (pb.blocks.empty()) BadInput(path, lineNo, "goal line before any \"# PBType\" line");
      pb.blocks.back().goal = value;
    } else if (HeaderValue(line, "# NumCoef", path, lineNo, value)) {
      if (pb.blocks.empty()) BadInput(path, lineNo, "\"# NumCoef\" line before any \"# PBType\" line");
      const long long count = value;
      countLine = lineNo;
      lastCount = count;
      for (long long t = 0; t < count; ++t) {
        if (!in.Next(line))
          BadInput(path, in.Number(),
                   "the file ends after " + std::to_string(t) + " of " + std::to_string(count) + " term lines");
        if (!matches("v%d c%d")) BadInput(path, in.Number(), "expected a term line \"v<literal> c<coefficient>\"");
        const long long lit = ints[0], coef = ints[1];
        if (lit == 0 || lit > numVars || lit < -static_cast<long long>(numVars))
          BadInput(path, in.Number(), "term literal " + std::to_string(lit) + " outside the " +
                                          std::to_string(numVars) + " variables of the CNF file");
        if (coef == 0) BadInput(path, in.Number(), "zero coefficient");
        pb.blocks.back().terms.push_back(Term{static_cast<int>(lit), coef});
      }
    } else if (MatchLine(line, "v%d", words, ints) != Match::No) {
      // Other lines are comments, but a term line outside the counted ones
      // would be left out of the sum.
      if (countLine == 0) BadInput(path, lineNo, "term line not announced by a \"# NumCoef\" line");
      BadInput(path, lineNo,
               "term line beyond the " + std::to_string(lastCount) + " announced by \"# NumCoef\" on line " +
                   std::to_string(countLine));
    }
  }
  return pb;
}

// The objective's value as draxen reports it. Draxen turns a term c·l with
// c < 0 into |c|·(not l) and merges the terms of a variable met more than
// once; each rewrite moves a constant to the goal, so its value is the raw sum
// minus those constants. Computed here by doing the same rewrites.
long long NormalisedValue(const PBBlock& block, const std::vector<signed char>& value) {
  struct Merged {
    long long coef;
    bool positive;
  };
  std::map<int, Merged> merged;
  for (const Term& t : block.terms) {
    long long coef = t.coef;
    int lit = t.lit;
    if (coef < 0) {
      coef = -coef;
      lit = -lit;
    }
    const int var = std::abs(lit);
    const bool positive = lit > 0;
    auto it = merged.find(var);
    if (it == merged.end()) {
      merged.emplace(var, Merged{coef, positive});
    } else if (it->second.positive == positive) {
      it->second.coef += coef;
    } else if (it->second.coef < coef) {
      it->second.coef = coef - it->second.coef;
      it->second.positive = positive;
    } else {
      it->second.coef -= coef;
    }
  }
  long long sum = 0;
  for (const auto& [var, m] : merged)
    if ((value[var] == 1) == m.positive) sum += m.coef;
  return sum;
}

// ---------------------------------------------------------------- solver output

const char kAssignmentHeader[] = "Variable Assignments Satisfying CNF Formula: ";

// A line by which draxen answers UNS: its report ("Result is     : UNS"), its
// summary line under -E ("E <file> UNS ..."), or one of the refutations it
// prints instead of a report (progress marks may come first).
bool AnswersUns(const std::string& line) {
  static const char* const kRefutations[] = {
      "Conflict on var.. ", "CONFLICT... by Initial Unit Lits..", "UNS Instance. PB infeasible..",
      "Empty clause in the input.. UNS instance .. exit"};
  for (const char* text : kRefutations)
    if (line.find(text) != std::string::npos) return true;
  if (line.find("Result is     : UNS") != std::string::npos) return true;
  if (line.compare(0, 2, "E ") != 0) return false;
  const std::vector<std::string> fields = SplitTokens(line);
  return fields.size() >= 3 && fields[0] == "E" && fields[2] == "UNS";
}

// Value per variable (1 true, -1 false) from the last assignment block.
std::vector<signed char> ReadAssignment(const std::string& path, int numVars) {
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
  std::vector<signed char> value(static_cast<std::size_t>(numVars) + 1, 0);
  for (const std::string& token : SplitTokens(values)) {
    long long lit = 0;
    if (ParseWholeInt(token, LLONG_MIN, LLONG_MAX, lit) != IntParse::Ok)
      BadInput(path, lineNo, "expected a literal in the assignment, found \"" + token.substr(0, 40) + "\"");
    if (lit == 0 || lit > numVars || lit < -static_cast<long long>(numVars))
      BadInput(path, lineNo, "assignment literal " + token + " outside the " + std::to_string(numVars) +
                                 " variables of the CNF file");
    const int var = static_cast<int>(std::llabs(lit));
    if (value[var] != 0) BadInput(path, lineNo, "variable " + std::to_string(var) + " assigned twice");
    value[var] = lit > 0 ? 1 : -1;
  }
  for (int var = 1; var <= numVars; ++var)
    if (value[var] == 0) BadInput(path, lineNo, "variable " + std::to_string(var) + " has no value");
  return value;
}

bool LiteralTrue(int lit, const std::vector<signed char>& value) {
  return value[static_cast<std::size_t>(std::abs(lit))] == (lit > 0 ? 1 : -1);
}

std::string JoinLiterals(const std::vector<int>& lits) {
  std::string out;
  for (int lit : lits) out += (out.empty() ? "" : " ") + std::to_string(lit);
  return out.empty() ? "(empty)" : out;
}

bool FileExists(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }

}  // namespace

int main(int argc, char** argv) {
  enum { kPBIfPresent, kPBRequired, kPBSkipped } pbMode = kPBIfPresent;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--pb") pbMode = kPBRequired;
    else if (arg == "--no-pb") pbMode = kPBSkipped;
    else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return kExitOk;
    } else if (arg.size() > 1 && arg[0] == '-') Usage("unknown option " + arg);
    else files.push_back(arg);
  }
  if (files.size() != 2) Usage(files.size() < 2 ? "two file names are needed" : "too many file names");
  const std::string cnfPath = files[0], outputPath = files[1];
  const std::string pbPath = cnfPath + ".pb";

  const Cnf cnf = ReadCnf(cnfPath);
  const bool usePB = pbMode == kPBRequired || (pbMode == kPBIfPresent && FileExists(pbPath));
  PBFile pb;
  if (usePB) pb = ReadPB(pbPath, cnf.numVars);
  const std::vector<signed char> value = ReadAssignment(outputPath, cnf.numVars);

  for (std::size_t k = 0; k < cnf.clauses.size(); ++k) {
    const Clause& clause = cnf.clauses[k];
    bool satisfied = false;
    for (int lit : clause.lits) satisfied = satisfied || LiteralTrue(lit, value);
    if (!satisfied) {
      std::cout << "FALSIFIED: clause " << k + 1 << " (" << cnfPath << " line " << clause.line
                << "): " << JoinLiterals(clause.lits) << " 0\n";
      return kExitFalsified;
    }
  }
  for (std::size_t k = 0; k < pb.blocks.size(); ++k) {
    const PBBlock& block = pb.blocks[k];
    long long sum = 0;
    for (const Term& t : block.terms)
      if (LiteralTrue(t.lit, value)) sum += t.coef;
    const bool ok = block.type == "GE" ? sum >= block.goal : block.type == "SE" ? sum <= block.goal : sum == block.goal;
    if (!ok) {
      const char* relation = block.type == "GE" ? ">=" : block.type == "SE" ? "<=" : "=";
      std::cout << "FALSIFIED: PB constraint " << k + 1 << " (" << pbPath << " line " << block.typeLine
                << ", type " << block.type << "): sum " << sum << " is not " << relation << " goal "
                << block.goal << "\n";
      return kExitFalsified;
    }
  }
  std::cout << "OK: all " << cnf.clauses.size() << " clauses";
  if (usePB) std::cout << " and " << pb.blocks.size() << " PB constraints";
  std::cout << " satisfied\n";
  if (pb.objective >= 0) std::cout << "Objective value: " << NormalisedValue(pb.blocks[pb.objective], value) << "\n";
  return kExitOk;
}
