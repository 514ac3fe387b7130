// draxen-check's reader of linear OPB files (the pseudo-Boolean competition
// format), written apart from draxen-opb's so that the checker judges the
// front end instead of sharing its reading:
//
//   * #variable= N #constraint= M        header, a comment line before the first statement
//   * any comment                        a line whose first non-blank is '*'
//   min: +3 x1 -2 ~x4 ;                  optional objective ("max:" maximises)
//   +1 x1 -2 x2 >= -1 ;                  constraints with >=, <= or =
//
// A statement ends with ';' and may run over several lines. A term is an
// integer coefficient and one literal xV or ~xV, V from 1 to N. A product of
// literals is refused. Every constraint's coefficients, in absolute value,
// and its right-hand side must sum within 64 bits, so that no sum the
// checker forms can overflow.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "check/CheckReaders.h"

namespace draxen_check {

// Kept as written: a repeated variable stays as separate terms, and "<=" or "=" is not rewritten
// into ">=".
struct OpbConstraint {
  long line = 0;  // line of its first token
  std::vector<Term> terms;
  std::string relation;  // ">=", "<=" or "="
  long long rhs = 0;
};

struct Opb {
  // The header's N, not the greatest variable used; each literal is checked against it.
  int numVars = 0;
  bool hasObjective = false;
  bool maximise = false;
  long objectiveLine = 0;
  // May be empty although hasObjective is true: "min: ;" is accepted.
  std::vector<Term> objective;
  std::vector<OpbConstraint> constraints;
};

namespace opb_detail {

// text holds at least one character, which lets the helpers below look at s[0] directly.
struct Token {
  std::string text;
  long line = 0;
};

// '!' belongs to no accepted relation; it is here so that "!=" becomes one token and is reported
// whole.
inline bool IsRelationChar(char c) { return c == '<' || c == '>' || c == '=' || c == '!'; }

inline bool AllDigits(const std::string& s, std::size_t from) {
  if (from >= s.size()) return false;
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Form only: one sign at most, then digits. Whether the value fits 64 bits is left to ReadOpbText,
// so that a huge number gets a message of its own.
inline bool IsNumber(const std::string& s) { return AllDigits(s, s[0] == '+' || s[0] == '-' ? 1 : 0); }

inline bool IsLiteral(const std::string& s) {
  // For "~x4" x is 1 and the digits start at 2; "-x4" is no literal here.
  const std::size_t x = s[0] == '~' ? 1 : 0;
  return s.size() > x + 1 && s[x] == 'x' && AllDigits(s, x + 1);
}

// The header's count after "#variable=" (blanks allowed after the '=').
inline int HeaderVariables(const std::string& path, long lineNo, const std::string& comment, std::size_t at) {
  // 10 is the length of "#variable=". In "* #variable= 5" at is 2, p starts at 12 and the blank
  // moves it to 13.
  std::size_t p = at + 10;
  while (p < comment.size() && IsBlank(comment[p])) ++p;
  std::size_t end = p;
  while (end < comment.size() && comment[end] >= '0' && comment[end] <= '9') ++end;
  long long n = 0;
  if (end == p) BadInput(path, lineNo, "the header's \"#variable=\" is not followed by a number");
  if (ParseWholeInt(comment.substr(p, end - p), 0, INT_MAX - 1, n) != IntParse::Ok)
    BadInput(path, lineNo, "the header's variable count " + comment.substr(p, end - p).substr(0, 40) + " is too large");
  return static_cast<int>(n);
}

}  // namespace opb_detail

// Works in two passes: the lines are cut into tokens that remember their line, then the token list
// is read statement by statement, which is why line ends mean nothing inside a statement. The code
// relies on BadInput not returning: after the null checks the pointers are used without another
// test.
inline Opb ReadOpbText(const std::string& path, const std::string& text) {
  using namespace opb_detail;
  Opb opb;
  bool sawHeader = false;
  std::vector<Token> tokens;
  LineSource in(path, text);
  std::string line;
  while (in.Next(line)) {
    const long lineNo = in.Number();
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // A '*' line is skipped even in the middle of a statement. Only the first header counts; later
    // ones are plain comments.
    if (i < line.size() && line[i] == '*') {
      const std::size_t at = line.find("#variable=");
      if (!sawHeader && tokens.empty() && at != std::string::npos) {
        opb.numVars = HeaderVariables(path, lineNo, line, at);
        sawHeader = true;
      }
      continue;
    }
    while (i < line.size()) {
      if (IsBlank(line[i])) {
        ++i;
        continue;
      }
      if (!sawHeader)
        BadInput(path, lineNo, "missing header \"* #variable= N #constraint= M\" before the first statement");
      // Blanks are not needed around ';' and relations: "x1>=-1;" gives "x1", ">=", "-1" and ";".
      const std::size_t start = i;
      if (line[i] == ';') {
        ++i;
      } else if (IsRelationChar(line[i])) {
        while (i < line.size() && IsRelationChar(line[i])) ++i;
      } else {
        while (i < line.size() && !IsBlank(line[i]) && line[i] != ';' && !IsRelationChar(line[i])) ++i;
      }
      tokens.push_back(Token{line.substr(start, i - start), lineNo});
    }
  }
  // Reached without a header only when the input has no statement either, as the first token would
  // have been refused above.
  if (!sawHeader) BadInput(path, in.Number(), "missing header \"* #variable= N #constraint= M\"");

  // Returns the variable, negative for "~x": "~x4" gives -4. The cast to int cannot lose anything,
  // because var is at most numVars by then.
  auto literal = [&](const Token& t) {
    const bool negated = t.text[0] == '~';
    long long var = 0;
    if (ParseWholeInt(t.text.substr(negated ? 2 : 1), 0, LLONG_MAX, var) != IntParse::Ok || var > opb.numVars)
      BadInput(path, t.line,
               "variable " + t.text.substr(negated ? 1 : 0, 40) + " beyond the " + std::to_string(opb.numVars) +
                   " variables of the header");
    if (var == 0) BadInput(path, t.line, "variable x0: variables are numbered from x1");
    return static_cast<int>(negated ? -var : var);
  };
  auto number = [&](const Token& t, const char* what) {
    long long value = 0;
    // LLONG_MIN is left out because bound negates the value, and its negation does not fit 64
    // bits.
    if (ParseWholeInt(t.text, LLONG_MIN + 1, LLONG_MAX, value) != IntParse::Ok)
      BadInput(path, t.line, std::string("the ") + what + " " + t.text.substr(0, 40) + " is beyond the 64-bit range");
    return value;
  };
  // Adds |value| to a statement's running bound; the statement is refused
  // when the bound leaves 64 bits.
  auto bound = [&](long long& total, long long value, long line) {
    if (__builtin_add_overflow(total, value < 0 ? -value : value, &total))
      BadInput(path, line, "the statement's numbers sum beyond the 64-bit range");
  };

  const std::size_t n = tokens.size();
  auto at = [&](std::size_t k) -> const Token* { return k < n ? &tokens[k] : nullptr; };
  std::size_t k = 0;
  // Each round starts with k on the first token of a statement and ends just past its ';'.
  while (k < n) {
    const long first = tokens[k].line;
    const bool isObjective = tokens[k].text == "min:" || tokens[k].text == "max:";
    if (isObjective) {
      if (opb.hasObjective)
        BadInput(path, first, "a second objective (the first is on line " + std::to_string(opb.objectiveLine) + ")");
      opb.maximise = tokens[k].text == "max:";
      ++k;
    } else if (tokens[k].text == ";") {
      BadInput(path, first, "empty statement (a ';' with nothing before it)");
    }
    std::vector<Term> terms;
    long long total = 0;
    // Takes two tokens a term and stops at the first token that is not a number. A constraint may
    // have no terms at all, as in ">= 1 ;".
    while (at(k) != nullptr && IsNumber(at(k)->text)) {
      const Token& coef = tokens[k];
      const Token* lit = at(k + 1);
      if (lit == nullptr || !IsLiteral(lit->text))
        BadInput(path, coef.line, "the coefficient " + coef.text.substr(0, 40) + " is not followed by a literal");
      const Token* next = at(k + 2);
      if (next != nullptr && IsLiteral(next->text))
        BadInput(path, next->line,
                 "product term " + coef.text.substr(0, 40) + " " + lit->text.substr(0, 40) + " " +
                     next->text.substr(0, 40) + ": only linear constraints are read");
      const long long c = number(coef, "coefficient");
      bound(total, c, coef.line);
      terms.push_back(Term{literal(*lit), c});
      k += 2;
    }
    const Token* t = at(k);
    // Catches a literal at the start of the terms, as in "x1 >= 1 ;"; one after a complete term
    // was refused above as a product.
    if (t != nullptr && IsLiteral(t->text)) BadInput(path, t->line, "the literal " + t->text + " has no coefficient");
    if (isObjective) {
      if (t == nullptr) BadInput(path, tokens[n - 1].line, "the objective is not ended by ';' (the file ends)");
      if (t->text != ";")
        BadInput(path, t->line, "expected a term or ';' in the objective, found '" + t->text.substr(0, 40) + "'");
      opb.hasObjective = true;
      opb.objectiveLine = first;
      opb.objective = std::move(terms);
      ++k;
      continue;
    }
    OpbConstraint c;
    c.line = first;
    c.terms = std::move(terms);
    if (t == nullptr) BadInput(path, tokens[n - 1].line, "the constraint is not ended by ';' (the file ends)");
    if (t->text != ">=" && t->text != "<=" && t->text != "=") {
      // Something that is no relation gets one message, a wrong relation such as "=>" or "!="
      // another.
      if (t->text == ";" || !IsRelationChar(t->text[0]))
        BadInput(path, t->line, "expected a term or a relation (>=, <= or =), found '" + t->text.substr(0, 40) + "'");
      BadInput(path, t->line, "unknown relation '" + t->text.substr(0, 40) + "' (expected >=, <= or =)");
    }
    c.relation = t->text;
    const Token* rhs = at(k + 1);
    if (rhs == nullptr || !IsNumber(rhs->text))
      BadInput(path, rhs == nullptr ? t->line : rhs->line,
               "the relation " + t->text + " is not followed by a right-hand side number");
    c.rhs = number(*rhs, "right-hand side");
    // The right-hand side counts towards the same bound: "+1 x1 -2 x2 >= -1 ;" sums to 1 + 2 + 1 =
    // 4. Signs are dropped, so no partial sum of the terms can exceed it.
    bound(total, c.rhs, rhs->line);
    const Token* end = at(k + 2);
    if (end == nullptr || end->text != ";")
      BadInput(path, rhs->line, "missing ';' after the right-hand side " + rhs->text.substr(0, 40));
    opb.constraints.push_back(std::move(c));
    k += 3;
  }
  return opb;
}

}  // namespace draxen_check
