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
// Every configuration with its options, and the default of each kind.
void PrintConfigs(std::ostream& out);

// The configuration runs on the fast core (--fast and its kin), whose
// limits are 64-bit; the others run on the specified core (32-bit).
bool RunsFastCore(const Config& config);
// The fast core's configuration for a PB or optimisation problem past the
// specified core's limits.
const char* FastDefaultName(ProblemKind kind);

}  // namespace draxen_run
