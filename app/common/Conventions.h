// What every part of the front end shares: the form of an assignment, the
// exit statuses of the competitions' conventions, and the most workers one
// run may start.
#pragma once

#include <vector>

namespace draxen_run {

constexpr int kExitUnknown = 0;
constexpr int kExitError = 1;
constexpr int kExitSatisfiable = 10;
constexpr int kExitUnsatisfiable = 20;
constexpr int kExitOptimum = 30;

// A complete assignment: values[v] is 1 (true) or -1 (false) for v = 1..N.
using Assignment = std::vector<signed char>;

// The most workers of one run (--jobs).
constexpr int kMaxWorkers = 256;

}  // namespace draxen_run
