// The race of the workers: they run at once on the same problem, every
// better solution is announced as it comes, the first proved answer wins and
// stops the others, a worker behind the best known may be started again on a
// tighter goal, and a stop (signal or wall-clock limit) leaves the best
// solution so far as the answer.
#pragma once

#include "run/Answer.h"
#include "run/Judge.h"
#include "run/Worker.h"

namespace draxen_run {

// Runs settings.workers to the end and gives the answer; nothing is left
// running. Throws std::runtime_error when a worker cannot be started.
Verdict Race(const Judge& judge, const RunSettings& settings);

}  // namespace draxen_run
