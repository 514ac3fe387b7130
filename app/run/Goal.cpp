/*
 * Rewrites a PB file so that its goal is one better than the value of a given assignment. The
 * constructor parses the file and keeps its lines only for a MIN objective of type SE or a MAX one
 * of type GE; otherwise usable_ is not set and Write returns false.
 */
#include "run/Goal.h"

#include <algorithm>
#include <climits>
#include <fstream>

namespace draxen_run {

GoalFile::GoalFile(const std::string& pbPath, int numVars) {
  const draxen_check::PBFile pb = draxen_check::ReadPB(pbPath, numVars);
  if (pb.objective < 0) return;
  objective_ = pb.blocks[static_cast<std::size_t>(pb.objective)];
  if (pb.objectiveKind == "MIN" && objective_.type == "SE")
    lower_ = true;
  else if (pb.objectiveKind == "MAX" && objective_.type == "GE")
    lower_ = false;
  else
    return;
  const std::string text = draxen_check::ReadFileText(pbPath);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    // Each line keeps its newline, so Write can copy it back unchanged.
    lines_.push_back(text.substr(at, end - at));
    at = end;
  }
  usable_ = true;
}

bool GoalFile::Write(const Assignment& best, const std::string& path) const {
  if (!usable_) return false;
  // The value of the objective as written, terms with negative coefficients
  // included: the goal line is read before the terms, in the same terms.
  const long long value = draxen_check::TrueSum(objective_.terms, best);
  // A value of 12 gives the goal 11 when minimising and 13 when maximising.
  const long long goal = lower_ ? value - 1 : value + 1;
  if (goal < INT_MIN || goal > INT_MAX) return false;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const long number = static_cast<long>(k) + 1;
    const std::vector<long>& goals = objective_.goalLines;
    if (std::find(goals.begin(), goals.end(), number) != goals.end()) continue;
    out << lines_[k];
    if (number == objective_.typeLine) {
      // A type line that ends the file may lack a newline, and the goal needs its own line.
      if (lines_[k].empty() || lines_[k].back() != '\n') out << "\n";
      out << "# PBGoal : " << goal << "\n";
    }
  }
  out.close();
  // Closing first flushes the file, so a late write error still counts.
  return static_cast<bool>(out);
}

}  // namespace draxen_run
