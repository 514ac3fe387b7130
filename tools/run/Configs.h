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

}  // namespace draxen_run
