// The lineup of draxen-run: which workers start for an input of a kind and a
// number of jobs, and the "c" lines that name them. The lines and the
// workers' arguments agree: a worker on the fast core gets no option that
// only the specified core reads (the tie rule -b), so its line promises no
// difference that does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/Lineup.h"

namespace {

using namespace draxen_run;

TEST(Lineup, WorkerLinesAndArgumentsAgree) {
  struct Case {
    const char* name;
    ProblemKind kind;
    int jobs;
    const char* chosen;  // --config, "" for none
    bool fastOnly;
    std::vector<std::string> after;  // the draxen options after FILE
    std::vector<std::string> lines;  // the "c" lines, without "c "
  };
  const Case cases[] = {
      {"one worker",
       ProblemKind::kCnf,
       1,
       "",
       false,
       {"-S", "500"},
       {"configuration fast-luby: --fast-luby -e 1 -S 500"}},
      {"CNF, nine workers",
       ProblemKind::kCnf,
       9,
       "",
       false,
       {},
       {"portfolio of 9 workers", "worker 1: fast-luby: --fast-luby -e 1", "worker 2: fast: --fast -e 2",
        "worker 3: fast-target: --fast-target -e 3",
        "worker 4: restarts-wb-rk: -D 1 -S 200 -w -B 50 -R 2000 -K -e 4 -b 3",
        "worker 5: luby-phase: -D 1 -u 100 -p -R 2000 -K -e 5 -b 4",
        "worker 6: restarts-b: -D 1 -S 200 -B 50 -e 6 -b 1", "worker 7: short-learn: -D 1 -S 200 -G 40 -e 7 -b 2",
        "worker 8: restarts: -D 1 -S 500 -e 8 -b 3", "worker 9: restarts-wb: -D 1 -S 200 -w -B 50 -e 9 -b 4"}},
      {"PB decision, five workers, a seed after FILE",
       ProblemKind::kPB,
       5,
       "",
       false,
       {"-e", "10"},
       {"portfolio of 5 workers", "worker 1: fast-pb: --fast-target -e 10", "worker 2: fast: --fast -e 11",
        "worker 3: vsids: -D 1 -e 12 -b 2", "worker 4: fast-luby: --fast-luby -e 13",
        "worker 5: restarts-b: -D 1 -S 200 -B 50 -e 14 -b 4"}},
      {"optimisation, five workers",
       ProblemKind::kOpt,
       5,
       "",
       false,
       {},
       {"portfolio of 5 workers", "worker 1: fast-linear: --fast --fast-opt linear -e 1",
        "worker 2: fast-hybrid: --fast --fast-opt cores-linear -e 2", "worker 3: vsids-w: -D 1 -w -e 3 -b 2",
        "worker 4: fast-luby: --fast-luby -e 4", "worker 5: binary: -D 1 -S 200 -H -e 5 -b 4"}},
      {"past 32 bits, four workers",
       ProblemKind::kOpt,
       4,
       "",
       true,
       {},
       {"portfolio of 4 workers", "worker 1: fast-linear: --fast --fast-opt linear -e 1",
        "worker 2: fast-hybrid: --fast --fast-opt cores-linear -e 2", "worker 3: fast-luby: --fast-luby -e 3",
        "worker 4: fast-linear: --fast --fast-opt linear -e 4"}},
      {"a chosen configuration, three workers",
       ProblemKind::kCnf,
       3,
       "vsids",
       false,
       {},
       {"portfolio of 3 workers", "worker 1: vsids: -D 1 -e 1", "worker 2: vsids: -D 1 -e 2",
        "worker 3: vsids: -D 1 -e 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineupRequest request;
    request.kind = c.kind;
    request.jobs = c.jobs;
    request.chosen = *c.chosen == '\0' ? nullptr : FindConfig(c.chosen);
    request.fastOnly = c.fastOnly;
    request.solverOptions = c.after;
    request.dir = "/run";
    request.cnfPath = "/run/instance.cnf";
    const Lineup lineup = LayOutWorkers(request);
    EXPECT_EQ(lineup.comments, c.lines);
    ASSERT_EQ(lineup.workers.size(), static_cast<std::size_t>(c.jobs));
    for (const Worker& w : lineup.workers) {
      const bool fast = std::any_of(w.args.begin(), w.args.end(),
                                    [](const std::string& a) { return a.compare(0, 6, "--fast") == 0; });
      const bool tieRule = std::find(w.args.begin(), w.args.end(), "-b") != w.args.end();
      EXPECT_FALSE(fast && tieRule) << w.label;
      EXPECT_EQ(w.label.find("-b") != std::string::npos, tieRule) << w.label;
    }
  }
}

}  // namespace
