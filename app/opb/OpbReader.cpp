// The OPB reader: header, comments, objective and linear constraints.
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include "opb/Opb.h"

namespace draxen_opb {

namespace {

enum class Kind { kNumber, kLiteral, kRelation, kSemicolon, kObjective, kEnd };

// text keeps a copy of the characters read, which the error messages quote. number stays 0 for the
// other kinds.
struct Token {
  Kind kind = Kind::kEnd;
  std::string text;
  long line = 0;
  std::int64_t number = 0;  // kNumber: the value; kLiteral: the signed literal
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsRelationChar(char c) { return c == '<' || c == '>' || c == '=' || c == '!'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits as a number no larger than limit; false when larger.
bool DigitsValue(std::string_view digits, std::uint64_t limit, std::uint64_t& value) {
  value = 0;
  for (char c : digits) {
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tests value * 10 + digit > limit without computing it, so nothing overflows; digit > limit
    // comes first because limit - digit would wrap. With limit 2147483648 and value 214748364, a
    // digit 8 passes (2147483640 / 10 = 214748364), while a 9 fails (2147483639 / 10 = 214748363).
    if (digit > limit || value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

std::string Range(const draxen_run::EngineLimits& limits) { return limits.range; }

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Splits the text into tokens, skipping comment lines. The header is read
// from the comment lines met before the first token.
class Lexer {
 public:
  Lexer(const std::string& text, const draxen_run::EngineLimits& limits) : text_(text), limits_(limits) {}

  bool sawHeader() const { return sawHeader_; }
  int numVars() const { return numVars_; }
  // Line of the last token read (for a statement that the file's end cuts).
  long lastTokenLine() const { return lastTokenLine_; }

  // Skips blanks, newlines and comment lines until a token starts or the text ends. At the end it
  // returns kEnd without asking for a header, so ParseOpb has to test sawHeader() itself for a
  // text that holds no token.
  Token Next() {
    for (;;) {
      if (pos_ >= text_.size()) return Token{Kind::kEnd, "", line_, 0};
      const char c = text_[pos_];
      if (c == '\n') {
        ++pos_;
        ++line_;
        atLineStart_ = true;
        continue;
      }
      if (IsBlank(c)) {
        ++pos_;
        continue;
      }
      // Blanks leave atLineStart_ set, so an indented '*' still opens a comment. After a token on
      // the same line, '*' goes to Word and Classify rejects it.
      if (atLineStart_ && c == '*') {
        const std::size_t end = text_.find('\n', pos_);
        const std::string_view comment(text_.data() + pos_, (end == std::string::npos ? text_.size() : end) - pos_);
        if (!sawToken_ && !sawHeader_) ReadHeader(comment);
        // Stops on the newline, not past it, so that the branch above counts the line.
        pos_ = end == std::string::npos ? text_.size() : end;
        continue;
      }
      if (!sawHeader_)
        throw InputError(line_, "missing header \"* #variable= N #constraint= M\" before the first statement");
      atLineStart_ = false;
      sawToken_ = true;
      lastTokenLine_ = line_;
      return Word();
    }
  }

 private:
  // "* #variable= N #constraint= M" (further fields are allowed).
  void ReadHeader(std::string_view comment) {
    // A comment without this field is not the header; sawHeader_ stays false and the next comment
    // line gets its turn.
    const std::size_t at = comment.find("#variable=");
    if (at == std::string_view::npos) return;
    // 10 is the length of "#variable=", as 12 below is that of "#constraint=".
    std::size_t p = at + 10;
    while (p < comment.size() && IsBlank(comment[p])) ++p;
    const std::size_t start = p;
    while (p < comment.size() && IsDigit(comment[p])) ++p;
    if (p == start) throw InputError(line_, "the header's \"#variable=\" is not followed by a number");
    std::uint64_t n = 0;
    // The INT_MAX limit is what lets the count be cast to int for numVars_.
    if (!DigitsValue(comment.substr(start, p - start), INT_MAX, n))
      throw InputError(line_, "the header's variable count " + std::string(comment.substr(start, p - start)) +
                                  " is beyond the 32-bit range");
    // The constraint count may be left out. When present it must be a number in range, but m is
    // not kept or compared with the constraints read.
    const std::size_t cat = comment.find("#constraint=");
    if (cat != std::string_view::npos) {
      std::size_t q = cat + 12;
      while (q < comment.size() && IsBlank(comment[q])) ++q;
      const std::size_t cstart = q;
      while (q < comment.size() && IsDigit(comment[q])) ++q;
      std::uint64_t m = 0;
      if (q == cstart) throw InputError(line_, "the header's \"#constraint=\" is not followed by a number");
      if (!DigitsValue(comment.substr(cstart, q - cstart), INT_MAX, m))
        throw InputError(line_, "the header's constraint count " + std::string(comment.substr(cstart, q - cstart)) +
                                    " is beyond the 32-bit range");
    }
    sawHeader_ = true;
    numVars_ = static_cast<int>(n);
  }

  // Reads one token from pos_, which Next has left on a character that is neither blank nor
  // newline. Words also end at ';' and at relation characters, so "x1>=2;" needs no blanks: it
  // gives "x1", ">=", "2" and ";".
  Token Word() {
    Token t;
    t.line = line_;
    const char c = text_[pos_];
    if (c == ';') {
      ++pos_;
      t.kind = Kind::kSemicolon;
      t.text = ";";
      return t;
    }
    const std::size_t start = pos_;
    // Takes the whole run of relation characters as one token, so "=>" or "!=" arrives in one
    // piece and ParseOpb can name it as an unknown relation.
    if (IsRelationChar(c)) {
      while (pos_ < text_.size() && IsRelationChar(text_[pos_])) ++pos_;
      t.kind = Kind::kRelation;
      t.text = text_.substr(start, pos_ - start);
      return t;
    }
    while (pos_ < text_.size() && text_[pos_] != '\n' && !IsBlank(text_[pos_]) && text_[pos_] != ';' &&
           !IsRelationChar(text_[pos_]))
      ++pos_;
    t.text = text_.substr(start, pos_ - start);
    Classify(t);
    return t;
  }

  // Sets kind and number from t.text, or throws. The text is never empty here, since Word has
  // taken at least one character, so w[0] can be read. Numbers are tried before literals, and what
  // fits neither ends in one of the two errors at the bottom.
  void Classify(Token& t) const {
    const std::string_view w = t.text;
    if (w == "min:" || w == "max:") {
      t.kind = Kind::kObjective;
      return;
    }
    std::size_t p = 0;
    if (w[0] == '+' || w[0] == '-') p = 1;
    if (p < w.size() && AllDigits(w.substr(p))) {
      std::uint64_t magnitude = 0;
      // One more than the engine's largest value reads, so that its least
      // (-2147483648 for 32 bits) does; past 64 bits only that least.
      const std::uint64_t most = static_cast<std::uint64_t>(limits_.maxValue) + 1;
      // With a 32-bit limit an unsigned 2147483648 also passes here; ParseOpb refuses it later,
      // through CheckCoefficient or the right-hand side check.
      if (!DigitsValue(w.substr(p), most, magnitude) || (w[0] != '-' && magnitude > INT64_MAX))
        throw InputError(t.line, "the number " + Quoted(w) + " is beyond the " + Range(limits_) + " range");
      t.kind = Kind::kNumber;
      // The negation is done on the unsigned value, because a magnitude of 2^63 has no positive
      // std::int64_t to negate. For "-5", 0 - 5 wraps to 2^64 - 5, which becomes -5.
      t.number = w[0] == '-' ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
      return;
    }
    const bool negated = w[0] == '~';
    const std::string_view name = w.substr(negated ? 1 : 0);
    if (name.size() >= 2 && name[0] == 'x' && AllDigits(name.substr(1))) {
      std::uint64_t var = 0;
      // Bounding the variable by numVars_ also keeps the literal within int, which ParseOpb relies
      // on when it narrows it into a Term.
      if (!DigitsValue(name.substr(1), static_cast<std::uint64_t>(numVars_), var))
        throw InputError(t.line, "variable " + Quoted(name) + " is beyond the " + std::to_string(numVars_) +
                                     " variables of the header");
      // Zero has to go, because the sign of the literal carries the negation and 0 has none.
      if (var == 0) throw InputError(t.line, "variable " + Quoted(name) + ": variables are numbered from x1");
      t.kind = Kind::kLiteral;
      t.number = negated ? -static_cast<std::int64_t>(var) : static_cast<std::int64_t>(var);
      return;
    }
    // Words such as "3x1" or "+x1" land here, where a blank is missing; a lone "+" gets the
    // general message below.
    if (w.size() > 1 && (w[0] == '+' || w[0] == '-' || IsDigit(w[0])))
      throw InputError(t.line, "expected a coefficient and a literal separated by a blank, got " + Quoted(w));
    throw InputError(t.line, "expected a coefficient, a literal xN or ~xN, a relation or ';', got " + Quoted(w));
  }

  static bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
      if (!IsDigit(c)) return false;
    return true;
  }

  // The text and the limits are held by reference, so both must outlive the Lexer.
  const std::string& text_;
  const draxen_run::EngineLimits& limits_;
  std::size_t pos_ = 0;
  long line_ = 1;
  bool atLineStart_ = true;
  bool sawToken_ = false;
  bool sawHeader_ = false;
  int numVars_ = 0;
  long lastTokenLine_ = 1;
};

// The range is symmetric: with a 32-bit limit, -2147483648 reads as a number but is refused as a
// coefficient, although ParseOpb accepts it as a right-hand side.
void CheckCoefficient(const Token& t, const draxen_run::EngineLimits& limits) {
  if (t.number > limits.maxValue || t.number < -limits.maxValue)
    throw InputError(t.line, "the coefficient " + t.text + " is beyond the " + Range(limits) + " range (at most " +
                                 std::to_string(limits.maxValue) + " in size)");
}

}  // namespace

// Works with one token of lookahead in t: each turn of the loop starts on the first token of a
// statement and leaves t on the token after its ';'. The objective may stand anywhere among the
// constraints, but only once. The first malformed statement throws InputError, so no partial
// Problem is returned.
Problem ParseOpb(const std::string& text, const draxen_run::EngineLimits& limits) {
  Lexer lexer(text, limits);
  Problem problem;
  Token t = lexer.Next();
  if (!lexer.sawHeader()) throw InputError(1, "missing header \"* #variable= N #constraint= M\"");
  problem.numVars = lexer.numVars();
  while (t.kind != Kind::kEnd) {
    const long first = t.line;
    bool isObjective = false;
    bool maximise = false;
    if (t.kind == Kind::kObjective) {
      if (problem.objective.present)
        throw InputError(t.line,
                         "a second objective (the first is on line " + std::to_string(problem.objective.line) + ")");
      isObjective = true;
      maximise = t.text == "max:";
      t = lexer.Next();
    } else if (t.kind == Kind::kSemicolon) {
      throw InputError(t.line, "empty statement (a ';' with nothing before it)");
    }
    // Terms: a coefficient followed by exactly one literal.
    std::vector<Term> terms;
    // Each turn takes one coefficient and one literal, and t then holds what follows. "3 x1 -2 ~x2
    // >= 1 ;" gives the terms {3, 1} and {-2, -2} and stops on ">=". A repeated literal stays as
    // separate terms, which Sum adds one by one.
    while (t.kind == Kind::kNumber) {
      const Token coef = t;
      t = lexer.Next();
      if (t.kind != Kind::kLiteral)
        throw InputError(coef.line, "the coefficient " + coef.text + " is not followed by a literal");
      CheckCoefficient(coef, limits);
      const Token lit = t;
      t = lexer.Next();
      // Two literals in a row would be a product; this is caught here so that the message can show
      // the whole term.
      if (t.kind == Kind::kLiteral)
        throw InputError(t.line, "product term " + coef.text + " " + lit.text + " " + t.text +
                                     ": only linear constraints are accepted");
      terms.push_back(Term{coef.number, static_cast<int>(lit.number)});
    }
    if (t.kind == Kind::kLiteral) throw InputError(t.line, "the literal " + Quoted(t.text) + " has no coefficient");
    if (t.kind == Kind::kObjective)
      throw InputError(t.line, Quoted(t.text) + " inside a statement (missing ';' before it?)");
    // Here t can only be a relation, a ';' or the end of the text. "min: ;" is accepted as an
    // objective without terms, whose value is 0.
    if (isObjective) {
      if (t.kind == Kind::kRelation)
        throw InputError(t.line, "the objective has a relation " + Quoted(t.text) + " (missing ';' after it?)");
      if (t.kind != Kind::kSemicolon)
        throw InputError(lexer.lastTokenLine(), "the objective is not ended by ';' (the file ends)");
      problem.objective.present = true;
      problem.objective.maximise = maximise;
      problem.objective.terms = std::move(terms);
      problem.objective.line = first;
      t = lexer.Next();
      continue;
    }
    // A constraint may have no terms either: ">= 1 ;" is read, and its left side counts as 0.
    Constraint c;
    c.line = first;
    c.terms = std::move(terms);
    if (t.kind == Kind::kSemicolon) throw InputError(t.line, "the constraint has no relation (>=, <= or =)");
    if (t.kind == Kind::kEnd)
      throw InputError(lexer.lastTokenLine(), "the constraint is not ended by ';' (the file ends)");
    if (t.text == ">=")
      c.rel = Relation::kGE;
    else if (t.text == "<=")
      c.rel = Relation::kLE;
    else if (t.text == "=")
      c.rel = Relation::kEQ;
    else
      throw InputError(t.line, "unknown relation " + Quoted(t.text) + " (expected >=, <= or =)");
    // Kept because t moves on: if the text ends next, the error names the line of the relation and
    // not that of the end.
    const Token relation = t;
    t = lexer.Next();
    if (t.kind != Kind::kNumber)
      throw InputError(t.kind == Kind::kEnd ? relation.line : t.line,
                       "the relation " + relation.text + " is not followed by a right-hand side number");
    // The specified core takes a goal of -2^31, the least of its 32 bits; a
    // 64-bit value is at most 2^63-1 in size, as draxen-check (tools/check)
    // reads it too, so -2^63 is past the fast core's range.
    const std::int64_t least = limits.maxValue == INT64_MAX ? -INT64_MAX : -limits.maxValue - 1;
    if (t.number > limits.maxValue || t.number < least)
      throw InputError(t.line, "the right-hand side " + t.text + " is beyond the " + Range(limits) + " range");
    c.rhs = t.number;
    const Token rhs = t;
    t = lexer.Next();
    if (t.kind != Kind::kSemicolon) throw InputError(rhs.line, "missing ';' after the right-hand side " + rhs.text);
    problem.constraints.push_back(std::move(c));
    t = lexer.Next();
  }
  return problem;
}

namespace {

// values is indexed by variable number, with 1 for true and -1 for false. The literal -3 looks at
// values[3] and holds when that is -1. With any other entry, neither the variable nor its negation
// counts as true.
bool IsTrue(int lit, const Assignment& values) {
  const signed char v = values[static_cast<std::size_t>(lit > 0 ? lit : -lit)];
  return lit > 0 ? v == 1 : v == -1;
}

// Adds the coefficients of the true literals: for 3 x1 -2 ~x2 with x1 true and x2 false, 3 - 2 =
// 1.
std::int64_t Sum(const std::vector<Term>& terms, const Assignment& values) {
  std::int64_t sum = 0;
  for (const Term& t : terms)
    if (IsTrue(t.lit, values)) sum += t.coef;
  return sum;
}

}  // namespace

std::int64_t ObjectiveValue(const Problem& problem, const Assignment& values) {
  return Sum(problem.objective.terms, values);
}

// Checks the constraints in the order they are stored. 0 can stand for "none violated" because the
// Lexer counts lines from 1.
long FirstViolatedLine(const Problem& problem, const Assignment& values) {
  for (const Constraint& c : problem.constraints) {
    const std::int64_t sum = Sum(c.terms, values);
    const bool ok = c.rel == Relation::kGE ? sum >= c.rhs : c.rel == Relation::kLE ? sum <= c.rhs : sum == c.rhs;
    if (!ok) return c.line;
  }
  return 0;
}

// Writes all variables on a single line, such as "v x1 -x2". Whatever is not 1 is printed as
// negated, an entry that is neither 1 nor -1 included.
void PrintOpbValues(std::ostream& out, int numVars, const Assignment& values) {
  std::string line = "v";
  for (int v = 1; v <= numVars; ++v) {
    line += values[static_cast<std::size_t>(v)] == 1 ? " x" : " -x";
    line += std::to_string(v);
  }
  out << line << "\n";
}

}  // namespace draxen_opb
