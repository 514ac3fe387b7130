// The WCNF format: its reader, its conversion into the PB problem the engine
// runs, the judge of the engine's answers by the MaxSAT cost, and its row of
// the table of formats.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "formats/Formats.h"
#include "formats/Wcnf.h"

namespace draxen_run {

using draxen_opb::InputError;

namespace {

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
  std::uint64_t total = 0;

  // The clause being read: it may run over several lines.
  bool open = false;
  WeightedClause clause;
  bool hard = false;

  auto finish = [&]() {
    if (!hard) {
      // Every soft weight counts, the empty clauses' too: each cost is at
      // most the total, so no cost computed from here on can overflow.
      if (clause.weight > limits.maxTotalWeight - total)
        throw InputError(clause.line, limits.maxTotalWeight == kEngineLimits.maxTotalWeight
                                          ? SpecifiedWeightProblem()
                                          : "the soft clause weights add up to more than " +
                                                std::to_string(limits.maxTotalWeight) + ", beyond 64 bits");
      if (m.pastSpecifiedLine == 0 && clause.weight > kEngineLimits.maxTotalWeight - total)
        m.pastSpecifiedLine = clause.line;
      total += clause.weight;
      if (clause.lits.empty())
        m.constantCost += clause.weight;
      else
        m.soft.push_back(std::move(clause));
    } else {
      if (clause.lits.empty() && m.emptyHardLine == 0) m.emptyHardLine = clause.line;
      clause.weight = 0;
      m.hard.push_back(std::move(clause));
    }
    clause = WeightedClause();
    open = false;
  };

