#include "formats/Goal.h"

#include <algorithm>
#include <fstream>

#include "common/Limits.h"

namespace draxen_run {

GoalFile::GoalFile(const draxen_check::PBFile& pb, std::string text) : text_(std::move(text)) {
  if (pb.objective < 0) return;
  objective_ = pb.blocks[static_cast<std::size_t>(pb.objective)];
  if (pb.objectiveKind == "MIN" && objective_.type == "SE")
    lower_ = true;
  else if (pb.objectiveKind == "MAX" && objective_.type == "GE")
    lower_ = false;
  else
    return;
  usable_ = true;
}

GoalFile::GoalFile(const std::string& pbPath, int numVars)
    : GoalFile(draxen_check::ReadPB(pbPath, numVars), draxen_check::ReadFileText(pbPath)) {}

bool GoalFile::Write(const Assignment& best, const std::string& path) const {
  if (!usable_) return false;
  // The value of the objective as written, terms with negative coefficients
  // included: the goal line is read before the terms, in the same terms.
  const long long value = draxen_check::TrueSum(objective_.terms, best);
  const long long goal = lower_ ? value - 1 : value + 1;
  if (goal < -kEngineLimits.maxValue - 1 || goal > kEngineLimits.maxValue) return false;
  std::ofstream out(path, std::ios::binary);
  const std::vector<long>& goals = objective_.goalLines;
  long number = 0;
  for (std::size_t at = 0; at < text_.size();) {
    const std::size_t nl = text_.find('\n', at);
    const std::size_t end = nl == std::string::npos ? text_.size() : nl + 1;
    ++number;
    if (std::find(goals.begin(), goals.end(), number) == goals.end()) {
      out.write(text_.data() + at, static_cast<std::streamsize>(end - at));
      if (number == objective_.typeLine) {
        if (nl == std::string::npos) out << "\n";
        out << "# PBGoal : " << goal << "\n";
      }
    }
    at = end;
  }
  out.close();
  return static_cast<bool>(out);
}

}  // namespace draxen_run
