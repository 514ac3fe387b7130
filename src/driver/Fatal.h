// Every fatal exit of the program goes through FatalExit, so that a build for
// fuzzing (DRAXEN_FATAL_THROWS) can unwind instead of ending the process.
#pragma once

#include <string>

// Thrown instead of exiting when the library is built for fuzzing.
struct FatalExitException {
  int status;
};

// Exit statuses: 1 after every completed run and for every fatal error of a
// run (usage, malformed input, unsatisfiability proved before the search);
// 2 when an input file (CNF, ".pb" or ".pi") cannot be opened, so that a
// caller can tell a missing file from a run.
constexpr int kExitCannotOpen = 2;

// Flushes standard output and standard error and ends the process with status.
[[noreturn]] void FatalExit(int status);

// "Error: <file>:<line>: <problem>" on standard output, then status 1.
// line 0 leaves the line number out.
[[noreturn]] void InputError(const std::string& file, long line, const std::string& problem);

// A failed internal consistency check: names the source, the operation and the
// condition on standard error, then status 1.  Active in every build.
[[noreturn]] void CheckFailed(const char* source, const char* operation, const char* condition);

#define DRAXEN_CHECK(cond, source, operation) \
  do {                                        \
    if (!(cond)) CheckFailed(source, operation, #cond); \
  } while (0)
