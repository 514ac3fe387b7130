/*
 * Keeps a fixed table of named option lists and answers questions about it: lookup by name, a
 * printed listing, the default for a kind of problem, and whether an entry runs on the fast core.
 * The defaults are tied to the table by their spelling alone, so a renamed entry must be renamed
 * in DefaultName too.
 */
#include "run/Configs.h"

namespace draxen_run {

namespace {

// Built on the first call and kept unchanged until the program ends, which is why FindConfig can
// hand out pointers into it. PrintConfigs lists the entries in this order. fast-pb has the same
// options as fast-target; the two differ in name and description.
const std::vector<Config>& Configs() {
  static const std::vector<Config> configs = {
      {"fast-target",
       {"--fast-target", "-e", "1"},
       "the fast core: glue restarts alternating with stable phases that decide toward the longest "
       "assignment met"},
      {"fast", {"--fast", "-e", "1"}, "the fast core: restarts when the recent glue rises"},
      {"fast-luby", {"--fast-luby", "-e", "1"}, "the fast core: Luby restarts of 100 conflicts"},
      {"fast-luby-simp",
       {"--fast-luby", "--fast-simplify", "-e", "1"},
       "the fast core: Luby restarts of 100 conflicts, after subsumption and bounded variable elimination"},
      {"fast-pb",
       {"--fast-target", "-e", "1"},
       "the fast core on PB constraints (64-bit, a slack counter each): glue restarts alternating with stable "
       "phases that decide toward the longest assignment met"},
      {"fast-pb-cp",
       {"--fast-target", "--fast-cp", "-e", "1"},
       "fast-pb with conflict analysis by cutting planes: PB constraints learned where the analysis meets one"},
      {"fast-linear",
       {"--fast", "--fast-opt", "linear", "-e", "1"},
       "the fast core's linear search on the objective (64-bit): each model's phases decided first, the learned "
       "clauses kept as the bound tightens"},
      {"fast-cores",
       {"--fast", "--fast-opt", "cores", "-e", "1"},
       "the fast core's core-guided search (64-bit): unsatisfiable cores over the objective raise a lower bound, "
       "heaviest weights first"},
      {"fast-hybrid",
       {"--fast", "--fast-opt", "cores-linear", "-e", "1"},
       "the fast core: cores first for a lower bound, then linear search from the best model (64-bit)"},
      {"restarts-wb-rk",
       {"-D", "1", "-S", "200", "-w", "-B", "50", "-R", "2000", "-K", "-e", "1"},
       "restarts-wb with learned-clause reduction beyond 2000 and blocking literals"},
      {"luby-phase",
       {"-D", "1", "-u", "100", "-p", "-R", "2000", "-K", "-e", "1"},
       "VSIDS, Luby restarts of 100 backtracks, phase saving, reduction beyond 2000, blocking literals"},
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

// Each name returned here must exist in the table, or a FindConfig on it gives null. The last
// return is reached only for a value outside the enumerators.
const char* DefaultName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCnf:
      return "fast-luby";
    case ProblemKind::kPB:
      return "fast-pb";
    case ProblemKind::kOpt:
      return "fast-linear";
  }
  return "fixed";
}

}  // namespace

// The match is exact and case-sensitive, and the first entry wins if a name occurs twice. The
// caller does not own the result.
const Config* FindConfig(const std::string& name) {
  for (const Config& c : Configs())
    if (c.name == name) return &c;
  return nullptr;
}

void PrintConfigs(std::ostream& out) {
  for (const Config& c : Configs()) {
    out << c.name << ":";
    for (const std::string& option : c.options) out << " " << option;
    // Without this, an entry with an empty list, such as "fixed", would show nothing after its
    // colon.
    if (c.options.empty()) out << " (no options)";
    out << "\n    " << c.about << "\n";
  }
  out << "defaults:";
  for (ProblemKind kind : {ProblemKind::kCnf, ProblemKind::kPB, ProblemKind::kOpt})
    out << " " << KindName(kind) << "=" << DefaultName(kind);
  out << "\n";
}

// One option starting with "--fast" is enough, so "--fast-target" counts as well as "--fast". A
// shorter option such as "-e" is compared over its own length and does not match. An empty list
// gives false.
bool RunsFastCore(const Config& config) {
  for (const std::string& option : config.options)
    if (option.compare(0, 6, "--fast") == 0) return true;
  return false;
}

// Plain CNF is mapped to the PB default, so the results are "fast-pb" for kCnf and kPB and
// "fast-linear" for kOpt.
const char* FastDefaultName(ProblemKind kind) {
  return DefaultName(kind == ProblemKind::kCnf ? ProblemKind::kPB : kind);
}

}  // namespace draxen_run
