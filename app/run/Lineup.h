// The lineup of a run: which workers draxen-run starts for an input of a
// kind and a number of jobs, with which configurations, seeds and options,
// and the "c" lines that name them. One worker runs its configuration as
// listed, with the options after FILE as given, and writes the proof itself.
// With more, a seed given after FILE is the first worker's and the others
// count on from it; each reads its own copy (a link) of the engine's files,
// whose PB file's goal may be moved while the others run, and writes its own
// proof, the winner's being copied to the user's file at the end.
#pragma once

#include <string>
#include <vector>

#include "run/Configs.h"
#include "run/Worker.h"

namespace draxen_run {

struct LineupRequest {
  ProblemKind kind = ProblemKind::kCnf;
  int jobs = 1;                            // 1 to kMaxWorkers
  const Config* chosen = nullptr;          // --config NAME; null: the kind's lineup
  bool fastOnly = false;                   // past the specified core's limits: fast-core workers only
  std::vector<std::string> solverOptions;  // the draxen options after FILE
  std::string proof, binaryProof;          // --proof, --binary-proof (empty: none)
  std::string dir;                         // the run's private folder
  std::string cnfPath;                     // the engine's files: cnfPath and, but for CNF, cnfPath + ".pb"
};

struct Lineup {
  std::vector<Worker> workers;
  std::vector<std::string> comments;  // the "c" lines (without "c ") that name them, in order
};

// The workers of the run, each with its arguments, files and label. Touches
// no file: LinkWorkerFiles makes the workers' own folders.
Lineup LayOutWorkers(const LineupRequest& request);

// A portfolio's workers read links in folders of their own: makes them
// (nothing for a single worker, which reads the run's files themselves).
void LinkWorkerFiles(const Lineup& lineup, const LineupRequest& request);

// A worker of a portfolio: a configuration and the seed it runs with.
struct WorkerPlan {
  const Config* config;
  int seed;
  std::vector<std::string> extra;  // options after the configuration's (another tie rule)
};

// The workers of a portfolio of n for a kind of problem. The first is the
// kind's default (or chosen) configuration as one worker runs it; the others
// differ in heuristics, restarts and seeds, and from the third on those of
// the specified core in the tie rule too (the fast core has none). With a chosen configuration they differ in the seed
// only. With fastOnly (a problem past the specified core's limits) every worker runs on the fast core, the first being
// FastDefaultName(kind).
std::vector<WorkerPlan> Portfolio(ProblemKind kind, int n, const Config* chosen, bool fastOnly = false);

// The configuration's options with the seed set to seed.
std::vector<std::string> WithSeed(const Config& config, int seed);

}  // namespace draxen_run
