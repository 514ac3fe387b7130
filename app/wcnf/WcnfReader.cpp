// The WCNF reader: both forms (classic with a "p wcnf" line, and the MaxSAT
// Evaluations' with "h" hard clauses), weights bounded by the limits of the
// core that will run it (wcnf/Wcnf.h).
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "wcnf/Wcnf.h"

namespace draxen_run {

using draxen_opb::InputError;

namespace {

// Cuts WCNF text into lines and blank-separated tokens and runs them through a small state machine
// in ParseWcnf. Its flag open says whether the next token starts a clause (a weight or "h") or
// continues one (a literal or the closing 0), and it carries over line ends. finish() closes a
// clause, files it as hard or soft and keeps the running total of soft weights within the limits.
// The first problem met leaves as an InputError with its line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Calls line(text, number) for every line of text; stops when it returns false.
template <class F>
void ForEachLine(const std::string& text, F&& line) {
  std::size_t start = 0;
  long number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    if (!line(std::string_view(text).substr(start, end - start), number)) return;
    start = end + 1;
  }
}

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && IsBlank(line[k])) ++k;
    const std::size_t start = k;
    while (k < line.size() && !IsBlank(line[k])) ++k;
    // Trailing blanks bring k to the end with nothing read, which is no token.
    if (k > start) tokens.push_back(line.substr(start, k - start));
  }
  return tokens;
}

