// Every line the front end writes on standard output ("c", "o", "s", "v")
// and the exit status come from here: comments and improved values as the
// run goes, then the answer, from one verdict value (run/Verdict.h). A write on standard
// output that fails (a closed pipe) is remembered, so that the run ends at
// once.
#pragma once

#include <cstdint>
#include <string>

#include "run/Judge.h"
#include "run/Verdict.h"

namespace draxen_run {

// "c <text>".
void SayComment(const std::string& text);
// "o <value>", flushed at once.
void SayImproved(std::int64_t value);
// A progress line "c progress ...", flushed at once.
void SayProgress(const std::string& text);
// A line on standard error for the user, "draxen-run: <text>".
void SayNote(const std::string& text);
// The answer: the comments, the "s" line and the values (judge prints
// them); for kError, only the lines on standard error. Returns the exit
// status.
int SayVerdict(const Verdict& verdict, const Judge* judge);
// "Error: <message>" on standard error; returns the exit status of an error.
int SayError(const std::string& message);
// A write on standard output has failed.
bool OutputBroken();

}  // namespace draxen_run
