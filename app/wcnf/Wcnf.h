// The weighted partial MaxSAT format (WCNF) and its conversion into a PB
// problem with a minimised objective.
//
// WCNF comes in two forms:
//   classic   "p wcnf N M [TOP]", then "w l1 l2 ... 0" per clause; a weight
//             at or above TOP marks a hard clause (without TOP every clause
//             is soft);
//   current   (MaxSAT Evaluations) no "p" line; "h l1 ... 0" is a hard
//             clause, "w l1 ... 0" a soft one.
// "c" lines are comments in both. Weights are positive integers.
//
// The reader is wcnf/WcnfReader.cpp, the conversion and the cost
// wcnf/WcnfConvert.cpp; the format's row of draxen-run's table, with the
// judge of the engine's answers, is formats/FormatWcnf.cpp.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/Conventions.h"
#include "common/Limits.h"
#include "opb/Opb.h"

namespace draxen_run {

struct WeightedClause {
  std::vector<int> lits;
  std::uint64_t weight = 0;  // 0 for a hard clause
  long line = 0;
};

struct MaxSat {
  int numVars = 0;  // "p wcnf" N, else the largest variable used
  bool classic = false;
  std::vector<WeightedClause> hard;
  std::vector<WeightedClause> soft;  // non-empty soft clauses
  std::uint64_t constantCost = 0;    // weights of the empty soft clauses
  long emptyHardLine = 0;            // line of the first empty hard clause, 0 = none
  // The line of the soft clause whose weight takes the total past the
  // specified core's limit (Limits.h, kEngineLimits), 0 when it stays within.
  long pastSpecifiedLine = 0;
};

// Parses WCNF text. Throws draxen_opb::InputError (line, problem) for a
// malformed line, a weight of 0, a negative weight, a literal beyond the
// declared variables, or soft weights (the empty soft clauses' included)
// adding up past the limit of the core that will run it (common/Limits.h).
MaxSat ParseWcnf(const std::string& text, const EngineLimits& limits = kEngineLimits);
// What the specified core's limit makes of the total: the message ParseWcnf
// gives under kEngineLimits at m.pastSpecifiedLine.
std::string SpecifiedWeightProblem();

// The PB problem the solver runs: every hard clause as a constraint "sum of
// its literals >= 1"; a soft clause C of weight w as the hard clause C or r,
// r a fresh relaxation variable after the input's ones, with w·r in a
// minimised objective; a unit soft clause (l) of weight w needs no fresh
// variable: w·(not l) goes into the objective.
draxen_opb::Problem MaxSatProblem(const MaxSat& maxsat);

// The cost of an assignment: the weights of its falsified soft clauses, the
// empty ones included (at most the total that ParseWcnf bounds).
std::uint64_t Cost(const MaxSat& maxsat, const Assignment& values);

// Line of the first hard clause the assignment falsifies, 0 when none.
long FirstFalsifiedHard(const MaxSat& maxsat, const Assignment& values);

// The "v" line of the MaxSAT Evaluations: "v " and one '0' or '1' per input
// variable.
void PrintMaxSatValues(std::ostream& out, int numVars, const Assignment& values);

}  // namespace draxen_run
