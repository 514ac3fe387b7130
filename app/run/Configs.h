// The named configurations of draxen-run: lists of plain draxen options, and
// the default for each kind of problem, chosen by measurement over the
// benchmark set (bench/RESULTS.md: most instances solved within 10 s, then
// the lowest PAR-2; every candidate with random choices uses a fixed seed).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace draxen_run {

enum class ProblemKind { kCnf, kPB, kOpt };  // CNF only, CNF + PB decision, optimisation

struct Config {
  std::string name;
  std::vector<std::string> options;
  std::string about;
};

// The configuration of that name, or null.
const Config* FindConfig(const std::string& name);
const Config& DefaultConfig(ProblemKind kind);
// Every configuration with its options, and the default of each kind.
void PrintConfigs(std::ostream& out);

// A worker of a portfolio: a configuration and the seed it runs with.
struct WorkerPlan {
  const Config* config;
  int seed;
  std::vector<std::string> extra;  // options after the configuration's (another tie rule)
};

// The configuration runs on the fast core (--fast and its kin), whose
// limits are 64-bit; the others run on the specified core (32-bit).
bool RunsFastCore(const Config& config);
// The fast core's configuration for a PB or optimisation problem past the
// specified core's limits.
const char* FastDefaultName(ProblemKind kind);

// The workers of a portfolio of n for a kind of problem. The first is the
// kind's default (or chosen) configuration as one worker runs it; the others
// differ in heuristics, restarts and seeds, and from the third on in the tie
// rule too. With a chosen configuration they differ in the seed only. With
// fastOnly (a problem past the specified core's limits) every worker runs on
// the fast core, the first being FastDefaultName(kind).
std::vector<WorkerPlan> Portfolio(ProblemKind kind, int n, const Config* chosen, bool fastOnly = false);

// The configuration's options with the seed set to seed.
std::vector<std::string> WithSeed(const Config& config, int seed);

}  // namespace draxen_run