  ForEachLine(text, [&](std::string_view line, long number) {
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty()) return true;
    if (!open && tokens[0][0] == 'c') return true;
    std::size_t k = 0;
    if (!open && tokens[0] == "p") {
      if (sawP) throw InputError(number, "a second \"p\" line");
      if (!m.hard.empty() || !m.soft.empty() || m.constantCost != 0)
        throw InputError(number, "the \"p\" line comes after the first clause");
      if (tokens.size() < 4 || tokens.size() > 5 || tokens[1] != "wcnf" || !AllDigits(tokens[2]) ||
          !AllDigits(tokens[3]) || (tokens.size() == 5 && !AllDigits(tokens[4])))
        throw InputError(number, "expected \"p wcnf <variables> <clauses> [<top>]\"");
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
        hard = haveTop && w >= top;
        clause.weight = w;
        continue;
      }
      if (!IsInteger(t) || t[0] == '+')
        throw InputError(number, "expected a literal or 0, found \"" + std::string(t) + "\"");
      errno = 0;
      const long long lit = std::strtoll(std::string(t).c_str(), nullptr, 10);
      if (lit == 0) {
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
  if (open) throw InputError(clause.line, "the last clause has no closing 0");
  if (!sawP) m.numVars = maxVar;
  return m;
}

draxen_opb::Problem MaxSatProblem(const MaxSat& m) {
  draxen_opb::Problem problem;
  int next = m.numVars;
  auto clauseConstraint = [](const std::vector<int>& lits, long line) {
    draxen_opb::Constraint c;
    for (int lit : lits) c.terms.push_back(draxen_opb::Term{1, lit});
    c.rel = draxen_opb::Relation::kGE;
    c.rhs = 1;
    c.line = line;
    return c;
  };
  for (const WeightedClause& h : m.hard)
    if (!h.lits.empty()) problem.constraints.push_back(clauseConstraint(h.lits, h.line));
  for (const WeightedClause& s : m.soft) {
    if (s.lits.size() == 1) {
      problem.objective.terms.push_back(draxen_opb::Term{static_cast<std::int64_t>(s.weight), -s.lits[0]});
      continue;
    }
    const int relax = ++next;
    draxen_opb::Constraint c = clauseConstraint(s.lits, s.line);
    c.terms.push_back(draxen_opb::Term{1, relax});
    problem.constraints.push_back(std::move(c));
    problem.objective.terms.push_back(draxen_opb::Term{static_cast<std::int64_t>(s.weight), relax});
  }
  problem.numVars = next;
  problem.objective.present = !problem.objective.terms.empty();
  problem.objective.maximise = false;
  problem.objective.line = m.soft.empty() ? 0 : m.soft.front().line;
  return problem;
}

namespace {
bool Satisfied(const std::vector<int>& lits, const Assignment& values) {
  for (int lit : lits) {
    const std::size_t v = static_cast<std::size_t>(lit < 0 ? -lit : lit);
    if (v < values.size() && values[v] == (lit > 0 ? 1 : -1)) return true;
  }
  return false;
}
}  // namespace

std::uint64_t Cost(const MaxSat& m, const Assignment& values) {
  std::uint64_t cost = m.constantCost;
  for (const WeightedClause& s : m.soft)
    if (!Satisfied(s.lits, values)) cost += s.weight;
  return cost;
}

long FirstFalsifiedHard(const MaxSat& m, const Assignment& values) {
  for (const WeightedClause& h : m.hard)
    if (!Satisfied(h.lits, values)) return h.line;
  return 0;
}

void PrintMaxSatValues(std::ostream& out, int numVars, const Assignment& values) {
  std::string line = "v ";
  line.reserve(static_cast<std::size_t>(numVars) + 3);
  for (int v = 1; v <= numVars; ++v) line += values[static_cast<std::size_t>(v)] == 1 ? '1' : '0';
  out << line << "\n";
}

namespace {

class MaxSatJudge final : public Judge {
 public:
  MaxSatJudge(MaxSat maxsat, draxen_opb::Problem problem, draxen_opb::Conversion conv)
      : maxsat_(std::move(maxsat)), problem_(std::move(problem)), conv_(std::move(conv)) {}
  int NumVars() const override { return problem_.numVars; }
  bool Optimising() const override { return problem_.objective.present; }
  bool SolutionIsOptimum() const override { return !problem_.objective.present; }
  std::string Violation(const Assignment& values) const override {
    const long line = FirstFalsifiedHard(maxsat_, values);
    return line == 0 ? "" : "the hard clause of line " + std::to_string(line);
  }
  std::int64_t Value(const Assignment& values) const override {
    return static_cast<std::int64_t>(Cost(maxsat_, values));
  }
  std::int64_t FromNormalised(std::int64_t trueSum) const override {
    // The constant cost is within the engine's limit; a normalised value
    // past 64 bits is one that no solution has (see OpbJudge).
    const std::optional<std::int64_t> cost = conv_.valueMap.ToOpb(trueSum);
    return cost ? MulAdd(1, *cost, static_cast<std::int64_t>(maxsat_.constantCost)).value_or(INT64_MIN) : INT64_MIN;
  }
  std::string ValueName() const override { return "the MaxSAT cost"; }
  void PrintValues(std::ostream& out, const Assignment& values) const override {
    PrintMaxSatValues(out, maxsat_.numVars, values);
  }
  // A soft clause of more than one literal has its relaxation variable, in
  // the order of the soft clauses, after the input's variables: one whose
  // clause holds is set false, so that the solution's normalised value is
  // its cost and a goal set past it asks for better than that cost.
  void Tidy(Assignment& values) const override {
    int relax = maxsat_.numVars;
    for (const WeightedClause& soft : maxsat_.soft) {
      if (soft.lits.size() == 1) continue;
      ++relax;
      if (relax >= static_cast<int>(values.size())) return;
      for (int lit : soft.lits)
        if (values[static_cast<std::size_t>(std::abs(lit))] == (lit > 0 ? 1 : -1)) {
          values[static_cast<std::size_t>(relax)] = -1;
          break;
        }
    }
  }

 private:
  const MaxSat maxsat_;
  const draxen_opb::Problem problem_;
  const draxen_opb::Conversion conv_;  // its texts moved out to the engine's files
};

}  // namespace

LoadedInput LoadWcnf(InputFiles& files, const std::string& cnfPath) {
  LoadedInput loaded;
  // Read within the fast core's limits; past the specified core's, it
  // runs on the fast core only.
  MaxSat maxsat = ParseWcnf(files.input.text, kFastLimits);
  files.input.text = std::string();
  loaded.notes.push_back(std::to_string(maxsat.numVars) + " variables, " + std::to_string(maxsat.hard.size()) +
                         " hard clauses, " + std::to_string(maxsat.soft.size()) + " soft clauses" +
                         (maxsat.classic ? " (classic form)" : ""));
  if (maxsat.emptyHardLine != 0) {
    loaded.known = KnownAnswer::kUnsatisfiable;
    loaded.why = "the hard clause of line " + std::to_string(maxsat.emptyHardLine) + " is empty";
    return loaded;
  }
  if (maxsat.pastSpecifiedLine != 0) {
    loaded.pastSpecifiedLine = maxsat.pastSpecifiedLine;
    loaded.pastSpecified = SpecifiedWeightProblem();
  }
  draxen_opb::Problem problem = MaxSatProblem(maxsat);
  draxen_opb::ConvertOptions options;
  options.limits = kFastLimits;
  draxen_opb::Conversion conv = draxen_opb::Convert(problem, options, BaseName(files.file));
  loaded.kind = conv.hasObjective ? ProblemKind::kOpt : ProblemKind::kPB;
  WriteText(cnfPath, conv.cnfText);
  WriteText(cnfPath + ".pb", conv.pbText);
  conv.cnfText = std::string();
  loaded.pbText = std::move(conv.pbText);
  loaded.judge = std::make_unique<MaxSatJudge>(std::move(maxsat), std::move(problem), std::move(conv));
  return loaded;
}

}  // namespace draxen_run
