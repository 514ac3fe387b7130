// Random small optimisation problems (MIN and MAX objectives, with and without
// side constraints, negative objective coefficients, infeasible problems and
// problems settled at level 0), optimised by the draxen binary under -I with
// a table of loop options. The reported "Optimal Soln  : V" must be the
// exhaustive optimum of the objective's normalised value, and "No optimal
// solution" (or a proof of unsatisfiability before the report) must come
// exactly when the problem has no solution. Every solution the loop prints
// must satisfy the problem as written, and the last one must have value V.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

Clause RandomClause(std::mt19937& rng, int numVars, Assignment planted, double keep) {
  const int length = std::min(numVars, Uniform(rng, 1, 3));
  return PlantedClause(rng, numVars, length, planted, keep);
}

PBBlock SideBlock(std::mt19937& rng, int numVars, Assignment planted) {
  PBBlock b;
  const int type = Uniform(rng, 0, 2);
  b.type = type == 0 ? PBType::GE : type == 1 ? PBType::SE : PBType::E;
  b.terms = RandomTerms(rng, numVars, Uniform(rng, 1, std::min(6, numVars + 1)), -6, 6, 0.2);
  const long long s = TermSum(b.terms, planted);
  const int against = Chance(rng, 0.2) ? Uniform(rng, 1, 2) : 0;
  switch (b.type) {
    case PBType::GE:
      b.goal = s - Uniform(rng, 0, 3) + against;
      break;
    case PBType::SE:
      b.goal = s + Uniform(rng, 0, 3) - against;
      break;
    case PBType::E:
      b.goal = s + (against != 0 ? 1 : 0);
      break;
  }
  return b;
}

// The objective block of kind `kind` (Min: an SE block, Max: a GE block).
// A wide objective has many terms and large coefficients, so that the loop
// moves its goal many times.
PBBlock ObjectiveBlock(std::mt19937& rng, int numVars, ObjectiveKind kind, bool wide) {
  PBBlock b;
  b.objective = kind;
  b.type = kind == ObjectiveKind::Min ? PBType::SE : PBType::GE;
  if (wide)
    b.terms = RandomTerms(rng, numVars, Uniform(rng, numVars / 2, numVars + 4), -30, 40, 0.15);
  else
    b.terms = RandomTerms(rng, numVars, Uniform(rng, 1, std::min(8, numVars + 2)), -5, 7, 0.25);
  if (!wide && Chance(rng, 0.03)) b.terms.clear();  // an objective without terms: always 0
  const long long low = SumOfNegative(b.terms), high = SumOfPositive(b.terms);
  const int shape = Uniform(rng, 0, 99);
  if (kind == ObjectiveKind::Min) {
    // Mostly a goal that every assignment meets; else one that cuts some off.
    b.goal = shape < 65   ? high
             : shape < 85 ? Uniform(rng, static_cast<int>(low), static_cast<int>(high))
                          : high + Uniform(rng, 1, 5);
  } else {
    b.goal = shape < 50 ? low : shape < 70 ? 0 : Uniform(rng, static_cast<int>(low), static_cast<int>(high));
  }
  return b;
}

Problem RandomOptimisation(std::mt19937& rng) {
  Problem p;
  const bool wide = Chance(rng, 0.3);
  p.numVars = wide ? Uniform(rng, 8, 14) : Uniform(rng, 3, 11);
  const Assignment planted = RandomAssignment(rng, p.numVars);
  const ObjectiveKind kind = Chance(rng, 0.5) ? ObjectiveKind::Min : ObjectiveKind::Max;
  if (Chance(rng, wide ? 0.8 : 0.6)) {
    const int clauses = wide ? Uniform(rng, p.numVars, 2 * p.numVars) : Uniform(rng, 0, p.numVars);
    for (int m = clauses; m > 0; --m) p.clauses.push_back(RandomClause(rng, p.numVars, planted, 0.85));
    for (int k = Uniform(rng, 0, 3); k > 0; --k) p.blocks.push_back(SideBlock(rng, p.numVars, planted));
  }
  const int settle = Uniform(rng, 0, 99);
  if (settle < 8) {  // every variable fixed by a unit clause: settled at level 0
    for (int v = 1; v <= p.numVars; ++v) p.clauses.push_back({LitTrue(v, planted) ? v : -v});
  } else if (settle < 14) {  // some variables fixed
    for (int v = 1; v <= p.numVars; ++v)
      if (Chance(rng, 0.5)) p.clauses.push_back({LitTrue(v, planted) ? v : -v});
  }
  const PBBlock objective = ObjectiveBlock(rng, p.numVars, kind, wide);
  p.blocks.insert(p.blocks.begin() + Uniform(rng, 0, static_cast<int>(p.blocks.size())), objective);
  return p;
}

