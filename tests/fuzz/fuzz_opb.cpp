// The front end's OPB reader and converter on arbitrary bytes: the first
// byte picks the conversion's options, the rest is the OPB text.  A text the
// reader or the converter refuses is an expected outcome.  Otherwise the
// value mapping of the conversion is checked on random assignments: the
// OPB objective computed from the file must be the engine's value of the
// converted objective (as the engine reads it) put through the mapping, and
// a conversion of the objective alone must map values the same way.  A
// mismatch aborts like a crash.
#include <cstdint>
#include <sstream>
#include <string>

#include "ValueMapping.h"
#include "opb/Opb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  if (size < 1) return 0;
  draxen_opb::ConvertOptions options;
  options.objectiveAsMax = (data[0] & 1) != 0;
  options.clausesAsPB = (data[0] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  draxen_opb::Problem problem;
  draxen_opb::Conversion conv;
  try {
    problem = draxen_opb::ParseOpb(text);
    conv = draxen_opb::Convert(problem, options, "fuzz.opb");
  } catch (const draxen_opb::InputError&) {
    return 0;
  }
  // Assignments of every declared variable are kept small.
  if (problem.numVars > kMaxVars) return 0;
  fuzz::Draws draws(data, size);
  std::ostringstream printed;
  draxen_opb::PrintOpbValues(printed, problem.numVars, draws.Values(problem.numVars));
  if (!conv.hasObjective) return 0;

  draxen_opb::Problem objectiveOnly = problem;
  objectiveOnly.constraints.clear();
  const draxen_opb::Conversion alone = draxen_opb::Convert(objectiveOnly, options, "fuzz.opb");
  if (alone.valueMap.scale != conv.valueMap.scale || alone.valueMap.offset != conv.valueMap.offset)
    fuzz::Finding("the value mapping depends on the constraints");
  const std::vector<PB_LITERAL> objective = fuzz::EngineObjective(alone);
  for (int round = 0; round < 4; ++round) {
    const draxen_opb::Assignment values = draws.Values(problem.numVars);
    const std::int64_t direct = draxen_opb::ObjectiveValue(problem, values);
    const std::optional<std::int64_t> mapped = conv.valueMap.ToOpb(fuzz::EngineTrueSum(objective, values));
    if (!mapped || *mapped != direct)
      fuzz::Finding("objective " + std::to_string(direct) + " but the engine's value maps to " +
                    (mapped ? std::to_string(*mapped) : std::string("nothing")));
    (void)draxen_opb::FirstViolatedLine(problem, values);
  }
  return 0;
}
