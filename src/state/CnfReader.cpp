#include "state/CnfReader.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "ground/Fatal.h"
#include "ground/LineReader.h"
#include "ground/Options.h"
#include "state/SolverState.h"

bool ClauseBefore(ClauseRef a, ClauseRef b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const int x = a[k], y = b[k];
    if (x == y) continue;
    const int vx = LitVar(x), vy = LitVar(y);
    if (vx != vy) return vx > vy;
    return x > 0;  // same variable: the positive literal goes first
  }
  return a.size() < b.size();
}

namespace {

// Sort key of a clause from its first two literals, larger key first in the
// clause order: literal code 2 * var + (positive ? 1 : 0), and for a missing
// second literal a code above every real one (a prefix goes first).  Most
// comparisons are settled by the keys without touching the clauses.
uint64_t ClauseKey(ClauseRef c) {
  auto code = [](int lit) { return static_cast<uint64_t>(LitVar(lit)) * 2 + (lit > 0 ? 1 : 0); };
  const uint64_t missing = (uint64_t{1} << 25) - 1;  // above 2 * kMaxVars + 1
  const uint64_t first = c.empty() ? missing : code(c[0]);
  const uint64_t second = c.size() < 2 ? missing : code(c[1]);
  return (first << 25) | second;
}

void SortAndDeduplicate() {
  std::vector<std::pair<uint64_t, uint32_t>> order(Clauses.size());
  for (std::size_t k = 0; k < Clauses.size(); ++k) order[k] = {ClauseKey(Clauses[k]), static_cast<uint32_t>(k)};
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return ClauseBefore(Clauses[a.second], Clauses[b.second]);
  });
  std::vector<uint32_t> kept;
  kept.reserve(order.size());
  for (const auto& entry : order) {
    if (!kept.empty() && Clauses[kept.back()] == Clauses[entry.second]) continue;
    kept.push_back(entry.second);
  }
  std::vector<std::pair<uint64_t, uint32_t>>().swap(order);
  Clauses.Permute(kept);
}

// Removes adjacent repeats from the clause just completed and orders its
// literals by variable.
void NormalizeLastClause() {
  int* begin = Clauses.LastBegin();
  int* end = std::unique(begin, Clauses.LastEnd());
  std::sort(begin, end, [](int a, int b) { return LitVar(a) < LitVar(b); });
  Clauses.ShrinkLast(static_cast<std::size_t>(end - begin));
}

bool IsPercentLine(std::string_view line) {
  std::size_t pos = 0;
  std::string_view token = NextToken(line, pos);
  return token == "%" && NextToken(line, pos).empty();
}

bool SkipComment(char first, std::size_t) { return first == 'c'; }
bool KeepLine(char, std::size_t) { return false; }

// A token for a message: at most 40 characters of it.
std::string Quoted(std::string_view token) { return "\"" + std::string(token.substr(0, 40)) + "\""; }

// The problem line "p cnf <variables> <clauses>" and nothing after it: sets
// NumVars and NumClauses and sizes the assignment tables (the search's
// tables are sized by the core that runs).  Text after the
// counts is refused, never dropped: it may be clauses (on the same line, or
// behind a carriage return that ends no line).
void ReadProblemLine(std::string_view line, const std::string& name, long lineNo) {
  std::size_t pos = 1;
  const std::string_view word = NextToken(line, pos);
  const std::string_view varsToken = NextToken(line, pos);
  const std::string_view clausesToken = NextToken(line, pos);
  long long vars = 0, clauses = 0;
  if (word.empty() || !ParseInteger(varsToken, LLONG_MIN, LLONG_MAX, vars) ||
      !ParseInteger(clausesToken, LLONG_MIN, LLONG_MAX, clauses))
    InputError(name, lineNo, "malformed \"p\" line, expected \"p cnf <variables> <clauses>\"");
  if (word != "cnf")
    InputError(name, lineNo, "the \"p\" line names the format " + Quoted(word) + ", expected \"p cnf\"");
  const std::string_view extra = NextToken(line, pos);
  if (!extra.empty()) {
    const bool carriageReturn = line.substr(0, pos).find('\r') != std::string_view::npos;
    InputError(name, lineNo,
               "text after the counts of the \"p\" line, from " + Quoted(extra) +
                   (carriageReturn ? " (a carriage return alone ends no line)" : "") +
                   "; the line is \"p cnf <variables> <clauses>\"");
  }
  if (vars < 0 || clauses < 0) InputError(name, lineNo, "negative count on the \"p\" line");
  if (vars > kMaxVars)
    InputError(name, lineNo,
               "variable count " + std::string(varsToken) + " exceeds the limit of " + std::to_string(kMaxVars));
  if (clauses > INT_MAX) InputError(name, lineNo, "clause count " + std::string(clausesToken) + " out of range");
  NumVars = static_cast<int>(vars);
  NumClauses = static_cast<int>(clauses);
  if (!SummarizedOutput) {
    std::cout << "vars num: " << NumVars << "\n";
    std::cout << "clauses num: " << NumClauses << " (could be false)\n";
  }
  Vars.SizeAssignment(NumVars + 1, VsidsZeroInit ? 0 : 1);
}

