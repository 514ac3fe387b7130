// The objective's goal in a PB file, moved so that only solutions strictly
// better than a given one meet it: how the workers of a portfolio pass the
// best value found on to each other.
#pragma once

#include <string>

#include "formats/Checker.h"
#include "run/Worker.h"

namespace draxen_run {

class GoalFile {
 public:
  // The PB file of a problem, as read (pb) from its text.
  GoalFile(const draxen_check::PBFile& pb, std::string text);
  // Reads the PB file of a problem with numVars variables.
  GoalFile(const std::string& pbPath, int numVars);
  // False when the objective's goal cannot be moved this way: no objective,
  // or one whose constraint type does not match its direction (a MIN
  // objective must be an SE constraint, a MAX one a GE constraint).
  bool usable() const { return usable_; }
  // Writes path: the file with the objective's goal set just past the value
  // of best, written once, right after the objective's type line. False
  // when the goal would leave the engine's range or the file cannot be written.
  bool Write(const Assignment& best, const std::string& path) const;

 private:
  std::string text_;  // the file
  draxen_check::PBBlock objective_;
  bool usable_ = false;
  bool lower_ = true;  // SE: a better value is lower
};

}  // namespace draxen_run
