// A run driven by a front end ("draxen --report-fd N", as draxen-run starts
// it).  The front end reads machine-readable record lines from descriptor N
// while the run goes on, "<kind> key=value ...", where a field named text
// comes last and runs to the line end:
//   progress ...                 the counters, about once a second of search
//   solution 1 -2 3 ...          every solution printed, each variable signed
//   result status=S [best=N]     the result (SAT, UNS or UNKNOWN when the
//                                search was stopped) and, under -I, the
//                                normalised best value; refuted=1 when the
//                                refutation came before the report
//   proof status=incomplete text=...  a proof write failed
//   usage text=ARG               the argument the options could not read
//   stats ...                    the exact counters at the end
// The human text on standard output stays as it is; these say the same.  A SIGTERM or SIGINT then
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
// Writes the first piece(s) of a long record to ReportFd, without a line end;
// WriteRecord writes its last piece.  No other record may come between.
void WriteRecordPiece(const std::string& piece);

// The SIGTERM and SIGINT handlers that set StopRequested (once each).
void InstallStopHandlers();

// Puts ReportFd, StopRequested and Heartbeat back to their start values.
void ResetControl();
