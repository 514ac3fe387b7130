// The driver's side of the fast core (fast/FastCore.h): the run between the
// reading of the CNF file and the shared report.
#pragma once

#include "search/Search.h"

// Loads the parsed clauses into the fast core and searches; sets the build
// and search times (CPU seconds) as the specified core's run does, puts the
// core's counters where the report reads them and, on Sat, the model in the
// variables' values.
SearchResult RunFastCore(double& buildTime, double& searchTime);
