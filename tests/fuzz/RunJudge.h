// Judges the answer of a whole run on a tiny problem, independently of the
// solver: the problem comes from draxen-check's own readers (the files as
// written), the answer from the printed output, and every claim is checked
// against the problem by trying all assignments.
//
//   - every printed assignment satisfies every clause and, unless -c, every
//     PB constraint as written;
//   - an UNS answer (also one proved before the search) has no model;
//   - under -I, the value reported is the normalised objective of one of the
//     printed assignments, and a completed run reports the best value over
//     the models, or "No optimal solution" when there is none.
//
// Under -I the goal of the objective moves, so the objective block is not
// held against printed assignments when it is an equality, and the optimum is
// judged only for the documented forms: "SE" with "MIN", "GE" with "MAX".
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "check/CheckReaders.h"

namespace fuzz {

// The problem of a run: the clauses and, unless -c, the PB blocks.
struct Problem {
  draxen_check::Cnf cnf;
  draxen_check::PBFile pb;
  bool usePB = true;
  bool optimizing = false;  // -I with PB constraints
};

// What a run printed.
struct RunOutput {
  std::vector<draxen_check::Values> assignments;  // every printed assignment, in order
  std::string verdict;                            // SAT, UNS, RES; empty without a report
  bool earlyUns = false;                          // an UNS proved before the report
  bool optimumLine = false;
  long long optimum = 0;
  bool noOptimal = false;
  bool incomplete = false;  // "*Search Not Complete - time out*"
  std::string problem;      // the output could not be read
};

inline bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Reads the output of a run on n variables.  completed: the run reached its
// report (no fatal exit).
inline RunOutput ReadRunOutput(const std::string& out, int n, bool completed) {
  static const char kHeader[] = "Variable Assignments Satisfying CNF Formula: ";
  RunOutput r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    r.earlyUns = r.earlyUns || (!completed && draxen_check::IsRefutation(line));
    if (Has(line, kHeader)) {  // progress marks may come before it on the line
      std::string values;
      std::getline(in, values);
      draxen_check::Values value(static_cast<std::size_t>(n) + 1, 0);
      std::istringstream tokens(values);
      long long lit = 0;
      int count = 0;
      while (tokens >> lit) {
        const long long var = lit < 0 ? -lit : lit;
        if (var == 0 || var > n || value[var] != 0) {
          r.problem = "bad assignment line: " + values;
          return r;
        }
        value[var] = lit > 0 ? 1 : -1;
        ++count;
      }
      if (count != n) r.problem = "assignment line without every variable: " + values;
      r.assignments.push_back(value);
      continue;
    }
    if (line.rfind("Result is     : ", 0) == 0) r.verdict = line.substr(16, 3);
    if (line.rfind("E ", 0) == 0) {
      std::istringstream fields(line);
      std::string e, file;
      fields >> e >> file >> r.verdict;
    }
    if (const std::size_t at = line.find("Optimal Soln  : "); at != std::string::npos) {
      r.optimumLine = true;
      r.optimum = std::atoll(line.c_str() + at + 16);
      r.incomplete = Has(line, "*Search Not Complete - time out*");
    }
    if (Has(line, "No optimal solution")) {
      r.noOptimal = true;
      r.incomplete = Has(line, "*Search Not Complete - time out*");
    }
  }
  return r;
}

// Every assignment of the problem's variables, as a bit set: bit v-1 is x_v.
class Exhaustive {
 public:
  explicit Exhaustive(const Problem& p) : p_(p) {}

  // Calls visit(value) for every model of the clauses and of the blocks
  // (the objective with its goal as written).
  template <typename Visit>
  void ForEachModel(Visit visit) const {
    const int n = p_.cnf.numVars;
    draxen_check::Values value(static_cast<std::size_t>(n) + 1, 0);
    for (std::uint32_t bits = 0; bits < (std::uint32_t{1} << n); ++bits) {
      for (int v = 1; v <= n; ++v) value[v] = (bits >> (v - 1)) & 1U ? 1 : -1;
      if (Satisfies(value, -1)) visit(value);
    }
  }

