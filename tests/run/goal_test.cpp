// The portfolio passes the best value on to a worker by a PB file whose
// objective goal asks for better: solving that file must give exactly the
// solutions strictly better than the given one. Checked by solving it with
// draxen -I against exhaustive search over random problems: MIN and MAX
// objectives, negative coefficients, repeated literals, goals of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "formats/Goal.h"
#include "support/Oracle.h"
#include "support/TestSupport.h"

using namespace draxen_oracle;

namespace {

Problem RandomObjectiveProblem(std::mt19937& rng) {
  Problem p;
  p.numVars = Uniform(rng, 2, 9);
  const Assignment planted = RandomAssignment(rng, p.numVars);
  for (int m = Uniform(rng, 0, p.numVars + 2); m > 0; --m)
    p.clauses.push_back(PlantedClause(rng, p.numVars, Uniform(rng, 1, std::min(3, p.numVars)), planted, 0.8));
  if (Chance(rng, 0.4)) {  // a side constraint
    PBBlock side;
    side.type = PBType::GE;
    side.terms = RandomTerms(rng, p.numVars, Uniform(rng, 1, p.numVars), -4, 6, 0.2);
    side.goal = TermSum(side.terms, planted);
    p.blocks.push_back(side);
  }
  PBBlock objective;
  objective.objective = Chance(rng, 0.5) ? ObjectiveKind::Min : ObjectiveKind::Max;
  objective.type = objective.objective == ObjectiveKind::Min ? PBType::SE : PBType::GE;
  objective.terms = RandomTerms(rng, p.numVars, Uniform(rng, 1, p.numVars + 3), -9, 12, 0.25);
  // A goal that every assignment meets, or one of the file's own that cuts some off.
  const long long low = SumOfNegative(objective.terms), high = SumOfPositive(objective.terms);
  const bool cut = Chance(rng, 0.3);
  const long long planted_value = TermSum(objective.terms, planted);
  objective.goal = objective.type == PBType::SE ? (cut ? planted_value : high) : (cut ? planted_value : low);
  p.blocks.insert(p.blocks.begin() + Uniform(rng, 0, static_cast<int>(p.blocks.size())), objective);
  return p;
}

}  // namespace

TEST(PortfolioGoal, TighterGoalKeepsExactlyTheBetterSolutions) {
  Scratch dir;
  std::mt19937 rng(1912);
  int optima = 0, none = 0;
  for (int round = 0; round < 80; ++round) {
    const Problem p = RandomObjectiveProblem(rng);
    const std::string cnf = WriteProblem(dir, "g" + std::to_string(round), p);
    // A solution to be beaten: a random one of the problem's models.
    std::vector<Assignment> models;
    for (Assignment a = 0; a < (Assignment{1} << p.numVars); ++a)
      if (Satisfies(p, a)) models.push_back(a);
    if (models.empty()) continue;
    const Assignment given = models[static_cast<std::size_t>(Uniform(rng, 0, static_cast<int>(models.size()) - 1))];
    draxen_run::Assignment values(static_cast<std::size_t>(p.numVars) + 1, -1);
    for (int v = 1; v <= p.numVars; ++v) values[static_cast<std::size_t>(v)] = LitTrue(v, given) ? 1 : -1;

    const draxen_run::GoalFile goals(cnf + ".pb", p.numVars);
    ASSERT_TRUE(goals.usable());
    const std::string tight = dir.Path("t" + std::to_string(round) + ".cnf");
    std::filesystem::copy_file(cnf, tight);
    ASSERT_TRUE(goals.Write(values, tight + ".pb"));

    // The same problem with the objective's goal just past the given value.
    Problem expected = p;
    PBBlock& objective = expected.blocks[static_cast<std::size_t>(expected.ObjectiveBlock())];
    const long long value = TermSum(objective.terms, given);
    objective.goal = objective.type == PBType::SE ? value - 1 : value + 1;
    const std::vector<std::string> args = {"-f", tight, "-I", "-a", "-E", "-D", "1"};
    const RunResult r = draxen_test::RunDraxen(args, 30);
    bool timedOut = false;
    const std::string wrong =
        JudgeOptimisation(expected, tight, args, r, ParseAnswer(r, p.numVars), round % 10 == 0, timedOut);
    EXPECT_EQ(wrong, "") << "round " << round << "\n" << PBText(p) << "\n" << draxen_test::ReadFileBytes(tight + ".pb");
    (EvaluateAll(expected).Satisfiable() ? optima : none) += 1;
  }
  EXPECT_GT(optima, 10);
  EXPECT_GT(none, 10);
}
