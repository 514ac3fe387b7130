// Random small CNF + PB problems (GE, SE and E blocks with mixed-sign
// coefficients and repeated variables), solved by the draxen binary in its
// default mode under a table of option sets. Every answer is compared with an
// exhaustive search; every SAT answer's assignment must satisfy every clause
// and every PB block as written in the file.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

// A random clause, mostly of 2 or 3 literals, that the planted assignment
// satisfies with probability `keep`.
Clause ShortPlantedClause(std::mt19937& rng, int numVars, Assignment planted, double keep) {
  const int length = std::min(numVars, Uniform(rng, 1, 4) == 1 ? 1 : Uniform(rng, 2, 3));
  return PlantedClause(rng, numVars, length, planted, keep);
}

// A PB block around the planted assignment: its goal is the planted sum moved
// a little, mostly in the direction that keeps the planted assignment a model.
PBBlock PlantedBlock(std::mt19937& rng, int numVars, Assignment planted) {
  PBBlock b;
  const int type = Uniform(rng, 0, 2);
  b.type = type == 0 ? PBType::GE : type == 1 ? PBType::SE : PBType::E;
  if (Chance(rng, 0.04)) {  // a block without terms: its sum is 0
    b.goal = Uniform(rng, -1, 1);
    return b;
  }
  const int count = Uniform(rng, 1, std::min(8, numVars + 2));
  const bool large = Chance(rng, 0.3);
  b.terms = RandomTerms(rng, numVars, count, large ? -20 : -6, large ? 20 : 6, 0.25);
  const long long s = TermSum(b.terms, planted);
  const int slack = Uniform(rng, 0, 3);
  const int against = Chance(rng, 0.25) ? Uniform(rng, 1, 3) : 0;
  switch (b.type) {
    case PBType::GE:
      b.goal = s - slack + against;
      break;
    case PBType::SE:
      b.goal = s + slack - against;
      break;
    case PBType::E:
      b.goal = s + (Chance(rng, 0.2) ? (Chance(rng, 0.5) ? 1 : -1) : 0);
      break;
  }
  return b;
}

Problem RandomPBProblem(std::mt19937& rng) {
  Problem p;
  p.numVars = Uniform(rng, 3, 12);
  const Assignment planted = RandomAssignment(rng, p.numVars);
  for (int m = Uniform(rng, 0, p.numVars); m > 0; --m)
    p.clauses.push_back(ShortPlantedClause(rng, p.numVars, planted, 0.85));
  for (int k = Uniform(rng, 1, 4); k > 0; --k) p.blocks.push_back(PlantedBlock(rng, p.numVars, planted));
  return p;
}

struct PBOptionSet {
  const char* name;
  std::vector<std::string> options;
  unsigned seedBase;
};

void PrintTo(const PBOptionSet& set, std::ostream* os) { *os << set.name << " (" << Joined(set.options) << ")"; }

const PBOptionSet kOptionSets[] = {
    {"Default", {}, 100000},
    {"Vsids", {"-D", "1"}, 101000},
    {"VsidsRestartsRandomTies", {"-D", "1", "-b", "2", "-S", "5"}, 102000},
    {"FixedBacktracksShortLearned", {"-D", "0", "-B", "7", "-G", "3"}, 103000},
    {"VsidsWeightsFlipping", {"-D", "1", "-w", "-s"}, 104000},
    {"FixedZeroFirstRestarts", {"-D", "0", "-z", "-S", "3"}, 105000},
    {"VsidsMinPointers", {"-D", "1", "-b", "3", "-G", "4"}, 106000},
    {"VsidsEverything", {"-D", "1", "-b", "4", "-S", "3", "-B", "5", "-G", "3", "-w", "-s", "-z"}, 107000},
    {"VsidsReduce", {"-D", "1", "-R", "2"}, 108000},
    {"FixedReduceRestarts", {"-D", "0", "-R", "3", "-S", "3"}, 110000},
    {"VsidsBlockers", {"-D", "1", "-K"}, 111000},
    {"FixedLubyPhases", {"-D", "0", "-u", "1", "-p"}, 112000},
    {"VsidsExtensions", {"-D", "1", "-K", "-u", "2", "-p", "-R", "3", "-G", "4"}, 113000},
    {"FastCore", {"--fast"}, 114000},
    {"FastCoreLubyReduce", {"--fast-luby", "--fast-reduce", "3"}, 115000},
    {"FastCoreTarget", {"--fast-target"}, 116000},
    {"FastCoreCuttingPlanes", {"--fast-cp", "--fast-reduce", "3"}, 117000},
};

class RandomPB : public ::testing::TestWithParam<PBOptionSet> {};

