// A run driven by a front end ("draxen --report-fd N", as draxen-run starts
// it).  The front end reads machine-readable record lines from descriptor N
// while the run goes on: "progress ..." about once a second of the search and
// "stats ..." with the exact counters at the end.  A SIGTERM or SIGINT then
// ends the search the way its time limit does, so that the report, the best
// solution so far and the counters still come out; a second one ends the
// process at once.  Without --report-fd nothing here is in force.
#pragma once

#include <csignal>
#include <string>

extern int ReportFd;                              // --report-fd; -1 = no front end
extern volatile std::sig_atomic_t StopRequested;  // set by the signal handler
extern void (*Heartbeat)();                       // called about once a second of search when set

// Writes line and a line end to ReportFd, whole; nothing when ReportFd is -1.
// A front end that has gone away is no reason to stop: errors are ignored.
void WriteRecord(const std::string& line);

// The SIGTERM and SIGINT handlers that set StopRequested (once each).
void InstallStopHandlers();

// Puts ReportFd, StopRequested and Heartbeat back to their start values.
void ResetControl();
