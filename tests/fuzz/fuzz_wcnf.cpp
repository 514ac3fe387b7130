// The front end's WCNF reader and its conversion to a PB problem on
// arbitrary bytes.  A text the reader or the converter refuses is an
// expected outcome.  Otherwise, on random assignments of the input's
// variables (each relaxation variable true just when its soft clause is
// falsified): the hard clauses hold just when the converted constraints
// hold, and the cost computed from the file is the engine's value of the
// converted objective (as the engine reads it) put through the value
// mapping, plus the empty soft clauses' weights, as the front end maps it.
// A mismatch aborts like a crash.
#include <cstdint>
#include <sstream>
#include <string>

#include "ValueMapping.h"
#include "opb/Opb.h"
#include "wcnf/Wcnf.h"

namespace {

bool Holds(const std::vector<int>& lits, const draxen_opb::Assignment& values) {
  for (int lit : lits)
    if (values[static_cast<std::size_t>(lit < 0 ? -lit : lit)] == (lit > 0 ? 1 : -1)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  const std::string text(reinterpret_cast<const char*>(data), size);
  draxen_run::MaxSat maxsat;
  draxen_opb::Problem problem;
  draxen_opb::Conversion conv;
  try {
    maxsat = draxen_run::ParseWcnf(text);
    problem = draxen_run::MaxSatProblem(maxsat);
    conv = draxen_opb::Convert(problem, draxen_opb::ConvertOptions(), "fuzz.wcnf");
  } catch (const draxen_opb::InputError&) {
    return 0;
  }
  if (problem.numVars > kMaxVars) return 0;
  fuzz::Draws draws(data, size);
  std::vector<PB_LITERAL> objective;
  if (conv.hasObjective) {
    draxen_opb::Problem objectiveOnly = problem;
    objectiveOnly.constraints.clear();
    objective = fuzz::EngineObjective(draxen_opb::Convert(objectiveOnly, draxen_opb::ConvertOptions(), "fuzz.wcnf"));
  }
  for (int round = 0; round < 4; ++round) {
    draxen_opb::Assignment values = draws.Values(problem.numVars);
    int relax = maxsat.numVars;
    for (const draxen_run::WeightedClause& soft : maxsat.soft)
      if (soft.lits.size() > 1) values[static_cast<std::size_t>(++relax)] = Holds(soft.lits, values) ? -1 : 1;
    if (relax != problem.numVars) fuzz::Finding("the relaxation variables are not the last ones");

    const bool hardHolds = draxen_run::FirstFalsifiedHard(maxsat, values) == 0;
    const bool convertedHolds = draxen_opb::FirstViolatedLine(problem, values) == 0 && maxsat.emptyHardLine == 0;
    if (hardHolds != convertedHolds)
      fuzz::Finding(std::string("the hard clauses ") + (hardHolds ? "hold" : "fail") +
                    " but the converted constraints " + (convertedHolds ? "hold" : "fail"));

    const std::uint64_t cost = draxen_run::Cost(maxsat, values);
    std::optional<std::int64_t> mapped;
    if (conv.hasObjective) {
      const std::optional<std::int64_t> sum = conv.valueMap.ToOpb(fuzz::EngineTrueSum(objective, values));
      if (sum) mapped = draxen_run::MulAdd(1, *sum, static_cast<std::int64_t>(maxsat.constantCost));
    } else {
      mapped = static_cast<std::int64_t>(maxsat.constantCost);
    }
    if (!mapped || *mapped < 0 || static_cast<std::uint64_t>(*mapped) != cost)
      fuzz::Finding("cost " + std::to_string(cost) + " but the engine's value maps to " +
                    (mapped ? std::to_string(*mapped) : std::string("nothing")));
    std::ostringstream printed;
    draxen_run::PrintMaxSatValues(printed, maxsat.numVars, values);
  }
  return 0;
}
