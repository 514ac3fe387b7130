// The benchmark instances of ../shared/bench (manifest.tsv), hard tier
// excluded: CNF rows solved with -c -D 1 -S 200, PB decision rows in the
// default mode, optimisation rows under -I. Verdicts must equal the
// `expected` column, SAT answers are confirmed by draxen-check, and an
// optimisation row must report its `optimum_normalised` value.
//
// Each run has a CPU-time limit (-t); a time-out leaves the row unchecked
// (except that a value found by an optimisation cut short must be a real
// solution no better than the optimum).  How many rows time out depends on
// the machine's speed and load, so it is recorded but never judged here:
// bench/run measures it.  A shard fails only when none of its rows answered.
#include <gtest/gtest.h>

#include <sstream>

#include <fstream>
#include <iostream>
#include <map>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

struct BenchRow {
  std::string path;
  std::string family;
  std::string kind;      // cnf, dec or opt
  std::string expected;  // SAT, UNSAT or OPT
  std::string optimumNormalised;
};

std::string ManifestPath() { return draxen_test::BenchDir() + "/manifest.tsv"; }

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The rows outside the hard tier (families ending in "-hard").
std::vector<BenchRow> ReadManifest() {
  std::ifstream in(ManifestPath());
  std::vector<BenchRow> rows;
  std::string line;
  if (!std::getline(in, line)) return rows;
  const std::vector<std::string> header = SplitTabs(line);
  std::map<std::string, std::size_t> column;
  for (std::size_t k = 0; k < header.size(); ++k) column[header[k]] = k;
  for (const char* name : {"path", "family", "kind", "expected", "optimum_normalised"})
    if (column.count(name) == 0) return {};
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < header.size()) continue;
    BenchRow row{f[column["path"]], f[column["family"]], f[column["kind"]], f[column["expected"]],
                 f[column["optimum_normalised"]]};
    const std::string hard = "-hard";
    if (row.family.size() >= hard.size() && row.family.compare(row.family.size() - hard.size(), hard.size(), hard) == 0)
      continue;
    rows.push_back(row);
  }
  return rows;
}

// Rows of one kind are spread round-robin over a few shards so that the test
// runner can spread them over the cores. With -t 1 (the CI run) a few CNF and
// PB decision rows and about a quarter of the optimisation rows need longer
// (their optimisation loop runs many searches); the full sweep gives every
// row 20 s.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

// fast: the switch of the fast core the rows run under ("" = the specified
// core); its UNS answers to CNF rows come with a DRAT proof that drat-trim
// must verify (PB runs write no proof).
struct BenchShard {
  const char* kind;
  int index;
  int count;
  const char* fast;
};

void PrintTo(const BenchShard& s, std::ostream* os) {
  *os << s.kind << " " << s.index + 1 << "/" << s.count << " " << s.fast;
}

const BenchShard kShards[] = {{"cnf", 0, 3, ""},
                              {"cnf", 1, 3, ""},
                              {"cnf", 2, 3, ""},
                              {"dec", 0, 1, ""},
                              {"opt", 0, 2, ""},
                              {"opt", 1, 2, ""},
                              {"cnf", 0, 2, "--fast"},
                              {"cnf", 1, 2, "--fast"},
                              {"cnf", 0, 1, "--fast-luby"},
                              {"cnf", 0, 1, "--fast-target"},
                              {"dec", 0, 1, "--fast"},
                              {"opt", 0, 1, "--fast"},
                              {"opt", 0, 1, "--fast-opt cores"},
                              {"opt", 0, 1, "--fast-opt cores-linear"}};

std::vector<std::string> OptionsFor(const std::string& kind, int timeLimit, const std::string& fast) {
  std::vector<std::string> args = {"-E", "-a", "-e", "1", "-t", std::to_string(timeLimit)};
  if (!fast.empty()) {
    // The fast core's options, one or more words.
    std::istringstream words(fast);
    for (std::string word; words >> word;) args.push_back(word);
    if (kind == "cnf") args.push_back("-c");
    if (kind == "opt") args.push_back("-I");
    return args;
  }
  if (kind == "cnf") args.insert(args.end(), {"-c", "-D", "1", "-S", "200"});
  if (kind == "opt") args.push_back("-I");
  return args;
}

bool IsMaximisation(const std::string& pbPath) {
  const std::string text = ReadFileText(pbPath);
  return Contains(text, "# PBObj : MAX");
}

class BenchManifest : public ::testing::TestWithParam<BenchShard> {};

