#include "run/Configs.h"

namespace draxen_run {

namespace {

const std::vector<Config>& Configs() {
  static const std::vector<Config> configs = {
      {"fixed", {}, "draxen's own defaults: fixed variable order, no restarts"},
      {"vsids", {"-D", "1"}, "VSIDS decisions"},
      {"vsids-restarts", {"-D", "1", "-S", "1000", "-e", "1"}, "VSIDS decisions, restarts after 1000 backtracks"},
  };
  return configs;
}

const char* KindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCnf:
      return "cnf";
    case ProblemKind::kPB:
      return "pb";
    case ProblemKind::kOpt:
      return "opt";
  }
  return "?";
}

const char* DefaultName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCnf:
      return "vsids";
    case ProblemKind::kPB:
      return "vsids";
    case ProblemKind::kOpt:
      return "vsids";
  }
  return "fixed";
}

}  // namespace

const Config* FindConfig(const std::string& name) {
  for (const Config& c : Configs())
    if (c.name == name) return &c;
  return nullptr;
}

const Config& DefaultConfig(ProblemKind kind) { return *FindConfig(DefaultName(kind)); }

void PrintConfigs(std::ostream& out) {
  for (const Config& c : Configs()) {
    out << c.name << ":";
    for (const std::string& option : c.options) out << " " << option;
    if (c.options.empty()) out << " (no options)";
    out << "\n    " << c.about << "\n";
  }
  out << "defaults:";
  for (ProblemKind kind : {ProblemKind::kCnf, ProblemKind::kPB, ProblemKind::kOpt})
    out << " " << KindName(kind) << "=" << DefaultName(kind);
  out << "\n";
}

}  // namespace draxen_run