TEST_P(RandomPB, AnswersAgreeWithExhaustiveSearch) {
  const PBOptionSet& set = GetParam();
  const int count = FullSweep() ? 500 : 40;
  const int checkerRuns = 3;
  Scratch scratch;
  const bool mayCycle = MayCycle(set.options);
  DecisionTally tally;
  for (int i = 0; i < count && tally.failures < 3; ++i) {
    const unsigned seed = set.seedBase + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    const Problem p = RandomPBProblem(rng);
    const std::string cnf = WriteProblem(scratch, "p" + std::to_string(seed), p);
    const std::vector<std::string> args = SweepArgs({"-E", "-a", "-e", std::to_string(seed)}, set.options, cnf);
    const RunResult r = draxen_test::RunDraxen(args, 60);
    const Answer a = ParseAnswer(r, p.numVars);
    const std::string failure = JudgeDecision(p, cnf, r, a, mayCycle, checkerRuns, tally);
    if (!failure.empty()) {
      ++tally.failures;
      ReportWrongRun(failure, args, p, cnf, r, scratch);
    }
  }
  ExpectBothAnswers(tally, count);
}

INSTANTIATE_TEST_SUITE_P(OptionSets, RandomPB, ::testing::ValuesIn(kOptionSets),
                         [](const ::testing::TestParamInfo<PBOptionSet>& info) {
                           return std::string(info.param.name);
                         });

// The same problems with their files laid out in every way the formats allow:
// goal lines after the terms or between two groups of them, clauses over
// several lines, indented comment lines.  The answer depends on none of it.
TEST(RandomPBLayouts, AnswersAgreeWithExhaustiveSearch) {
  const std::vector<std::vector<std::string>> optionSets = {{}, {"-D", "1", "-K"}};
  const int count = FullSweep() ? 500 : 60;
  for (std::size_t s = 0; s < optionSets.size(); ++s) {
    SCOPED_TRACE(Joined(optionSets[s]));
    Scratch scratch;
    const bool mayCycle = MayCycle(optionSets[s]);
    DecisionTally tally;
    for (int i = 0; i < count && tally.failures < 3; ++i) {
      const unsigned seed = 160000 + static_cast<unsigned>(s * 1000 + i);
      std::mt19937 rng(seed);
      const Problem p = RandomPBProblem(rng);
      const std::string cnf = WriteProblem(scratch, "l" + std::to_string(seed), p, &rng);
      const std::vector<std::string> args = SweepArgs({"-E", "-a", "-e", std::to_string(seed)}, optionSets[s], cnf);
      const RunResult r = draxen_test::RunDraxen(args, 60);
      const Answer a = ParseAnswer(r, p.numVars);
      const std::string failure = JudgeDecision(p, cnf, r, a, mayCycle, 3, tally);
      if (!failure.empty()) {
        ++tally.failures;
        ReportWrongRun(failure, args, p, cnf, r, scratch);
      }
    }
    ExpectBothAnswers(tally, count);
  }
}

// -v with random lists of decision variables: the PB blocks the listed
// variables leave open must still hold before the search answers SAT.
TEST(RandomPBPiList, AnswersAgreeWithExhaustiveSearch) {
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"-D", "1"}, {"-D", "0", "-z", "-S", "3"}, {"-D", "1", "-b", "4", "-s", "-G", "3"}};
  const int count = FullSweep() ? 500 : 40;
  const int checkerRuns = 3;
  for (std::size_t s = 0; s < optionSets.size(); ++s) {
    SCOPED_TRACE(Joined(optionSets[s]));
    Scratch scratch;
    const bool mayCycle = MayCycle(optionSets[s]);
    DecisionTally tally;
    for (int i = 0; i < count && tally.failures < 3; ++i) {
      const unsigned seed = 150000 + static_cast<unsigned>(s * 1000 + i);
      std::mt19937 rng(seed);
      const Problem p = RandomPBProblem(rng);
      const std::string cnf = WriteProblem(scratch, "w" + std::to_string(seed), p);
      const std::string pi = WriteRandomPiList(cnf, p.numVars, rng);
      const std::vector<std::string> args =
          SweepArgs({"-E", "-a", "-v", "-e", std::to_string(seed)}, optionSets[s], cnf);
      const RunResult r = draxen_test::RunDraxen(args, 60);
      const Answer a = ParseAnswer(r, p.numVars);
      const std::string failure = JudgeDecision(p, cnf, r, a, mayCycle, checkerRuns, tally);
      if (!failure.empty()) {
        ++tally.failures;
        ReportWrongRun(failure + "\nfile " + cnf + ".pi:\n" + pi, args, p, cnf, r, scratch);
      }
    }
    ExpectBothAnswers(tally, count);
  }
}

}  // namespace
}  // namespace draxen_correctness
