// Shared pieces of the fuzz targets.  The library is built with fatal exits
// turned into FatalExitException, so one input that ends the run (a usage
// error, a malformed file, an UNS proved before the search) unwinds back here.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "driver/Globals.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"

namespace fuzz {

// The folder of the targets' files: /dev/shm, in memory, where it can be
// written, else /tmp.  Creating, writing and removing a file per input on a
// disk's file system costs more than many runs on tiny inputs.
inline const std::string& TempFolder() {
  static const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return folder;
}

// A file holding text, removed when the object goes.  The text is written
// through the descriptor that created the file, never by truncating it.
class TempFile {
 public:
  TempFile(const std::string& suffix, const std::string& text) {
    std::string pattern = TempFolder() + "/draxen-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    base_ = pattern;
    path_ = base_ + suffix;
    if (fd >= 0) {
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    }
    if (!suffix.empty()) std::rename(base_.c_str(), path_.c_str());
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string base_;
  std::string path_;
};

// Runs body; a fatal exit inside it is an expected outcome, not a finding.
template <typename Body>
void Guarded(Body body) {
  try {
    body();
  } catch (const FatalExitException&) {
  }
  ResetAllGlobals();
}

// Standard output of the whole process goes to a file of its own that has no
// name: Clear empties it before a run, Text reads what the run printed.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::string pattern = TempFolder() + "/draxen-fuzz-out-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    std::freopen(pattern.c_str(), "w+", stdout);
    std::remove(pattern.c_str());
  }
  void Clear() {
    std::fflush(stdout);
    if (ftruncate(fileno(stdout), 0) == 0) std::rewind(stdout);
  }
  std::string Text() {
    std::fflush(stdout);
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t n = pread(fileno(stdout), buffer, sizeof buffer, at);
      if (n <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
  }
};

// Silences standard output for the whole process (fuzzing prints nothing).
inline void QuietStdout() {
  static bool done = false;
  if (!done) {
    std::freopen("/dev/null", "w", stdout);
    done = true;
  }
}

// Silences the engine's messages on std::cerr for the whole process: its
// warnings, "Error:" lines and usage text, which a fuzzer meets on most
// inputs.  Only the stream is silenced: libFuzzer and the sanitizers write
// their reports to file descriptor 2 directly, so a finding still shows.
inline void QuietStderrStream() {
  static bool done = false;
  if (!done) {
    std::cerr.rdbuf(nullptr);  // every later write fails at once, unformatted
    done = true;
  }
}

}  // namespace fuzz
