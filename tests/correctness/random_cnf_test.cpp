// Random small CNF formulas at the satisfiability threshold, some with the
// empty clause, solved by the draxen binary in CNF-only mode under a table of
// option sets. Every SAT answer's assignment must satisfy every clause; every
// UNS answer (also one proved before the report) must agree with an
// exhaustive search, and its DRAT proof (text or binary, every other run)
// must be verified by drat-trim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

Clause RandomClause(std::mt19937& rng, int numVars, int length, bool distinctVars) {
  Clause c;
  while (static_cast<int>(c.size()) < length) {
    const int lit = RandomLit(rng, numVars);
    bool clash = false;
    for (int other : c) clash = clash || std::abs(other) == std::abs(lit);
    if (distinctVars && clash) continue;
    c.push_back(lit);
  }
  return c;
}

// Adds random clauses until the formula has no model left; then keeps the last
// clause and maybe a few more (unsatisfiable) or drops it and maybe a few
// before it (satisfiable), so that both answers are about equally common and
// the formulas are as hard as their size allows.
Problem ThresholdCnf(std::mt19937& rng) {
  Problem p;
  const int n = Uniform(rng, 5, 20);
  const int kmax = Uniform(rng, 2, 5);
  const int kmin = Chance(rng, 0.15) ? 1 : Uniform(rng, 2, kmax);
  const bool distinct = Chance(rng, 0.8);  // else repeated literals and tautologies occur
  std::vector<Assignment> alive(std::size_t{1} << n);
  std::iota(alive.begin(), alive.end(), Assignment{0});
  for (int guard = 0; guard < 5000 && !alive.empty(); ++guard) {
    p.clauses.push_back(RandomClause(rng, n, Uniform(rng, kmin, kmax), distinct));
    const Clause& c = p.clauses.back();
    std::size_t kept = 0;
    for (Assignment a : alive)
      if (ClauseSatisfied(c, a)) alive[kept++] = a;
    alive.resize(kept);
  }
  if (Chance(rng, 0.5)) {
    for (int drop = Uniform(rng, 1, 3); drop > 0 && !p.clauses.empty(); --drop) p.clauses.pop_back();
  } else {
    for (int extra = Uniform(rng, 0, 2); extra > 0; --extra)
      p.clauses.push_back(RandomClause(rng, n, Uniform(rng, kmin, kmax), distinct));
  }
  if (Chance(rng, 0.5)) std::shuffle(p.clauses.begin(), p.clauses.end(), rng);
  p.numVars = n;
  if (n <= 14 && Chance(rng, 0.2)) p.numVars = n + Uniform(rng, 1, 3);  // variables in no clause
  return p;
}

struct CnfOptionSet {
  const char* name;
  std::vector<std::string> options;
  unsigned seedBase;
};