TEST_P(BenchManifest, VerdictsAndOptimaMatch) {
  const BenchShard& shard = GetParam();
  const std::vector<BenchRow> all = ReadManifest();
  if (all.empty()) GTEST_SKIP() << "no benchmark manifest at " << ManifestPath();
  std::vector<BenchRow> rows;
  int position = 0;
  for (const BenchRow& row : all)
    if (row.kind == shard.kind && position++ % shard.count == shard.index) rows.push_back(row);
  ASSERT_FALSE(rows.empty()) << "no rows of kind " << shard.kind;

  const bool full = FullSweep();
  // CPU seconds of search per run. The sanitizer build runs about three times
  // slower, so it gets three times the limit: about the same rows then finish,
  // and are checked, as in the optimised build.
  const int timeLimit = (full ? 20 : 1) * kSlowdown;
  Scratch scratch;
  std::vector<std::string> timedOut;
  for (const BenchRow& row : rows) {
    const std::string cnf = draxen_test::BenchDir() + "/" + row.path;
    const std::string fast = shard.fast;
    std::vector<std::string> args = OptionsFor(row.kind, timeLimit, fast);
    const std::string proof = scratch.Path("run.drat");
    if (!fast.empty() && row.kind == "cnf") args.insert(args.end(), {"-Q", proof});
    args.insert(args.end(), {"-f", cnf});
    const RunResult r = draxen_test::RunDraxen(args, 4 * timeLimit + 60);
    const Answer a = ParseAnswer(r, 1 << 30);  // assignments are checked by draxen-check
    const std::string outFile = scratch.Path("run.out");
    auto failed = [&](const std::string& why) {
      ADD_FAILURE() << row.path << ": " << why << "\ncommand: " << CommandLine(args) << "\noutput:\n" << r.out;
    };
    auto checkSolution = [&](const std::string& wantObjective) {
      const RunResult c = RunChecker(cnf, r.out, outFile);
      if (c.status != 0) return failed("draxen-check rejects the assignment:\n" + c.out + c.err);
      if (!wantObjective.empty() && !Contains(c.out, "Objective value: " + wantObjective + "\n"))
        failed("draxen-check gives another objective value:\n" + c.out);
    };
    if (!a.problem.empty() || a.verdict == Verdict::Error) {
      failed("no answer (" + a.problem + ")");
      continue;
    }
    if (a.verdict == Verdict::Res || a.incomplete) {
      timedOut.push_back(row.path);
      if (row.kind == "opt" && a.optimumLine) {
        // Cut short: the value found so far is a real solution no better than the optimum.
        checkSolution(std::to_string(a.optimum));
        if (row.expected == "UNSAT")
          failed("a solution on an infeasible row");
        else if (IsMaximisation(cnf + ".pb") ? a.optimum > std::stoll(row.optimumNormalised)
                                             : a.optimum < std::stoll(row.optimumNormalised))
          failed("value " + std::to_string(a.optimum) + " beats the optimum " + row.optimumNormalised);
      }
      continue;
    }
    if (row.kind != "opt") {
      const std::string verdict = a.verdict == Verdict::Sat ? "SAT" : "UNSAT";
      if (verdict != row.expected) {
        failed("answer " + verdict + ", expected " + row.expected);
      } else if (a.verdict == Verdict::Sat) {
        checkSolution("");
      } else if (!fast.empty() && row.kind == "cnf") {
        const std::string wrong = JudgeProof(cnf, proof, a);
        if (!wrong.empty()) failed(wrong);
      }
      continue;
    }
    if (row.expected == "UNSAT") {
      if (!a.early && !(a.noOptimal && !a.optimumLine)) failed("an optimum on an infeasible row");
      continue;
    }
    if (a.early || !a.optimumLine) {
      failed("no optimum reported, expected " + row.optimumNormalised);
      continue;
    }
    if (std::to_string(a.optimum) != row.optimumNormalised)
      failed("optimum " + std::to_string(a.optimum) + ", expected " + row.optimumNormalised);
    else
      checkSolution(row.optimumNormalised);
  }
  std::string list;
  for (const std::string& path : timedOut) list += "\n  " + path;
  EXPECT_LT(timedOut.size(), rows.size()) << "every row timed out (-t " << timeLimit << "), nothing was checked";
  RecordProperty("timeouts", static_cast<int>(timedOut.size()));
  if (!timedOut.empty())
    std::cout << timedOut.size() << " of " << rows.size() << " rows timed out (-t " << timeLimit
              << ") and are unchecked:" << list << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, BenchManifest, ::testing::ValuesIn(kShards),
                         [](const ::testing::TestParamInfo<BenchShard>& info) {
                           std::string name = std::string(info.param.kind) + std::to_string(info.param.index + 1) +
                                              "of" + std::to_string(info.param.count);
                           const std::string fast = info.param.fast;  // "--fast-luby": "FastLuby"
                           if (!fast.empty()) name += "Fast";
                           for (std::size_t k = 6; k < fast.size(); ++k)
                             if (fast[k] != '-' && fast[k] != ' ')
                               name +=
                                   fast[k - 1] == '-' || fast[k - 1] == ' ' ? static_cast<char>(fast[k] - 32) : fast[k];
                           return name;
                         });

}  // namespace
}  // namespace draxen_correctness
