// What the runner knows of the input: how many variables the solver prints,
// how to judge an assignment and how to print it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "common/Conventions.h"

namespace draxen_run {

class Judge {
 public:
  virtual ~Judge() = default;
  // Variables of the pair the solver reads; its assignments list 1..NumVars.
  virtual int NumVars() const = 0;
  // An objective to optimise (the solver runs under -I).
  virtual bool Optimising() const = 0;
  // Larger values are better (an OPB "max:" objective).
  virtual bool Maximising() const { return false; }
  // A decision problem whose every solution is optimal (MaxSAT without a
  // soft clause): a solution is answered as "OPTIMUM FOUND" with its value.
  virtual bool SolutionIsOptimum() const { return false; }
  // "" when the assignment meets every hard constraint, else what it
  // violates ("the constraint of line 12").
  virtual std::string Violation(const Assignment& values) const = 0;
  // The objective's value (or cost) of an assignment in the input's terms.
  virtual std::int64_t Value(const Assignment& values) const = 0;
  // The solver's normalised best value (its "result" record) in the input's terms.
  virtual std::int64_t FromNormalised(std::int64_t trueSum) const = 0;
  // How the value is called in messages ("the OPB objective").
  virtual std::string ValueName() const = 0;
  // The "v" lines of an assignment, each ending with a line end.
  virtual void PrintValues(std::ostream& out, const Assignment& values) const = 0;
  // Makes a solution of the solver's problem no worse in the input's terms
  // before it is passed on (a MaxSAT relaxation variable whose clause holds
  // is set false). The solution stays a solution.
  virtual void Tidy(Assignment&) const {}
};

}  // namespace draxen_run
