// The input formats of draxen-run: telling them apart by content, and the
// weighted partial MaxSAT format (WCNF) with its conversion into a PB
// problem with a minimised objective.
//
// WCNF comes in two forms:
//   classic   "p wcnf N M [TOP]", then "w l1 l2 ... 0" per clause; a weight
//             at or above TOP marks a hard clause (without TOP every clause
//             is soft);
//   current   (MaxSAT Evaluations) no "p" line; "h l1 ... 0" is a hard
//             clause, "w l1 ... 0" a soft one.
// "c" lines are comments in both. Weights are positive integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "opb/Opb.h"
#include "run/Runner.h"

namespace draxen_run {

enum class Format { kCnf, kOpb, kWcnf, kPair };

const char* FormatName(Format format);
// "cnf", "opb", "wcnf" or "pair"; false for any other name.
bool ParseFormatName(const std::string& name, Format& format);

// The format of an input text by its first lines that are not comments:
// "p cnf" is CNF, "p wcnf", an "h" line or a line of numbers before any
// "p" line is WCNF, a "*" line, "min:"/"max:" or a term "x<i>" is OPB.
// Empty when none of these is seen. (The pair is a CNF text with a ".pb"
// file beside it, which the caller looks for.)
std::optional<Format> DetectFormat(const std::string& text);

// ------------------------------------------------------------ WCNF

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
};

// The draxen solver's objective is a 32-bit sum: the soft weights (empty
// soft clauses aside) must add up to at most this.
constexpr std::uint64_t kMaxTotalWeight = 2147483647;

// Parses WCNF text. Throws draxen_opb::InputError (line, problem) for a
// malformed line, a weight of 0, a negative weight, a literal beyond the
// declared variables, or soft weights adding up past kMaxTotalWeight.
MaxSat ParseWcnf(const std::string& text);

// The PB problem the solver runs: every hard clause as a constraint "sum of
// its literals >= 1"; a soft clause C of weight w as the hard clause C or r,
// r a fresh relaxation variable after the input's ones, with w·r in a
// minimised objective; a unit soft clause (l) of weight w needs no fresh
// variable: w·(not l) goes into the objective.
draxen_opb::Problem MaxSatProblem(const MaxSat& maxsat);

// The cost of an assignment: the weights of its falsified soft clauses, the
// empty ones included.
std::uint64_t Cost(const MaxSat& maxsat, const Assignment& values);

// Line of the first hard clause the assignment falsifies, 0 when none.
long FirstFalsifiedHard(const MaxSat& maxsat, const Assignment& values);

// The "v" line of the MaxSAT Evaluations: "v " and one '0' or '1' per input
// variable.
void PrintMaxSatValues(std::ostream& out, int numVars, const Assignment& values);

// The "v" lines of a CNF model: "v 1 -2 3 ... 0", wrapped into lines of
// about 80 characters.
void PrintCnfValues(std::ostream& out, int numVars, const Assignment& values);

}  // namespace draxen_run
