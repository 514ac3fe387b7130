// The WCNF problem as the PB problem the engine runs, and what an
// assignment of it costs (wcnf/Wcnf.h).
#include <cstdlib>
#include <ostream>

#include "wcnf/Wcnf.h"

namespace draxen_run {

// Turns a parsed MaxSat into the PB problem whose optimum is its cost without constantCost, then
// prices, checks or prints assignments. Relaxation variables are numbered upwards from numVars +
// 1, so variables 1 to numVars keep their meaning in both forms. Cost and FirstFalsifiedHard share
// Satisfied as their one test of a clause.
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
  // Empty hard clauses give no constraint, so a caller must look at emptyHardLine itself, as
  // LoadFile does.
  for (const WeightedClause& h : m.hard)
    if (!h.lits.empty()) problem.constraints.push_back(clauseConstraint(h.lits, h.line));
  for (const WeightedClause& s : m.soft) {
    if (s.lits.size() == 1) {
      // A unit clause (4) of weight 7 gives the term 7·(-4), paid exactly when variable 4 is
      // false.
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
    // True is 1 and false is -1; a 0 or a variable past the vector satisfies neither sign.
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
  // Needs at least numVars + 1 entries in values, as entry 0 is skipped.
  for (int v = 1; v <= numVars; ++v) line += values[static_cast<std::size_t>(v)] == 1 ? '1' : '0';
  out << line << "\n";
}

}  // namespace draxen_run
