// draxen-check's reader of weighted partial MaxSAT files (WCNF), both forms:
//
//   classic:  "p wcnf N M [TOP]", then clauses "w l1 l2 ... 0"; a clause of
//             weight TOP or more is hard; without TOP every clause is soft.
//   current:  no "p" line; hard clauses "h l1 ... 0", soft ones "w l1 ... 0";
//             the variables are those that occur.
//
// "c" lines are comments; a clause may run over several lines, and several
// may share one. Weights are integers from 1 up, within 64 bits, and the
// soft clauses' weights must sum within 64 bits, so that no cost overflows.
// An empty hard clause ("h 0") is falsified by every assignment; an empty
// soft clause adds its weight to every assignment's cost.
#pragma once

#include <string>
#include <vector>

#include "check/CheckReaders.h"

namespace draxen_check {

struct WeightedClause {
  long line = 0;  // line of its weight
  bool hard = false;
  long long weight = 0;  // soft clauses only
  std::vector<int> lits;
};

struct Wcnf {
  bool classic = false;  // a "p wcnf" line
  int numVars = 0;       // the "p" line's count, else the largest variable met
  bool hasTop = false;
  long long top = 0;
  std::vector<WeightedClause> clauses;
  long long softTotal = 0;
};

inline Wcnf ReadWcnfText(const std::string& path, const std::string& text) {
  LineSource in(path, text);
  Wcnf w;
  bool sawClause = false;
  bool inClause = false;  // a weight was read and its closing 0 is still to come
  std::string line;
  const std::string form = "expected a weight or \"h\"";
  while (in.Next(line)) {
    const long lineNo = in.Number();
    const std::vector<std::string> tokens = SplitTokens(line);
    if (tokens.empty() || tokens[0][0] == 'c') continue;
    if (tokens[0] == "p") {
      if (w.classic) BadInput(path, lineNo, "second \"p\" line");
      if (sawClause) BadInput(path, lineNo, "\"p\" line after the first clause");
      long long vars = 0, count = 0;
      if (tokens.size() < 4 || tokens.size() > 5 || tokens[1] != "wcnf" ||
          ParseWholeInt(tokens[2], 0, INT_MAX - 1, vars) != IntParse::Ok ||
          ParseWholeInt(tokens[3], 0, LLONG_MAX, count) != IntParse::Ok)
        BadInput(path, lineNo, "malformed \"p\" line, expected \"p wcnf <variables> <clauses> [<top weight>]\"");
      if (tokens.size() == 5) {
        if (ParseWholeInt(tokens[4], 1, LLONG_MAX, w.top) != IntParse::Ok)
          BadInput(path, lineNo,
                   "the top weight \"" + tokens[4].substr(0, 40) + "\" is not an integer from 1 to 2^63-1");
        w.hasTop = true;
      }
      w.numVars = static_cast<int>(vars);
      w.classic = true;
      continue;
    }
    for (const std::string& token : tokens) {
      if (!inClause) {  // the clause's weight
        sawClause = true;
        WeightedClause c;
        c.line = lineNo;
        if (token == "h") {
          if (w.classic) BadInput(path, lineNo, "\"h\" in a \"p wcnf\" file (its hard clauses carry the top weight)");
          c.hard = true;
        } else {
          long long weight = 0;
          switch (ParseWholeInt(token, LLONG_MIN, LLONG_MAX, weight)) {
            case IntParse::NotInteger:
              BadInput(path, lineNo, form + ", found \"" + token.substr(0, 40) + "\"");
            case IntParse::OutOfRange:
              BadInput(path, lineNo, "weight " + token.substr(0, 40) + " beyond the 64-bit range");
            case IntParse::Ok:
              break;
          }
          if (weight <= 0)
            BadInput(path, lineNo, "weight " + token.substr(0, 40) + " is not positive (weights are integers from 1)");
          c.hard = w.hasTop && weight >= w.top;
          if (!c.hard) {
            c.weight = weight;
            if (__builtin_add_overflow(w.softTotal, weight, &w.softTotal))
              BadInput(path, lineNo, "the soft clauses' weights sum beyond the 64-bit range");
          }
        }
        w.clauses.push_back(c);
        inClause = true;
        continue;
      }
      const bool zero = token.find_first_not_of('0') == std::string::npos;
      long long lit = 0;
      if ((token[0] == '0' && !zero) || (token[0] == '-' && token.size() > 1 && token[1] == '0') ||
          ParseWholeInt(token, -static_cast<long long>(INT_MAX), INT_MAX, lit) != IntParse::Ok)
        BadInput(path, lineNo, "expected a literal or 0, found \"" + token.substr(0, 40) + "\"");
      if (lit == 0) {
        inClause = false;
        continue;
      }
      const int var = static_cast<int>(lit < 0 ? -lit : lit);
      if (w.classic && var > w.numVars)
        BadInput(path, lineNo,
                 "literal " + token + " outside the " + std::to_string(w.numVars) + " variables of the \"p\" line");
      if (!w.classic && var > w.numVars) w.numVars = var;
      w.clauses.back().lits.push_back(static_cast<int>(lit));
    }
  }
  if (inClause) BadInput(path, w.clauses.back().line, "the file ends inside a clause (no closing 0)");
  return w;
}

}  // namespace draxen_check