// An "E" objective: every solution has the same value, which the loop reports.
Problem RandomEqualityObjective(std::mt19937& rng) {
  Problem p = RandomOptimisation(rng);
  PBBlock& objective = p.blocks[p.ObjectiveBlock()];
  objective.type = PBType::E;
  const Assignment a = RandomAssignment(rng, p.numVars);
  objective.goal = TermSum(objective.terms, a) + (Chance(rng, 0.15) ? 1 : 0);
  return p;
}

struct OptOptionSet {
  const char* name;
  std::vector<std::string> options;
  unsigned seedBase;
};

void PrintTo(const OptOptionSet& set, std::ostream* os) { *os << set.name << " (" << Joined(set.options) << ")"; }

const OptOptionSet kOptionSets[] = {
    {"StepSearch", {}, 200000},
    {"BinarySearch", {"-H"}, 201000},
    {"Backtracking", {"-C"}, 202000},
    {"BoundCheck", {"-N"}, 203000},
    {"BinarySearchBoundCheck", {"-H", "-N"}, 204000},
    {"BacktrackingBoundCheck", {"-C", "-N"}, 205000},
    {"BinarySearchBacktracking", {"-H", "-C"}, 206000},
    {"BinarySearchBacktrackingBoundCheck", {"-H", "-C", "-N"}, 207000},
    {"FixedOrder", {"-D", "0"}, 208000},
    {"Vsids", {"-D", "1"}, 209000},
    {"VsidsBinarySearch", {"-D", "1", "-H"}, 210000},
    {"VsidsBacktrackingBoundCheck", {"-D", "1", "-C", "-N"}, 211000},
    {"VsidsBinarySearchRestarts", {"-D", "1", "-H", "-N", "-S", "3", "-b", "2"}, 212000},
    {"BacktrackingRandomBacktracks", {"-C", "-B", "3", "-G", "2", "-S", "2", "-z"}, 213000},
    {"VsidsBinarySearchFlipping", {"-D", "1", "-H", "-C", "-B", "5", "-s", "-w"}, 214000},
    {"VsidsExtensions", {"-D", "1", "-K", "-u", "2", "-p"}, 215000},
    {"BinarySearchBacktrackingExtensions", {"-H", "-C", "-K", "-u", "1", "-p", "-R", "3"}, 216000},
    {"FastCore", {"--fast"}, 217000},
    {"FastCoreLuby", {"--fast-luby", "--fast-reduce", "5"}, 218000},
    {"FastCoreTarget", {"--fast-target"}, 219000},
    {"FastCoreCuttingPlanes", {"--fast-cp", "--fast-reduce", "5"}, 220000},
};

// Runs one problem and returns what is wrong with its answer, or "" when it
// is right (see JudgeOptimisation).
std::string CheckOptimisation(const Problem& p, const std::string& cnf, const std::vector<std::string>& args,
                              bool runChecker, RunResult& r, bool& timedOut) {
  r = draxen_test::RunDraxen(args, 30);
  return JudgeOptimisation(p, cnf, args, r, ParseAnswer(r, p.numVars), runChecker, timedOut);
}

class RandomOptimisationTest : public ::testing::TestWithParam<OptOptionSet> {};