  // Whether value satisfies the clauses and the blocks except block `skip`.
  bool Satisfies(const draxen_check::Values& value, int skip) const {
    for (const draxen_check::Clause& c : p_.cnf.clauses)
      if (!draxen_check::ClauseSatisfied(c, value)) return false;
    if (!p_.usePB) return true;
    for (std::size_t k = 0; k < p_.pb.blocks.size(); ++k)
      if (static_cast<int>(k) != skip &&
          !draxen_check::BlockHolds(p_.pb.blocks[k], draxen_check::TrueSum(p_.pb.blocks[k].terms, value)))
        return false;
    return true;
  }

 private:
  const Problem& p_;
};

// What is wrong with the answer, or "" when nothing is.
inline std::string Judge(const Problem& p, const RunOutput& r) {
  if (!r.problem.empty()) return r.problem;
  const Exhaustive all(p);
  const int objective = p.optimizing ? p.pb.objective : -1;
  const draxen_check::PBBlock* goal = objective >= 0 ? &p.pb.blocks[objective] : nullptr;
  const int skip = goal != nullptr && goal->type == "E" ? objective : -1;
  for (std::size_t k = 0; k < r.assignments.size(); ++k)
    if (!all.Satisfies(r.assignments[k], skip))
      return "printed assignment " + std::to_string(k + 1) + " is not a model";
  auto anyModel = [&] {
    bool found = false;
    all.ForEachModel([&](const draxen_check::Values&) { found = true; });
    return found;
  };

  if (!p.optimizing || r.earlyUns) {
    if (r.verdict == "SAT" && r.assignments.empty()) return "SAT without an assignment";
    // An UNS proved after solutions were printed (under -I) concerns a moved goal.
    const bool uns = r.verdict == "UNS" || (r.earlyUns && r.assignments.empty());
    if (uns && anyModel()) return "UNS, but the problem has a model";
    return "";
  }
  if (r.verdict.empty() || goal == nullptr) return "";
  const bool minimise = goal->type == "SE" && p.pb.objectiveKind == "MIN";
  const bool maximise = goal->type == "GE" && p.pb.objectiveKind == "MAX";
  if (!minimise && !maximise) return "";
  bool witnessed = false;
  for (const draxen_check::Values& value : r.assignments)
    witnessed = witnessed || draxen_check::NormalisedValue(*goal, value) == r.optimum;
  const std::vector<draxen_check::Term> terms = draxen_check::NormalisedTerms(*goal);
  long long best = 0;
  bool found = false;
  all.ForEachModel([&](const draxen_check::Values& value) {
    const long long v = draxen_check::TrueSum(terms, value);
    if (!found || (minimise ? v < best : v > best)) best = v;
    found = true;
  });
  // A value that a printed model has cannot beat the optimum, and needs models.
  if (r.optimumLine && !witnessed)
    return "optimum " + std::to_string(r.optimum) + " is the value of no printed assignment";
  if (r.incomplete || !found) return "";
  if (!r.optimumLine) return "no optimum reported, the optimum is " + std::to_string(best);
  if (r.optimum != best) return "optimum " + std::to_string(r.optimum) + ", expected " + std::to_string(best);
  return "";
}

// The files of a problem in plain form: one clause a line; every PB block
// with its type, the objective line, its goal, then its terms as written (so
// the solver's own normalisation is exercised), the goal before the terms.
inline std::string CnfText(const draxen_check::Cnf& cnf) {
  std::string text = "p cnf " + std::to_string(cnf.numVars) + " " + std::to_string(cnf.clauses.size()) + "\n";
  for (const draxen_check::Clause& c : cnf.clauses) {
    for (int lit : c.lits) text += std::to_string(lit) + " ";
    text += "0\n";
  }
  return text;
}

inline std::string PBText(const draxen_check::PBFile& pb) {
  std::string text;
  for (std::size_t k = 0; k < pb.blocks.size(); ++k) {
    const draxen_check::PBBlock& b = pb.blocks[k];
    text += "# PBType : " + b.type + "\n";
    if (static_cast<int>(k) == pb.objective) text += "# PBObj : " + pb.objectiveKind + "\n";
    text += "# PBGoal : " + std::to_string(b.goal) + "\n";
    text += "# NumCoef : " + std::to_string(b.terms.size()) + "\n";
    for (const draxen_check::Term& t : b.terms)
      text += "v" + std::to_string(t.lit) + " c" + std::to_string(t.coef) + "\n";
  }
  return text;
}

}  // namespace fuzz
