// Answers in the competition conventions, as draxen-check reads them:
//
//   c any comment          ignored
//   o 42                   an improved objective value; the last one is the claim
//   s SATISFIABLE          the status: SATISFIABLE, OPTIMUM FOUND, UNSATISFIABLE or UNKNOWN
//   v 1 -2 3 0             the assignment, in one of three forms (see ReadVLines)
//
// An answer is one "s" line with the "o" lines printed before it and the "v"
// lines after it; an "o" or "s" line after an "s" line starts the next answer.
// An answer without its "s" line (a run cut short) is incomplete, and the
// last complete answer of the file is the one checked.
#pragma once

#include <string>
#include <vector>

#include "check/CheckReaders.h"

namespace draxen_check {

struct CompetitionAnswer {
  long sLine = 0;      // 0: no "s" line yet
  std::string status;  // the text after "s "
  long claimLine = 0;  // the last "o" line, 0 when none
  long long claim = 0;
  std::vector<std::pair<long, std::string>> vLines;  // line number, text after "v"
};

// The line's key letter when it is a competition line ('c', 'o', 's' or 'v'
// alone or before a blank), else 0.
inline char CompetitionKey(const std::string& line) {
  if (line.empty() || (line.size() > 1 && !IsBlank(line[1]))) return 0;
  return line[0] == 'c' || line[0] == 'o' || line[0] == 's' || line[0] == 'v' ? line[0] : 0;
}

// Collects the answers line by line; Last() is the last complete one.
class AnswerCollector {
 public:
  explicit AnswerCollector(const std::string& path) : path_(path) {}

  void Add(const std::string& line, long lineNo) {
    const char key = CompetitionKey(line);
    if (key == 0 || key == 'c') return;
    const std::string rest = line.size() > 1 ? line.substr(2) : "";
    if (key == 'v') {
      current_.vLines.emplace_back(lineNo, rest);
      pending_ = lineNo;
      return;
    }
    if (current_.sLine != 0) Finish();
    pending_ = lineNo;
    if (key == 'o') {
      const std::vector<std::string> words = SplitTokens(rest);
      if (words.size() != 1 || ParseWholeInt(words[0], LLONG_MIN, LLONG_MAX, current_.claim) != IntParse::Ok) {
        std::string found;  // the words only: a stray control character stays out of the message
        for (const std::string& word : words) found += (found.empty() ? "" : " ") + word;
        BadInput(path_, lineNo,
                 "expected one integer within 64 bits after \"o\", found \"" + found.substr(0, 40) + "\"");
      }
      current_.claimLine = lineNo;
      return;
    }
    std::string status;
    for (const std::string& word : SplitTokens(rest)) status += (status.empty() ? "" : " ") + word;
    if (status != "SATISFIABLE" && status != "OPTIMUM FOUND" && status != "UNSATISFIABLE" && status != "UNKNOWN")
      BadInput(
          path_, lineNo,
          "unknown status \"s " + status.substr(0, 40) + "\" (SATISFIABLE, OPTIMUM FOUND, UNSATISFIABLE or UNKNOWN)");
    current_.sLine = lineNo;
    current_.status = status;
  }

  // The last complete answer (sLine 0 when there is none).
  CompetitionAnswer Last() {
    if (current_.sLine != 0) Finish();
    return last_;
  }
  // The last line of an "o", "s" or "v" kind (0: none).
  long LastLine() const { return pending_; }

 private:
  void Finish() {
    last_ = current_;
    current_ = CompetitionAnswer();
  }

