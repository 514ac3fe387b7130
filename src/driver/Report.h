#pragma once

#include <ostream>
#include <string>

#include "search/Search.h"

// Writes the run report for result, and its "result" record for a front end
// (ground/Control.h).
void PrintReport(SearchResult result, const std::string& fileName, double buildTime, double searchTime);
// "Variable Assignments Satisfying CNF Formula: " and every variable; the
// same as a "solution" record for a front end.
void PrintAssignment();
// The statistics block of the full report: counters of the decisions, the
// deduction, the conflict analysis, the restarts and (unless -c) the PB
// constraints, one labelled line each.
void PrintStatistics(std::ostream& out);
// The counters as one record line for a front end ("progress" during the
// search, "stats" at its end): "<kind> key=value ...", every value an exact
// integer.
std::string CountersRecord(const char* kind);
