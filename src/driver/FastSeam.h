// The driver's side of the fast core (fast/FastCore.h): the run between the
// reading of the CNF file and the shared report.
#pragma once

#include <string>

#include "search/Search.h"

// Loads the parsed clauses into the fast core (and, unless -c, the PB
// constraints of fileName's ".pb" file) and searches, or under -I optimises;
// sets the build
// and search times (CPU seconds) as the specified core's run does, puts the
// core's counters where the report reads them and, on Sat, the model in the
// variables' values.
SearchResult RunFastCore(const std::string& fileName, double& buildTime, double& searchTime);