  std::string path_;
  CompetitionAnswer current_, last_;
  long pending_ = 0;
};

// The forms of "v" lines an input format takes.
enum class VForm {
  kNumbers,        // "v 1 -2 3 ... 0": CNF and the CNF + PB pair, the 0 required
  kNumbersOrBits,  // WCNF: numbers (the 0 optional), or one string "v 0110..." (see below)
  kNames,          // OPB: "v x1 -x2 x3 ..." (also ~x2)
};

// The assignment of an answer's "v" lines over variables 1..numVars (value 0:
// absent from the answer). path names the answer's file in messages.
//
// A WCNF answer whose "v" lines each hold one token, the first beginning with
// 0 or 1, is the 0/1 string of the MaxSAT Evaluations: character i is the value of
// variable i + 1, the lines' tokens joined, exactly numVars characters.
inline Values ReadVLines(const std::string& path, const CompetitionAnswer& answer, VForm form, int numVars,
                         const std::string& inputPath) {
  Values value(static_cast<std::size_t>(numVars) + 1, 0);
  if (answer.vLines.empty()) return value;
  const std::string outside = " variables of " + inputPath;
  bool bits = form == VForm::kNumbersOrBits;
  for (const auto& [lineNo, text] : answer.vLines) {
    const std::vector<std::string> tokens = SplitTokens(text);
    bits =
        bits && tokens.size() == 1 && (lineNo != answer.vLines[0].first || tokens[0][0] == '0' || tokens[0][0] == '1');
  }
  if (bits) {
    std::size_t count = 0;
    for (const auto& [lineNo, text] : answer.vLines) {
      const std::string token = SplitTokens(text)[0];
      for (std::size_t i = 0; i < token.size(); ++i, ++count) {
        if (token[i] != '0' && token[i] != '1')
          BadInput(path, lineNo,
                   std::string("bad character '") + token[i] + "' in the 0/1 string (at its position " +
                       std::to_string(count + 1) + ")");
        if (count < static_cast<std::size_t>(numVars)) value[count + 1] = token[i] == '1' ? 1 : -1;
      }
    }
    if (count != static_cast<std::size_t>(numVars))
      BadInput(
          path, answer.vLines.back().first,
          "the 0/1 string gives " + std::to_string(count) + " values for the " + std::to_string(numVars) + outside);
    return value;
  }
  bool closed = false;
  for (const auto& [lineNo, text] : answer.vLines) {
    for (const std::string& token : SplitTokens(text)) {
      if (closed) BadInput(path, lineNo, "\"" + token.substr(0, 40) + "\" after the closing 0 of the v lines");
      // A number beyond 64 bits is out of range like any other too large one.
      long long lit = 0;
      IntParse parsed = IntParse::NotInteger;
      if (form == VForm::kNames) {
        const std::size_t x = token[0] == '-' || token[0] == '~' ? 1 : 0;
        if (token.size() > x + 1 && token[x] == 'x' && token[x + 1] >= '0' && token[x + 1] <= '9')
          parsed = ParseWholeInt(token.substr(x + 1), 0, LLONG_MAX, lit);
        if (parsed == IntParse::NotInteger || (parsed == IntParse::Ok && lit == 0))
          BadInput(path, lineNo,
                   "expected a literal x<N> or -x<N> in the v line, found \"" + token.substr(0, 40) + "\"");
        if (x == 1) lit = -lit;
      } else {
        const bool zero = token.find_first_not_of('0') == std::string::npos;
        if (token[0] != '0' || zero) parsed = ParseWholeInt(token, LLONG_MIN, LLONG_MAX, lit);
        if (parsed == IntParse::NotInteger || (parsed == IntParse::Ok && lit == 0 && !zero))
          BadInput(path, lineNo, "expected a literal or 0 in the v line, found \"" + token.substr(0, 40) + "\"");
        if (zero) {
          closed = true;
          continue;
        }
      }
      if (parsed == IntParse::OutOfRange || lit > numVars || lit < -static_cast<long long>(numVars))
        BadInput(path, lineNo,
                 "v literal " + token.substr(0, 40) + " outside the " + std::to_string(numVars) + outside);
      const int var = static_cast<int>(lit < 0 ? -lit : lit);
      const signed char sign = lit > 0 ? 1 : -1;
      if (value[var] == -sign)
        BadInput(path, lineNo, "variable " + std::to_string(var) + " given twice with opposite signs");
      value[var] = sign;
    }
  }
  if (form == VForm::kNumbers && !closed)
    BadInput(path, answer.vLines.back().first, "the v lines end without their closing 0");
  return value;
}

}  // namespace draxen_check
