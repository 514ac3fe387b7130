#pragma once

#include <string>

#include "search/Search.h"

// Writes the run report for result.
void PrintReport(SearchResult result, const std::string& fileName, double buildTime, double searchTime);
// "Variable Assignments Satisfying CNF Formula: " and every variable.
void PrintAssignment();
