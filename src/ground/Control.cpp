/*
 * Passes record lines to a front end and turns a stop signal into a flag. The handlers act only
 * after InstallStopHandlers, and the writers do nothing while ReportFd is negative.
 */
#include "ground/Control.h"

#include <unistd.h>

#include <cerrno>

int ReportFd = -1;
volatile std::sig_atomic_t StopRequested = 0;
void (*Heartbeat)() = nullptr;

void WriteRecordPiece(const std::string& piece) {
  if (ReportFd < 0) return;
  std::size_t done = 0;
  while (done < piece.size()) {
    const ssize_t n = write(ReportFd, piece.data() + done, piece.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A write may take only part: of 10 bytes, 4 taken leave 6 for the next round.
    done += static_cast<std::size_t>(n);
  }
}

void WriteRecord(const std::string& line) {
  if (ReportFd < 0) return;
  WriteRecordPiece(line + "\n");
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

// Signal handlers already installed stay in place.
void ResetControl() {
  ReportFd = -1;
  StopRequested = 0;
  Heartbeat = nullptr;
}