// Each set gets its own formulas (seedBase) and passes its own -e seeds.
const CnfOptionSet kOptionSets[] = {
    {"FixedOrder", {"-D", "0"}, 1000},
    {"Vsids", {"-D", "1"}, 2000},
    {"VsidsTie0", {"-D", "1", "-b", "0"}, 3000},
    {"VsidsTie1", {"-D", "1", "-b", "1"}, 4000},
    {"VsidsTie2", {"-D", "1", "-b", "2"}, 5000},
    {"VsidsTie3", {"-D", "1", "-b", "3"}, 6000},
    {"VsidsTie4", {"-D", "1", "-b", "4"}, 7000},
    {"VsidsTie5", {"-D", "1", "-b", "5"}, 8000},
    {"FixedRestarts", {"-D", "0", "-S", "5"}, 9000},
    {"VsidsRestarts", {"-D", "1", "-S", "5"}, 10000},
    {"FixedRandomBacktracks", {"-D", "0", "-B", "7"}, 11000},
    {"VsidsRandomBacktracks", {"-D", "1", "-B", "7"}, 12000},
    {"FixedShortLearned", {"-D", "0", "-G", "3"}, 13000},
    {"VsidsShortLearned", {"-D", "1", "-G", "3"}, 14000},
    {"VsidsWeights", {"-D", "1", "-w"}, 15000},
    {"VsidsFlipping", {"-D", "1", "-s"}, 16000},
    {"VsidsZeroFirst", {"-D", "1", "-z"}, 17000},
    {"FixedZeroFirst", {"-D", "0", "-z"}, 18000},
    {"VsidsEverything", {"-D", "1", "-b", "2", "-S", "5", "-B", "7", "-G", "3", "-w", "-s"}, 19000},
    {"FixedEverything", {"-D", "0", "-S", "0.5", "-B", "3", "-G", "2", "-z"}, 20000},
    {"VsidsRestartsTie3Weights", {"-D", "1", "-b", "3", "-S", "2", "-w", "-z"}, 21000},
    {"FixedReduce", {"-D", "0", "-R", "2"}, 22000},
    {"VsidsReduce", {"-D", "1", "-R", "2"}, 23000},
    {"VsidsReduceEverything", {"-D", "1", "-R", "3", "-S", "5", "-B", "7", "-G", "5", "-w", "-s"}, 24000},
    {"FixedBlockers", {"-D", "0", "-K"}, 25000},
    {"VsidsBlockers", {"-D", "1", "-K"}, 26000},
    {"VsidsBlockersShortLearned", {"-D", "1", "-K", "-G", "3", "-B", "7"}, 27000},
    {"FixedLuby", {"-D", "0", "-u", "1"}, 28000},
    {"VsidsLuby", {"-D", "1", "-u", "2"}, 29000},
    {"FixedPhases", {"-D", "0", "-p", "-S", "3"}, 30000},
    {"VsidsPhases", {"-D", "1", "-p"}, 31000},
    {"VsidsPhasesLubyFlipping", {"-D", "1", "-p", "-u", "1", "-s", "-z"}, 32000},
    {"VsidsExtensionsEverything", {"-D", "1", "-K", "-u", "2", "-p", "-R", "3", "-B", "7", "-G", "5", "-w"}, 33000},
    // The fast core under each of its switches; the specified core's search
    // options are ignored there.
    {"Fast", {"--fast"}, 34000},
    {"FastLuby", {"--fast-luby"}, 35000},
    {"FastTarget", {"--fast-target"}, 36000},
    {"FastReduceOften", {"--fast-reduce", "1", "--fast-target"}, 37000},
    {"FastIgnoresSearchOptions", {"--fast", "-D", "1", "-S", "5", "-B", "7", "-G", "3", "-R", "2", "-K", "-p"}, 38000},
    {"FastSimplify", {"--fast-simplify"}, 39000},
    {"FastSimplifyLuby", {"--fast-simplify", "--fast-luby", "--fast-reduce", "1"}, 40000},
};

void PrintTo(const CnfOptionSet& set, std::ostream* os) { *os << set.name << " (" << Joined(set.options) << ")"; }

class RandomCnf : public ::testing::TestWithParam<CnfOptionSet> {};

TEST_P(RandomCnf, AnswersAgreeWithExhaustiveSearch) {
  const CnfOptionSet& set = GetParam();
  const int count = FullSweep() ? 600 : 40;
  const int checkerRuns = 3;  // SAT answers also confirmed by draxen-check
  Scratch scratch;
  const bool mayCycle = MayCycle(set.options);
  DecisionTally tally;
  for (int i = 0; i < count && tally.failures < 3; ++i) {
    const unsigned seed = set.seedBase + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    Problem p = ThresholdCnf(rng);
    // Every eighth formula also holds the empty clause, anywhere in the file:
    // alone on a line, or beside another clause when the layout puts two on
    // a line.
    if (i % 8 == 7) p.clauses.insert(p.clauses.begin() + Uniform(rng, 0, static_cast<int>(p.clauses.size())), Clause{});
    const std::string name = "f" + std::to_string(seed);
    const std::string cnf = WriteProblem(scratch, name, p, &rng);
    const std::string proof = cnf + ".drat";
    const std::vector<std::string> args =
        SweepArgs({"-E", "-a", "-c", "-e", std::to_string(seed), i % 2 == 0 ? "-P" : "-Q", proof}, set.options, cnf);
    const RunResult r = draxen_test::RunDraxen(args, 60);
    const Answer a = ParseAnswer(r, p.numVars);
    std::string failure = JudgeDecision(p, cnf, r, a, mayCycle, checkerRuns, tally);
    if (failure.empty()) failure = JudgeProof(cnf, proof, a);
    if (!failure.empty()) {
      ++tally.failures;
      ReportWrongRun(failure, args, p, cnf, r, scratch);
    }
  }
  ExpectBothAnswers(tally, count);
}