// A clause-ending token: one or more '0' characters.
bool IsZero(std::string_view token) { return !token.empty() && token.find_first_not_of('0') == std::string_view::npos; }

}  // namespace

int CnfReader::ReadCnf(InputSource& in, const std::string& name) {
  LineReader reader(in, name);
  std::string_view line;
  bool sawProblemLine = false;
  bool inClause = false;
  long clauseLine = 0;
  const long long literalBudget = INT_MAX - 16;  // literals + clauses must fit the pool index

  // Between clauses a line whose first non-blank character is 'c' is a
  // comment, passed over as it streams; inside a clause no line is.  Lines
  // come from their first non-blank character on.
  while (reader.Next(line, inClause ? KeepLine : SkipComment)) {
    const long lineNo = reader.LineNumber();
    if (inClause && line[0] == 'c') InputError(name, lineNo, "comment line inside a clause (no closing 0 before it)");
    if (!inClause) {
      if (line[0] == 'p') {
        if (sawProblemLine) InputError(name, lineNo, "second \"p\" line");
        ReadProblemLine(line, name, lineNo);
        sawProblemLine = true;
        continue;
      }
      // End marker of the uniform random archives; the "0" after it is
      // never read.
      if (IsPercentLine(line)) break;
    }

    std::size_t pos = 0;
    for (;;) {
      std::string_view token = NextToken(line, pos);
      if (token.empty()) break;
      if (token[0] == '0') {
        if (!IsZero(token))
          InputError(name, lineNo, "expected a literal or 0, found \"" + std::string(token.substr(0, 40)) + "\"");
        if (inClause) {
          NormalizeLastClause();
          inClause = false;
        } else {
          // A 0 that closes no literal is the empty clause.
          if (!sawProblemLine) InputError(name, lineNo, "clause before the \"p\" line");
          EmptyClauseRead = true;
        }
        continue;
      }
      if (!sawProblemLine) InputError(name, lineNo, "clause before the \"p\" line");
      long long value = 0;
      if (!ParseInteger(token, LLONG_MIN, LLONG_MAX, value))
        InputError(name, lineNo, "expected a literal, found \"" + std::string(token.substr(0, 40)) + "\"");
      if (value == 0 || value > NumVars || value < -static_cast<long long>(NumVars))
        InputError(name, lineNo,
                   "literal " + std::string(token.substr(0, 40)) + " outside the " + std::to_string(NumVars) +
                       " variables of the \"p\" line");
      if (!inClause) {
        Clauses.StartClause();
        inClause = true;
        clauseLine = lineNo;
      }
      if (static_cast<long long>(NumLiterals) + static_cast<long long>(Clauses.size()) >= literalBudget)
        InputError(name, lineNo, "too many literals for the literal pool");
      const int lit = static_cast<int>(value);
      Clauses.PushLiteral(lit);
      ++NumLiterals;
      Vars.VarInFormula[LitVar(lit)] = true;
    }
  }
  if (inClause) InputError(name, clauseLine, "the file ends inside a clause (no closing 0)");
  // An empty file has no line to name: the end of input is on line 1.
  if (!sawProblemLine) InputError(name, std::max(1L, reader.LineNumber()), "no \"p cnf\" line");

  if (!Clauses.empty()) SortAndDeduplicate();
  if (!SummarizedOutput) std::cout << "clauses num (after duplicate removal): " << Clauses.size() << std::endl;
  NumClauses = static_cast<int>(Clauses.size());
  return NumLiterals;
}
