/*
 * Holds a fixed table of named option lists and serves it by name, by problem kind and as printed
 * text. The default for a kind is kept as a name, and DefaultConfig resolves it through the same
 * lookup that callers use. The table is built once and not changed afterwards, so its written
 * order is also the printed order.
 */
#include "run/Configs.h"

namespace draxen_run {

namespace {

const std::vector<Config>& Configs() {
  // Built on the first call and kept until the program ends, so the pointers and references that
  // FindConfig and DefaultConfig hand out stay valid.
  static const std::vector<Config> configs = {
      {"restarts-wb",
       {"-D", "1", "-S", "200", "-w", "-B", "50", "-e", "1"},
       "VSIDS, restarts after 200 backtracks, weighted conflict clauses, a random backtrack every 50"},
      {"restarts-b",
       {"-D", "1", "-S", "200", "-B", "50", "-e", "1"},
       "VSIDS, restarts after 200 backtracks, a random backtrack every 50"},
      {"short-learn",
       {"-D", "1", "-S", "200", "-G", "40", "-e", "1"},
       "VSIDS, restarts after 200 backtracks, learned clauses above 40 literals dropped"},
      {"vsids", {"-D", "1", "-e", "1"}, "VSIDS decisions, no restarts"},
      {"vsids-w", {"-D", "1", "-w", "-e", "1"}, "VSIDS decisions, weighted conflict clauses"},
      {"restarts", {"-D", "1", "-S", "500", "-e", "1"}, "VSIDS, restarts after 500 backtracks"},
      {"binary",
       {"-D", "1", "-S", "200", "-H", "-e", "1"},
       "VSIDS, restarts after 200 backtracks, binary search on the objective"},
      {"fixed", {}, "draxen's own defaults: fixed variable order, no restarts"},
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

// Each name here must also be a row of the table, because DefaultConfig dereferences the lookup's
// result without testing for null. Renaming a row means changing it here too.
const char* DefaultName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCnf:
      return "restarts-wb";
    case ProblemKind::kPB:
      return "vsids";
    case ProblemKind::kOpt:
      return "vsids-w";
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
