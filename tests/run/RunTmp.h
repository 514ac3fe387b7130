// What the front end's tests share about the processes and private folders
// of the runs they start.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Oracle.h"
#include "support/TestSupport.h"

namespace draxen_run_test {

// "PID: command line" of each process whose command line holds text (a
// worker names its input, which lies in its run's private folder).
inline std::vector<std::string> ProcessesMentioning(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::string cmdline = draxen_test::ReadFileBytes(entry.path().string() + "/cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (cmdline.find(text) != std::string::npos) found.push_back(name + ": " + cmdline);
  }
  return found;
}

// The runs of a test put their private folders in a folder of its own (TMPDIR
// while this lives), so that a folder or a worker left behind can be found.
class OwnTmpdir {
 public:
  OwnTmpdir(const draxen_oracle::Scratch& dir, const std::string& name) : path_(dir.Path(name)) {
    std::filesystem::create_directory(path_);
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old, hadOld_ = true;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~OwnTmpdir() {
    if (hadOld_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  OwnTmpdir(const OwnTmpdir&) = delete;
  OwnTmpdir& operator=(const OwnTmpdir&) = delete;
  const std::string& Path() const { return path_; }
  bool Empty() const { return std::filesystem::is_empty(path_); }
  // The processes of runs started in it, as ProcessesMentioning gives them.
  std::vector<std::string> LeftRunning() const { return ProcessesMentioning(path_ + "/draxen-run-"); }

 private:
  std::string path_, old_;
  bool hadOld_ = false;
};

}  // namespace draxen_run_test
