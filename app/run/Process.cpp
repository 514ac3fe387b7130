/*
 * Starts, signals and reaps worker processes, and offers helpers for temporary folders, text files
 * and finding the solver. Start forks a child wired to two pipes and an error file, then enters
 * its pid in a table slot; the signal handler walks that table, and Reap empties the slot again.
 * The handler and the normal code share only this table and the last signal number.
 */
#include "run/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "common/Conventions.h"

namespace draxen_run {

namespace {

// A slot holding 0 has no process, so the handler skips it.
volatile sig_atomic_t gWorkerPids[kMaxWorkers] = {};
volatile sig_atomic_t gSignal = 0;
bool gCaught = false;

void PassSignalOn(int sig) {
  gSignal = sig;
  for (int k = 0; k < kMaxWorkers; ++k)
    if (gWorkerPids[k] > 0) kill(static_cast<pid_t>(gWorkerPids[k]), SIGTERM);
}

}  // namespace

void CatchStopSignals() {
  if (gCaught) return;
  gCaught = true;
  struct sigaction action {};
  action.sa_handler = PassSignalOn;
  sigemptyset(&action.sa_mask);
  // Calls such as waitpid resume after a signal, but poll still fails with EINTR, so a loop
  // sleeping in it wakes at once.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return gSignal; }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  // The -1 makes a second call harmless.
  fd = -1;
}

void Start(WorkerProcess& process, int index, const std::string& solverPath, const std::vector<std::string>& args,
           const std::string& errPath, int reportFd) {
  int out[2];
  int rep[2];
  // Close-on-exec keeps these ends out of workers started later; an inherited write end would hold
  // back end of file here.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  if (pipe2(rep, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  auto closeAll = [&] {
    for (int fd : {out[0], out[1], rep[0], rep[1]}) close(fd);
  };
  const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errFd < 0) {
    closeAll();
    throw std::runtime_error("cannot create " + errPath + ": " + std::strerror(errno));
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(solverPath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::cout.flush();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    closeAll();
    close(errFd);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // The worker goes with the front end, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, no death signal would come; a changed parent
    // pid reveals that.
    if (getppid() != parent) _exit(127);
    // An ignored signal stays ignored across execv, so SIGPIPE must be put back to its default.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(out[1], 1);
    dup2(errFd, 2);
    // dup2 onto the same descriptor does nothing and would leave close-on-exec set, so the flag is
    // cleared by hand; a real duplicate starts without it.
    if (rep[1] == reportFd)
      fcntl(reportFd, F_SETFD, 0);
    else
      dup2(rep[1], reportFd);
    execv(solverPath.c_str(), argv.data());
    const std::string msg = "cannot run " + solverPath + ": " + std::strerror(errno) + "\n";
    ssize_t ignored = write(2, msg.data(), msg.size());
    (void)ignored;
    _exit(127);
  }
  gWorkerPids[index] = pid;
  if (gSignal != 0) kill(pid, SIGTERM);  // a signal that came while it was being started
  // While the parent held these write ends, its reads would never reach end of file.
  close(out[1]);
  close(rep[1]);
  close(errFd);
  process.pid = pid;
  process.out = out[0];
  process.rep = rep[0];
  process.running = true;
  process.waitStatus = 0;
}

void Reap(WorkerProcess& process, int index) {
  // The read ends go first: a worker blocked on a full pipe then fails its write instead of
  // keeping waitpid waiting.
  CloseFd(process.out);
  CloseFd(process.rep);
  while (waitpid(process.pid, &process.waitStatus, 0) < 0 && errno == EINTR) {
  }
  gWorkerPids[index] = 0;
  process.running = false;
}

void Kill(WorkerProcess& process, int index) {
  if (!process.running) return;
  kill(process.pid, SIGKILL);
  Reap(process, index);
}

TempDir::TempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  pattern += "/" + prefix + "XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory from " + pattern + ": " + std::strerror(errno));
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string SolverBeside() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) throw std::runtime_error(std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
  // readlink writes no terminator, so the length comes from n. For /opt/bin/draxen-run the path
  // becomes /opt/bin/draxen.
  std::string self(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  const std::string path = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/draxen";
  if (access(path.c_str(), X_OK) != 0)
    throw std::runtime_error("cannot find the solver: " + path + " is not an executable file");
  return path;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a late write failure shows in the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace draxen_run
