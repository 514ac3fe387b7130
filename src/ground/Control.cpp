#include "ground/Control.h"

#include <unistd.h>

#include <cerrno>

int ReportFd = -1;
volatile std::sig_atomic_t StopRequested = 0;
void (*Heartbeat)() = nullptr;

void WriteRecord(const std::string& line) {
  if (ReportFd < 0) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(ReportFd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

namespace {
void RequestStop(int) { StopRequested = 1; }
}  // namespace

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;  // a second signal ends the process
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void ResetControl() {
  ReportFd = -1;
  StopRequested = 0;
  Heartbeat = nullptr;
}
