// OPB: read by draxen-opb's reader, converted into the pair the engine reads,
// judged in the OPB file's own terms and printed as "v x1 -x2 ..."
// (opb/Opb.h).
#include "formats/Formats.h"
#include "opb/Opb.h"
#include "run/OpbSolve.h"

namespace draxen_run {

namespace {

// The judge of opb/Opb.h, with the problem it judges.
class OwningOpbJudge final : public Judge {
 public:
  OwningOpbJudge(draxen_opb::Problem problem, draxen_opb::Conversion conv)
      : problem_(std::move(problem)), conv_(std::move(conv)), judge_(draxen_opb::MakeOpbJudge(problem_, conv_)) {}
  int NumVars() const override { return judge_->NumVars(); }
  bool Optimising() const override { return judge_->Optimising(); }
  bool Maximising() const override { return judge_->Maximising(); }
  std::string Violation(const Assignment& values) const override { return judge_->Violation(values); }
  std::int64_t Value(const Assignment& values) const override { return judge_->Value(values); }
  std::int64_t FromNormalised(std::int64_t trueSum) const override { return judge_->FromNormalised(trueSum); }
  std::string ValueName() const override { return judge_->ValueName(); }
  void PrintValues(std::ostream& out, const Assignment& values) const override { judge_->PrintValues(out, values); }

 private:
  const draxen_opb::Problem problem_;
  const draxen_opb::Conversion conv_;  // its texts moved out to the engine's files
  const std::unique_ptr<Judge> judge_;
};

}  // namespace

LoadedInput LoadOpb(InputFiles& files, const std::string& cnfPath) {
  LoadedInput loaded;
  // Read and converted within the fast core's 64-bit limits; whether the
  // specified core could run it is told by its own, narrower ones.
  draxen_opb::Problem problem = draxen_opb::ParseOpb(files.input.text, kFastLimits);
  files.input.text = std::string();
  draxen_opb::ConvertOptions options;
  options.limits = kFastLimits;
  draxen_opb::Conversion conv = draxen_opb::Convert(problem, options, BaseName(files.file));
  try {
    draxen_opb::CheckLimits(problem, draxen_opb::ConvertOptions());
  } catch (const draxen_opb::InputError& e) {
    loaded.pastSpecifiedLine = e.line();
    loaded.pastSpecified = e.what();
  }
  loaded.notes.push_back(std::to_string(problem.numVars) + " variables, " + std::to_string(problem.constraints.size()) +
                         " constraints" + (problem.objective.present ? ", an objective" : ""));
  loaded.kind = conv.hasObjective ? ProblemKind::kOpt : ProblemKind::kPB;
  WriteText(cnfPath, conv.cnfText);
  WriteText(cnfPath + ".pb", conv.pbText);
  conv.cnfText = std::string();
  loaded.pbText = std::move(conv.pbText);
  loaded.judge = std::make_unique<OwningOpbJudge>(std::move(problem), std::move(conv));
  return loaded;
}

}  // namespace draxen_run
