// "draxen-opb solve": the OPB problem judged and printed in the PB
// competition's terms, run by the front ends' runner (run/Worker.h) on the
// converted pair, written to a private directory.
#include "run/OpbSolve.h"

#include <cstdint>

#include "run/Process.h"
#include "run/Worker.h"

namespace draxen_opb {

namespace {

class OpbJudge final : public draxen_run::Judge {
 public:
  OpbJudge(const Problem& problem, const Conversion& conv) : problem_(problem), conv_(conv) {}
  int NumVars() const override { return problem_.numVars; }
  bool Optimising() const override { return conv_.hasObjective; }
  bool Maximising() const override { return problem_.objective.maximise; }
  std::string Violation(const Assignment& values) const override {
    const long line = FirstViolatedLine(problem_, values);
    return line == 0 ? "" : "the constraint of line " + std::to_string(line);
  }
  std::int64_t Value(const Assignment& values) const override { return ObjectiveValue(problem_, values); }
  // A value past 64 bits is one that no solution has: the runner's
  // comparison with the best solution's value then fails, as it must.
  std::int64_t FromNormalised(std::int64_t trueSum) const override {
    return conv_.valueMap.ToOpb(trueSum).value_or(INT64_MIN);
  }
  std::string ValueName() const override { return "the OPB objective"; }
  void PrintValues(std::ostream& out, const Assignment& values) const override {
    PrintOpbValues(out, problem_.numVars, values);
  }

 private:
  const Problem& problem_;
  const Conversion& conv_;
};

}  // namespace

std::unique_ptr<draxen_run::Judge> MakeOpbJudge(const Problem& problem, const Conversion& conv) {
  return std::make_unique<OpbJudge>(problem, conv);
}

int SolveConverted(const Problem& problem, const Conversion& conv, const std::string& solverPath,
                   const std::vector<std::string>& solverOptions) {
  draxen_run::TempDir dir("draxen-opb-");
  const std::string cnfPath = dir.path() + "/instance.cnf";
  draxen_run::WriteText(cnfPath, conv.cnfText);
  draxen_run::WriteText(cnfPath + ".pb", conv.pbText);

  draxen_run::RunSettings settings;
  settings.solverPath = solverPath;
  draxen_run::Worker worker;
  worker.args = {"-f", cnfPath, "-a"};
  if (conv.hasObjective) worker.args.push_back("-I");
  worker.args.insert(worker.args.end(), solverOptions.begin(), solverOptions.end());
  worker.cnfPath = cnfPath;
  worker.errPath = dir.path() + "/solver.err";
  settings.workers.push_back(worker);
  return draxen_run::RunAndAnswer(*MakeOpbJudge(problem, conv), settings);
}

}  // namespace draxen_opb
