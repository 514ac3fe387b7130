#pragma once

#include <ostream>
#include <string>

#include "search/Search.h"

// Writes the run report for result.
void PrintReport(SearchResult result, const std::string& fileName, double buildTime, double searchTime);
// "Variable Assignments Satisfying CNF Formula: " and every variable.
void PrintAssignment();
// The statistics block of the full report: counters of the decisions, the
// deduction, the conflict analysis, the restarts and (unless -c) the PB
// constraints, one labelled line each.
void PrintStatistics(std::ostream& out);
