// The driver's side of the fast core (fast/Solver.h): the run between the
// reading of the CNF file and the shared report.
#pragma once

#include <string>

#include "search/Search.h"

// Loads the parsed clauses into the fast core (and, unless -c, the PB
// constraints of fileName's ".pb" file) and searches, or under -I optimises;
// sets the build and search times (CPU seconds) as the specified core's run
// does, and fills the run's record (driver/Outcome.h): the counters, the
// best value and, on Sat, the model.
SearchResult RunFastCore(const std::string& fileName, double& buildTime, double& searchTime);

// Test support: ends the last run's solver.
void ResetFastSeam();