bool AllDigits(std::string_view token) {
  if (token.empty()) return false;
  for (char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal integer with an optional sign.
bool IsInteger(std::string_view token) {
  // One sign at most is dropped, so "--3" fails, and a lone "-" leaves an empty token that
  // AllDigits refuses.
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
  return AllDigits(token);
}

}  // namespace

std::string SpecifiedWeightProblem() {
  return "the soft clause weights add up to more than " + std::to_string(kEngineLimits.maxTotalWeight) +
         ", beyond the solver's 32-bit objective";
}

MaxSat ParseWcnf(const std::string& text, const EngineLimits& limits) {
  MaxSat m;
  bool sawP = false;
  bool haveTop = false;
  std::uint64_t top = 0;
  long declaredClauses = 0;
  int maxVar = 0;
  // Never exceeds limits.maxTotalWeight, so the subtraction in finish() cannot wrap.
  std::uint64_t total = 0;

  // The clause being read: it may run over several lines.
  bool open = false;
  WeightedClause clause;
  bool hard = false;

  // Compares the weight with the room left instead of adding first: with a limit of 10 and a total
  // of 7, a weight of 4 is refused because 4 > 3, and no sum is formed that could wrap.
  auto finish = [&]() {
    if (!hard) {
      // Every soft weight counts, the empty clauses' too: each cost is at
      // most the total, so no cost computed from here on can overflow.
      if (clause.weight > limits.maxTotalWeight - total)
        throw InputError(clause.line, limits.maxTotalWeight == kEngineLimits.maxTotalWeight
                                          ? SpecifiedWeightProblem()
                                          : "the soft clause weights add up to more than " +
                                                std::to_string(limits.maxTotalWeight) + ", beyond 64 bits");
      // As long as pastSpecifiedLine is 0 the total is within kEngineLimits, so testing it first
      // keeps this subtraction from wrapping once a larger limit lets the total go past.
      if (m.pastSpecifiedLine == 0 && clause.weight > kEngineLimits.maxTotalWeight - total)
        m.pastSpecifiedLine = clause.line;
      total += clause.weight;
      if (clause.lits.empty())
        m.constantCost += clause.weight;
      else
        m.soft.push_back(std::move(clause));
    } else {
      if (clause.lits.empty() && m.emptyHardLine == 0) m.emptyHardLine = clause.line;
      // A classic hard clause still carries its weight from the file here; hard clauses are stored
      // with 0.
      clause.weight = 0;
      m.hard.push_back(std::move(clause));
    }
    clause = WeightedClause();
    open = false;
  };

  ForEachLine(text, [&](std::string_view line, long number) {
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty()) return true;
    // Inside an open clause a "c" is no comment: it reaches the literal check and is refused.
    if (!open && tokens[0][0] == 'c') return true;
    std::size_t k = 0;
    if (!open && tokens[0] == "p") {
      if (sawP) throw InputError(number, "a second \"p\" line");
      // Empty soft clauses leave no entry in m.soft, so constantCost is what shows that one was
      // read.
      if (!m.hard.empty() || !m.soft.empty() || m.constantCost != 0)
        throw InputError(number, "the \"p\" line comes after the first clause");
      if (tokens.size() < 4 || tokens.size() > 5 || tokens[1] != "wcnf" || !AllDigits(tokens[2]) ||
          !AllDigits(tokens[3]) || (tokens.size() == 5 && !AllDigits(tokens[4])))
        throw InputError(number, "expected \"p wcnf <variables> <clauses> [<top>]\"");
      // strtoull reports overflow through errno and does not clear it on success, so it is reset
      // before each conversion that checks it.
      errno = 0;
      const unsigned long long vars = std::strtoull(std::string(tokens[2]).c_str(), nullptr, 10);
      if (vars > static_cast<unsigned long long>(INT_MAX / 2) || errno == ERANGE)
        throw InputError(number, "too many variables");
      m.numVars = static_cast<int>(vars);
      declaredClauses = std::strtol(std::string(tokens[3]).c_str(), nullptr, 10);
      (void)declaredClauses;  // like the CNF reader, a wrong count is accepted
      if (tokens.size() == 5) {
        errno = 0;
        top = std::strtoull(std::string(tokens[4]).c_str(), nullptr, 10);
        if (errno == ERANGE) throw InputError(number, "the top weight is beyond 64 bits");
        if (top == 0) throw InputError(number, "the top weight must be positive");
        haveTop = true;
      }
      sawP = true;
      m.classic = true;
      return true;
    }
    for (; k < tokens.size(); ++k) {
      const std::string_view t = tokens[k];
      if (!open) {
        clause = WeightedClause();
        clause.line = number;
        open = true;
        if (t == "h") {
          if (sawP) throw InputError(number, "an \"h\" hard clause in a file with a \"p wcnf\" line");
          hard = true;
          continue;
        }
        if (t[0] == '-' && AllDigits(t.substr(1)))
          throw InputError(number, "the weight " + std::string(t) + " is negative; weights are positive integers");
        if (!AllDigits(t)) throw InputError(number, "expected a weight or \"h\", found \"" + std::string(t) + "\"");
        errno = 0;
        const std::uint64_t w = std::strtoull(std::string(t).c_str(), nullptr, 10);
        if (errno == ERANGE) throw InputError(number, "the weight " + std::string(t) + " is beyond 64 bits");
        if (w == 0) throw InputError(number, "the weight 0; weights are positive integers");
        // With a top of 10, weights 10 and 12 are hard and 9 is soft; without a top haveTop keeps
        // every weighted clause soft.
        hard = haveTop && w >= top;
        clause.weight = w;
        continue;
      }
      // IsInteger admits a plus sign, but a literal such as "+3" is refused.
      if (!IsInteger(t) || t[0] == '+')
        throw InputError(number, "expected a literal or 0, found \"" + std::string(t) + "\"");
      errno = 0;
      const long long lit = std::strtoll(std::string(t).c_str(), nullptr, 10);
      if (lit == 0) {
        // "00" closes a clause like "0", while "-0" also reads as zero and is refused for its
        // sign.
        if (t.find_first_not_of('0') != std::string_view::npos)
          throw InputError(number, "expected a literal or 0, found \"" + std::string(t) + "\"");
        finish();
        continue;
      }
      // A literal past 64 bits reads as LLONG_MIN or LLONG_MAX: refused
      // before its magnitude is taken.
      if (errno == ERANGE || lit > INT_MAX / 2 || lit < -(INT_MAX / 2))
        throw InputError(number, "the literal " + std::string(t) + " is too large");
      const long long var = lit < 0 ? -lit : lit;
      if (sawP && var > m.numVars)
        throw InputError(number, "the literal " + std::string(t) + " names a variable beyond the " +
                                     std::to_string(m.numVars) + " of the \"p\" line");
      if (var > maxVar) maxVar = static_cast<int>(var);
      clause.lits.push_back(static_cast<int>(lit));
    }
    return true;
  });
  // The line given is the one where the clause began, not the end of the text.
  if (open) throw InputError(clause.line, "the last clause has no closing 0");
  // A "p" line's N stands even when fewer variables are used.
  if (!sawP) m.numVars = maxVar;
  return m;
}

}  // namespace draxen_run
