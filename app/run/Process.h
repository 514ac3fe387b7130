// The plumbing of the solver's processes: each is started through
// fork/execv, without a shell, with its standard output on a pipe, its
// records (--report-fd) on a second pipe and its standard error in a file.
// SIGINT, SIGTERM and SIGHUP are caught from the start of the program on and
// passed on to every process running (as SIGTERM); one that comes before any
// process exists is remembered, so that the run ends without starting them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace draxen_run {

// Installs the stop handlers (once; later calls do nothing). SIGPIPE is
// ignored: a closed standard output is seen as a write error, so that the
// workers are stopped and their files removed.
void CatchStopSignals();
// The stop signal received so far, 0 when none.
int StopSignal();

// The process of one worker: the solver running.
struct WorkerProcess {
  pid_t pid = -1;
  int out = -1;  // its standard output
  int rep = -1;  // its record pipe
  bool running = false;
  int waitStatus = 0;
};

// Starts solverPath with args, its standard error in errPath and its
// records on the pipe rep (its descriptor reportFd). index (the
// worker's, below kMaxWorkers) names it for the signal handlers. Throws std::runtime_error
// when it cannot be started.
void Start(WorkerProcess& process, int index, const std::string& solverPath, const std::vector<std::string>& args,
           const std::string& errPath, int reportFd);
// Closes its pipes and waits for its end.
void Reap(WorkerProcess& process, int index);
// SIGKILL, then Reap; nothing when it is not running.
void Kill(WorkerProcess& process, int index);
void CloseFd(int& fd);

// A pipe's bytes cut into lines.
class LineSplitter {
 public:
  template <class F>
  void Feed(const char* data, std::size_t n, F&& line) {
    // Only the new bytes are searched for a line end: a line of many
    // pieces (a solution of millions of variables) is scanned once.
    std::size_t from = pending_.size();
    pending_.append(data, n);
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending_.find('\n', from)) != std::string::npos; start = from = nl + 1)
      line(pending_.substr(start, nl - start));
    pending_.erase(0, start);
  }
  template <class F>
  void Finish(F&& line) {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
  }

 private:
  std::string pending_;
};

// A private directory (mkdtemp under $TMPDIR or /tmp) that goes, with
// everything in it, when this goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The draxen binary in the directory of this program's own executable.
// Throws std::runtime_error when it cannot be found or run.
std::string SolverBeside();

// Writes text to path; throws std::runtime_error when it cannot.
void WriteText(const std::string& path, const std::string& text);
// The whole file ("" when it cannot be read).
std::string ReadText(const std::string& path);

}  // namespace draxen_run
