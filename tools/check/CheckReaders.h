// The readers of draxen-check: DIMACS CNF and PB files read from their raw
// text by code of their own, and the evaluation of an assignment against
// them (OPB files: CheckOpb.h, WCNF files: CheckWcnf.h, competition answers:
// CheckAnswer.h, all built on this one).  The standard library and the input
// library (ground/InputSource.h, which only decodes bytes): the checker shares
// no solving code with the solver, so that it checks the solver.  Also used
// by the fuzz target of whole runs (tests/fuzz/fuzz_run.cpp) to judge the
// answers it gets.
#pragma once

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ground/InputSource.h"

namespace draxen_check {

// A malformed or unreadable input file: its name, the line (0: none) and the problem.
struct InputError {
  std::string file;
  long line;
  std::string problem;
};

[[noreturn]] inline void BadInput(const std::string& file, long line, const std::string& problem) {
  throw InputError{file, line, problem};
}

// The whole text of a file. Every file that the checker reads comes through
// here, and every reader works on the text afterwards.  It is decoded when
// it is compressed (gzip, bzip2, xz, zstd, told by its first bytes) by the
// input library, which decodes bytes and shares nothing else with the solver.
inline std::string ReadFileText(const std::string& path) {
  if (path != "-" && !std::ifstream(path)) BadInput(path, 0, "cannot open the file");
  std::string text, error;
  if (!ReadWholeInput(path, text, error)) {
    // error names the file first: "x.cnf.gz: the gzip data is truncated".
    const std::string named = path + ": ";
    BadInput(path, 0, error.compare(0, named.size(), named) == 0 ? error.substr(named.size()) : error);
  }
  return text;
}

// Reads a text line by line, counting lines; a trailing carriage return is
// dropped. A last line without a newline counts, an empty text has no line.
class LineSource {
 public:
  explicit LineSource(const std::string& path) : path_(path), text_(ReadFileText(path)) {}
  LineSource(const std::string& path, std::string text) : path_(path), text_(std::move(text)) {}
  bool Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string::npos ? text_.size() : end;
    line.assign(text_, pos_, stop - pos_);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  long Number() const { return number_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string text_;
  std::size_t pos_ = 0;
  long number_ = 0;
};

inline bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

inline std::vector<std::string> SplitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::istringstream in(line);
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

// Calls each(token) for the tokens of line in order, as SplitTokens gives
// them, without holding a list of them (an assignment of millions).
template <class Each>
inline void ForEachToken(const std::string& line, Each&& each) {
  std::string token;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    if (pos == start) break;
    token.assign(line, start, pos - start);
    each(token);
  }
}

// A whole token as a decimal integer (optional sign), within [lo, hi].
enum class IntParse { Ok, NotInteger, OutOfRange };

inline IntParse ParseWholeInt(const std::string& token, long long lo, long long hi, long long& value) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) negative = token[pos++] == '-';
  if (pos == token.size()) return IntParse::NotInteger;
  // Every magnitude up to 2^63 (LLONG_MIN's) is read exactly; a larger one
  // is out of every range.
  const unsigned long long most = static_cast<unsigned long long>(LLONG_MAX) + 1;
  unsigned long long magnitude = 0;
  bool tooBig = false;
  for (; pos < token.size(); ++pos) {
    const char c = token[pos];
    if (c < '0' || c > '9') return IntParse::NotInteger;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (tooBig || magnitude > (most - digit) / 10)
      tooBig = true;
    else
      magnitude = magnitude * 10 + digit;
  }
  if (tooBig || (!negative && magnitude == most)) return IntParse::OutOfRange;
  value = negative ? (magnitude == most ? LLONG_MIN : -static_cast<long long>(magnitude))
                   : static_cast<long long>(magnitude);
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

