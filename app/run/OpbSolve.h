// "draxen-opb solve" and draxen-run's OPB input: how the runner judges and
// prints an assignment of an OPB problem, and one run of the solver on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "opb/Opb.h"
#include "run/Judge.h"

namespace draxen_opb {

// How the runner judges and prints an assignment of the problem: against its
// constraints, by the objective in the OPB file's terms, as "v x1 -x2 ...".
// Both arguments must outlive the judge.
std::unique_ptr<draxen_run::Judge> MakeOpbJudge(const Problem& problem, const Conversion& conv);

// Runs the solver binary on the converted problem (under -I when there is an
// objective, always with -a, then the user's options) and prints the
// competition-style answer on standard output. Returns the exit status;
// problems of the run are written to standard error as "Error: ..." lines.
int SolveConverted(const Problem& problem, const Conversion& conv, const std::string& solverPath,
                   const std::vector<std::string>& solverOptions);

}  // namespace draxen_opb
