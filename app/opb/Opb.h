// draxen-opb: pseudo-Boolean problems in OPB form, their conversion to the
// solver's CNF + PB file pair, and the competition-style answer of a run.
//
// OPB form (one statement ends with ';' and may run over several lines):
//   * #variable= N #constraint= M        header, before the first statement
//   * any comment                        a line whose first non-blank is '*'
//   min: +3 x1 -2 ~x4 ;                  optional objective (or "max:")
//   +1 x1 -2 x2 >= -1 ;                  constraints with >=, <= or =
// A term is a signed or unsigned integer coefficient and one literal, xV or
// ~xV with V from 1 to N. Products of literals are not accepted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Conventions.h"
#include "common/Limits.h"

namespace draxen_opb {

// One term: coef · lit, lit = +v for xv and -v for ~xv.
struct Term {
  std::int64_t coef = 0;
  int lit = 0;
};

enum class Relation { kGE, kLE, kEQ };

struct Constraint {
  std::vector<Term> terms;
  Relation rel = Relation::kGE;
  std::int64_t rhs = 0;
  long line = 0;  // line of the statement's first token
};

struct Objective {
  bool present = false;
  bool maximise = false;  // "max:" instead of "min:"
  std::vector<Term> terms;
  long line = 0;
};

struct Problem {
  int numVars = 0;  // "#variable=" of the header
  Objective objective;
  std::vector<Constraint> constraints;
};

// Malformed or unsupported input; printed as "Error: <file>:<line>: <what>".
class InputError : public std::runtime_error {
 public:
  InputError(long line, const std::string& what) : std::runtime_error(what), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};

// Parses OPB text, its numbers within the limits (the specified core's by
// default: draxen-opb runs it). Throws InputError.
Problem ParseOpb(const std::string& text, const draxen_run::EngineLimits& limits = draxen_run::kEngineLimits);

// A complete assignment: values[v] is 1 (true) or -1 (false) for v = 1..N.
using Assignment = draxen_run::Assignment;

// Value of the objective under the assignment, in the OPB file's own terms.
std::int64_t ObjectiveValue(const Problem& problem, const Assignment& values);
// Line of the first constraint the assignment violates, or 0 when none.
long FirstViolatedLine(const Problem& problem, const Assignment& values);

// ------------------------------------------------------------ conversion

struct ConvertOptions {
  bool objectiveAsMax = false;  // "min: f" becomes a MAX block of -f
  bool clausesAsPB = false;     // clauses are written as PB blocks too
  // The limits of the core that reads the pair (the specified core's, or
  // the fast core's 64-bit ones).
  draxen_run::EngineLimits limits = draxen_run::kEngineLimits;
};

// OPB objective value = scale · trueSum + offset, trueSum being the solver's
// normalised objective value ("Optimal Soln  : " under -I).  Nothing when
// the value leaves 64 bits (a normalised value no solution has).
struct ValueMap {
  int scale = 1;
  std::int64_t offset = 0;
  std::optional<std::int64_t> ToOpb(std::int64_t trueSum) const { return draxen_run::MulAdd(scale, trueSum, offset); }
};

struct Conversion {
  std::string cnfText;  // the DIMACS CNF file
  std::string pbText;   // the ".pb" file
  int numClauses = 0;   // clauses in cnfText
  int numPBBlocks = 0;  // constraint blocks in pbText, objective excluded
  bool hasObjective = false;
  bool objectiveBlockIsMax = false;  // "# PBObj : MAX" (else MIN)
  ValueMap valueMap;
};

// Converts a problem; sourceName only goes into comment lines. Throws
// InputError when a constraint or the objective leaves the range of
// options.limits once normalised, or when the coefficients of one, as
// written, add up past 64 bits (its value under some assignment would not
// fit).
Conversion Convert(const Problem& problem, const ConvertOptions& options, const std::string& sourceName);
// The same checks alone: throws the InputError that Convert would throw.
void CheckLimits(const Problem& problem, const ConvertOptions& options);

// ------------------------------------------------------------ solving

// Exit statuses of "draxen-opb solve" (those of the front end).
constexpr int kExitUnknown = draxen_run::kExitUnknown;
constexpr int kExitError = draxen_run::kExitError;
constexpr int kExitSatisfiable = draxen_run::kExitSatisfiable;
constexpr int kExitUnsatisfiable = draxen_run::kExitUnsatisfiable;
constexpr int kExitOptimum = draxen_run::kExitOptimum;

// The "v" line of an assignment: "v x1 -x2 ...".
void PrintOpbValues(std::ostream& out, int numVars, const Assignment& values);

}  // namespace draxen_opb