// DIMACS: comment lines (first non-blank character 'c') between clauses, one
// "p cnf <vars> <clauses>" line before the first clause and nothing after its
// counts, clauses as literals ended by 0 (several on a line, or one over
// several lines), a line "%" ends the input. A 0 with no open clause is the
// empty clause, which every assignment falsifies. A 0 is a run of '0'
// characters and nothing else ("02", "0x7" and "-0" are refused). Whatever
// is not read is refused, never dropped: a comment line inside a clause, and
// text after the counts of the "p" line (clauses there, or behind a carriage
// return that ends no line, would otherwise go unread).
inline Cnf ReadCnfText(const std::string& path, std::string content) {
  LineSource in(path, std::move(content));
  Cnf cnf;
  bool sawProblemLine = false;
  bool inClause = false;
  std::string text;
  while (in.Next(text)) {
    const long lineNo = in.Number();
    std::vector<std::string> tokens = SplitTokens(text);
    if (tokens.empty()) continue;
    if (tokens[0][0] == 'c') {
      if (inClause) BadInput(path, lineNo, "comment line inside a clause (no closing 0 before it)");
      continue;
    }
    if (tokens.size() == 1 && tokens[0] == "%") break;
    if (tokens[0][0] == 'p') {
      if (sawProblemLine) BadInput(path, lineNo, "second \"p\" line");
      if (inClause) BadInput(path, lineNo, "\"p\" line inside a clause");
      // The format word may follow the 'p' at once ("pcnf"), as the solver reads it.
      if (tokens[0].size() > 1) tokens.insert(tokens.begin() + 1, tokens[0].substr(1));
      long long vars = 0, clauses = 0;
      if (tokens.size() < 4 || ParseWholeInt(tokens[2], 0, INT_MAX - 1, vars) != IntParse::Ok ||
          ParseWholeInt(tokens[3], 0, LLONG_MAX, clauses) != IntParse::Ok)
        BadInput(path, lineNo, "malformed \"p\" line, expected \"p cnf <variables> <clauses>\"");
      if (tokens[1] != "cnf")
        BadInput(path, lineNo,
                 "the \"p\" line names the format \"" + tokens[1].substr(0, 40) + "\", expected \"p cnf\"");
      if (tokens.size() > 4) {
        const std::size_t cr = text.find('\r');
        const bool carriageReturn = cr != std::string::npos && !SplitTokens(text.substr(cr)).empty();
        BadInput(path, lineNo,
                 "text after the counts of the \"p\" line, from \"" + tokens[4].substr(0, 40) + "\"" +
                     (carriageReturn ? " (a carriage return alone ends no line)" : "") +
                     "; the line is \"p cnf <variables> <clauses>\"");
      }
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
        BadInput(path, lineNo,
                 "literal " + token + " outside the " + std::to_string(cnf.numVars) + " variables of the \"p\" line");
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

inline Cnf ReadCnf(const std::string& path) { return ReadCnfText(path, ReadFileText(path)); }

// ---------------------------------------------------------------- PB file

struct Term {
  int lit;
  long long coef;
};

struct PBBlock {
  long typeLine = 0;
  std::string type;  // "GE", "SE" or "E"
  long long goal = 0;
  std::vector<long> goalLines;  // the lines that set the goal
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
inline Match MatchLine(const std::string& line, const char* pattern, std::vector<std::string>& words,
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
inline bool HeaderValue(const std::string& line, const char* header, const std::string& path, long lineNo,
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

// The PB file at path, its text given (read once by the caller).
inline PBFile ReadPBText(const std::string& path, std::string text, int numVars) {
  LineSource in(path, std::move(text));
  PBFile pb;
  std::vector<std::string> words;
  std::vector<long long> ints;
  std::string line;
  auto matches = [&](const char* pattern) {
    const Match m = MatchLine(line, pattern, words, ints);
    if (m == Match::Overflow) BadInput(path, in.Number(), "number out of the 32-bit range");
    return m == Match::Yes;
  };
  long countLine = 0;       // the current block's last "# NumCoef" line (0: none)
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
      pb.blocks.back().goalLines.push_back(lineNo);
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
          BadInput(path, in.Number(),
                   "term literal " + std::to_string(lit) + " outside the " + std::to_string(numVars) +
                       " variables of the CNF file");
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

inline PBFile ReadPB(const std::string& path, int numVars) { return ReadPBText(path, ReadFileText(path), numVars); }

// The objective's terms as draxen reads them. Draxen turns a term c·l with
// c < 0 into |c|·(not l) and merges the terms of a variable met more than
// once; each rewrite moves a constant to the goal, so the value of the result
// is the raw sum minus those constants. Computed here by doing the same
// rewrites; a term may end with coefficient 0.
inline std::vector<Term> NormalisedTerms(const PBBlock& block) {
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
  std::vector<Term> terms;
  for (const auto& [var, m] : merged) terms.push_back(Term{m.positive ? var : -var, m.coef});
  return terms;
}

// ---------------------------------------------------------------- evaluation

// An assignment: value per variable 1..n (1 true, -1 false), entry 0 unused.
using Values = std::vector<signed char>;

inline bool LiteralTrue(int lit, const Values& value) {
  return value[static_cast<std::size_t>(std::abs(lit))] == (lit > 0 ? 1 : -1);
}

inline bool ClauseSatisfied(const Clause& clause, const Values& value) {
  for (int lit : clause.lits)
    if (LiteralTrue(lit, value)) return true;
  return false;
}

// The sum of the coefficients of the true terms.
inline long long TrueSum(const std::vector<Term>& terms, const Values& value) {
  long long sum = 0;
  for (const Term& t : terms)
    if (LiteralTrue(t.lit, value)) sum += t.coef;
  return sum;
}

// The block as written: its raw sum against its goal.
inline bool BlockHolds(const PBBlock& block, long long sum) {
  return block.type == "GE" ? sum >= block.goal : block.type == "SE" ? sum <= block.goal : sum == block.goal;
}

// A sum of terms under a partial assignment (value 0: the variable has no
// value): its least and greatest value over every completion. Terms of one
// unassigned variable move together (x1 and ~x1 in one sum cancel), so the
// range is exact, not a bound. Under a complete assignment lo == hi == the
// sum of the coefficients of the true terms.
struct SumRange {
  long long lo = 0, hi = 0;
  int unassigned = 0;  // unassigned variables with a term in the sum
};

inline SumRange TermRange(const std::vector<Term>& terms, const Values& value) {
  SumRange range;
  std::map<int, std::pair<long long, long long>> open;  // var -> sum when true, sum when false
  for (const Term& t : terms) {
    const int var = std::abs(t.lit);
    if (value[static_cast<std::size_t>(var)] != 0) {
      if (LiteralTrue(t.lit, value)) range.lo += t.coef;
      continue;
    }
    std::pair<long long, long long>& sums = open[var];
    (t.lit > 0 ? sums.first : sums.second) += t.coef;
  }
  range.hi = range.lo;
  for (const auto& entry : open) {
    range.lo += std::min(entry.second.first, entry.second.second);
    range.hi += std::max(entry.second.first, entry.second.second);
  }
  range.unassigned = static_cast<int>(open.size());
  return range;
}

// The sum's value for a message: one number, or its range over the
// completions of the unassigned variables.
inline std::string RangeText(const SumRange& range) {
  if (range.lo == range.hi) return std::to_string(range.lo);
  return "between " + std::to_string(range.lo) + " and " + std::to_string(range.hi) + " (" +
         std::to_string(range.unassigned) + " of its variables have no value)";
}

// A relation that holds for every completion: ">=", "<=" or "=".
inline bool RangeHolds(const std::string& relation, const SumRange& range, long long bound) {
  if (relation == ">=") return range.lo >= bound;
  if (relation == "<=") return range.hi <= bound;
  return range.lo == bound && range.hi == bound;
}

// ---------------------------------------------------------------- solver output

// A refutation that draxen prints instead of a report: the problem has no
// model (progress marks may come first on the line).  The one list of these
// lines on the C++ side: the test oracle and the fuzz judge read them here
// (bench/benchlib.py keeps the same list for the Python tools).
inline bool IsRefutation(const std::string& line) {
  static const char* const kRefutations[] = {"Conflict on var.. ", "CONFLICT... by Initial Unit Lits..",
                                             "UNS Instance. PB infeasible..",
                                             "Empty clause in the input.. UNS instance .. exit"};
  for (const char* text : kRefutations)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The objective's value in the normalised form that draxen reports.
inline long long NormalisedValue(const PBBlock& block, const Values& value) {
  return TrueSum(NormalisedTerms(block), value);
}

}  // namespace draxen_check
