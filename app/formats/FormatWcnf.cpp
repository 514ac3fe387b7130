// WCNF: read and converted by app/wcnf, judged by the MaxSAT cost and
// printed as "v 0110..."; its row of the table of formats.
#include <climits>
#include <cstdlib>
#include <ostream>

#include "formats/Formats.h"
#include "wcnf/Wcnf.h"

namespace draxen_run {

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