TEST_P(RandomOptimisationTest, ReportsTheExhaustiveOptimum) {
  const OptOptionSet& set = GetParam();
  const int count = FullSweep() ? 500 : 40;
  Scratch scratch;
  int feasible = 0, infeasible = 0, failures = 0, cycled = 0;
  for (int i = 0; i < count && failures < 3; ++i) {
    const unsigned seed = set.seedBase + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    const Problem p = RandomOptimisation(rng);
    (EvaluateAll(p).Satisfiable() ? feasible : infeasible) += 1;
    const std::string cnf = WriteProblem(scratch, "o" + std::to_string(seed), p);
    const std::vector<std::string> args = SweepArgs({"-E", "-a", "-I", "-e", std::to_string(seed)}, set.options, cnf);
    RunResult r;
    bool timedOut = false;
    const std::string failure = CheckOptimisation(p, cnf, args, i < 4, r, timedOut);
    cycled += timedOut ? 1 : 0;
    if (!failure.empty()) {
      ++failures;
      ReportWrongRun(failure, args, p, cnf, r, scratch);
    }
  }
  EXPECT_LE(cycled, count / 10) << "too many runs without an answer";
  EXPECT_GE(feasible, count / 2) << "too few feasible problems";
  EXPECT_GE(infeasible, 1) << "no infeasible problem";
  RecordProperty("feasible", feasible);
  RecordProperty("infeasible", infeasible);
  RecordProperty("cycled", cycled);
}

INSTANTIATE_TEST_SUITE_P(OptionSets, RandomOptimisationTest, ::testing::ValuesIn(kOptionSets),
                         [](const ::testing::TestParamInfo<OptOptionSet>& info) {
                           return std::string(info.param.name);
                         });

// -I under -v with random lists of decision variables: a solution counts only
// once the objective's variables all have values and every clause and block
// holds, so the reported optimum is still the exhaustive one.
TEST(RandomOptimisationPiList, ReportsTheExhaustiveOptimum) {
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"-H"}, {"-C", "-N"}, {"-D", "1"}, {"-D", "1", "-H", "-C", "-S", "3"}, {"-D", "0", "-z", "-N", "-H"}};
  const int count = FullSweep() ? 300 : 30;
  int failures = 0;
  for (std::size_t s = 0; s < optionSets.size(); ++s) {
    SCOPED_TRACE(Joined(optionSets[s]));
    Scratch scratch;
    for (int i = 0; i < count && failures < 3; ++i) {
      const unsigned seed = 250000 + static_cast<unsigned>(s * 1000 + i);
      std::mt19937 rng(seed);
      const Problem p = RandomOptimisation(rng);
      const std::string cnf = WriteProblem(scratch, "u" + std::to_string(seed), p);
      const std::string pi = WriteRandomPiList(cnf, p.numVars, rng);
      const std::vector<std::string> args =
          SweepArgs({"-E", "-a", "-I", "-v", "-e", std::to_string(seed)}, optionSets[s], cnf);
      RunResult r;
      bool timedOut = false;
      const std::string failure = CheckOptimisation(p, cnf, args, i < 2, r, timedOut);
      if (!failure.empty()) {
        ++failures;
        ReportWrongRun(failure + "\nfile " + cnf + ".pi:\n" + pi, args, p, cnf, r, scratch);
      }
    }
  }
}

// An "E" objective cannot be moved: the loop stops at the first solution and
// reports its value, which every solution shares.
TEST(RandomOptimisationEquality, ReportsTheCommonValue) {
  const std::vector<std::vector<std::string>> optionSets = {{}, {"-H"}, {"-C", "-N"}, {"-D", "1", "-H", "-N"}};
  const int count = FullSweep() ? 200 : 12;
  Scratch scratch;
  int failures = 0;
  for (std::size_t s = 0; s < optionSets.size(); ++s) {
    for (int i = 0; i < count && failures < 3; ++i) {
      const unsigned seed = 300000 + static_cast<unsigned>(s * 1000 + i);
      std::mt19937 rng(seed);
      const Problem p = RandomEqualityObjective(rng);
      const std::string cnf = WriteProblem(scratch, "q" + std::to_string(seed), p);
      std::vector<std::string> args = {"-E", "-a", "-I", "-e", std::to_string(seed)};
      args.insert(args.end(), optionSets[s].begin(), optionSets[s].end());
      args.insert(args.end(), {"-f", cnf});
      RunResult r;
      bool timedOut = false;
      const std::string failure = CheckOptimisation(p, cnf, args, i < 2, r, timedOut);
      if (!failure.empty()) {
        ++failures;
        ReportWrongRun(failure, args, p, cnf, r, scratch);
      }
    }
  }
}

}  // namespace
}  // namespace draxen_correctness