INSTANTIATE_TEST_SUITE_P(OptionSets, RandomCnf, ::testing::ValuesIn(kOptionSets),
                         [](const ::testing::TestParamInfo<CnfOptionSet>& info) {
                           return std::string(info.param.name);
                         });

// -v with random lists of decision variables, from empty to complete: the
// search decides the listed variables first and must still settle every
// clause before it answers SAT.
const CnfOptionSet kPiListSets[] = {
    {"FixedOrder", {"-D", "0"}, 50000},
    {"Vsids", {"-D", "1"}, 51000},
    {"FixedRestartsZeroFirst", {"-D", "0", "-S", "5", "-z"}, 52000},
    {"VsidsRestartsFlippingRandomTies", {"-D", "1", "-S", "5", "-s", "-b", "2"}, 53000},
    {"VsidsZeroFirstWeightsShortLearned", {"-D", "1", "-z", "-w", "-b", "3", "-G", "3"}, 54000},
    {"FixedRandomBacktracks", {"-D", "0", "-B", "7"}, 55000},
};

class RandomCnfPiList : public ::testing::TestWithParam<CnfOptionSet> {};

TEST_P(RandomCnfPiList, AnswersAgreeWithExhaustiveSearch) {
  const CnfOptionSet& set = GetParam();
  const int count = FullSweep() ? 600 : 40;
  const int checkerRuns = 3;
  Scratch scratch;
  const bool mayCycle = MayCycle(set.options);
  DecisionTally tally;
  for (int i = 0; i < count && tally.failures < 3; ++i) {
    const unsigned seed = set.seedBase + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    const Problem p = ThresholdCnf(rng);
    const std::string cnf = WriteProblem(scratch, "v" + std::to_string(seed), p, &rng);
    const std::string pi = WriteRandomPiList(cnf, p.numVars, rng);
    const std::string proof = cnf + ".drat";
    const std::vector<std::string> args = SweepArgs(
        {"-E", "-a", "-c", "-v", "-e", std::to_string(seed), i % 2 == 0 ? "-Q" : "-P", proof}, set.options, cnf);
    const RunResult r = draxen_test::RunDraxen(args, 60);
    const Answer a = ParseAnswer(r, p.numVars);
    std::string failure = JudgeDecision(p, cnf, r, a, mayCycle, checkerRuns, tally);
    if (failure.empty()) failure = JudgeProof(cnf, proof, a);
    if (!failure.empty()) {
      ++tally.failures;
      ReportWrongRun(failure + "\nfile " + cnf + ".pi:\n" + pi, args, p, cnf, r, scratch);
    }
  }
  ExpectBothAnswers(tally, count);
}

INSTANTIATE_TEST_SUITE_P(OptionSets, RandomCnfPiList, ::testing::ValuesIn(kPiListSets),
                         [](const ::testing::TestParamInfo<CnfOptionSet>& info) {
                           return std::string(info.param.name);
                         });

// The reader keeps a literal that a clause repeats with another literal in
// between; when such a clause is the conflict, its variable must count once in
// conflict analysis. Found by the random formulas under -D 1 -s: the learned
// clause got two literals of the conflict level, the jump level stayed -1 and
// the search wrote below the start of its table of levels (a crash or silent
// memory corruption; the sanitizer build reports it on every seed listed).
TEST(RandomCnfRegression, ConflictOnAClauseWithARepeatedLiteral) {
  Problem p;
  p.numVars = 8;
  p.clauses = {{-6, 5}, {-2, 5}, {4, 7}, {-4, 2}, {2, -3}, {-1}, {-3, 1, -3}, {5, -8}, {5, -7}};
  Scratch scratch;
  const std::string cnf = WriteProblem(scratch, "repeat", p);
  for (int seed : {4, 5, 6, 7, 17, 24, 28, 29, 30, 33, 37}) {
    const std::vector<std::string> args = {"-E", "-a", "-c", "-D", "1", "-s", "-e", std::to_string(seed), "-f", cnf};
    const RunResult r = draxen_test::RunDraxen(args, 60);
    const Answer a = ParseAnswer(r, p.numVars);
    ASSERT_TRUE(a.problem.empty() && a.verdict == Verdict::Sat && !a.assignments.empty()) << CommandLine(args) << "\n"
                                                                                          << a.problem << "\n"
                                                                                          << r.out << r.err;
    EXPECT_EQ(FirstViolation(p, a.assignments.back()), "") << CommandLine(args);
  }
}

}  // namespace
}  // namespace draxen_correctness
