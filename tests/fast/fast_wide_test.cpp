// PB decision and optimisation on the fast core with coefficients small,
// near 2^31 and near 2^62, against exhaustive search in 128-bit arithmetic:
// under every optimisation mode the reported optimum is the exhaustive one,
// every printed model satisfies the problem as written and has the value
// reported, and the values only improve.
#include <gtest/gtest.h>

#include "support/Oracle.h"
#include "support/Oracle64.h"

namespace {

using namespace draxen_oracle;

// Generates random PB problems from fixed seeds, runs the binary on each under one option set, and
// judges the parsed output against full enumeration. Each option set is one test instance, which
// walks through the coefficient scales itself. Seeds do not depend on the option set, so every
// mode faces the same problems.
struct Mode {
  const char* name;
  std::vector<std::string> options;
};

// The names become test name suffixes, where GoogleTest wants unique names of letters, digits and
// underscores: hence CoresLinear for the option cores-linear.
const Mode kModes[] = {
    {"Linear", {"--fast"}},
    {"LinearLuby", {"--fast-luby", "--fast-reduce", "5"}},
    {"Cores", {"--fast", "--fast-opt", "cores"}},
    {"CoresLinear", {"--fast-target", "--fast-opt", "cores-linear"}},
    {"LinearCuttingPlanes", {"--fast-cp", "--fast-reduce", "5"}},
    {"CoresCuttingPlanes", {"--fast-cp", "--fast-opt", "cores"}},
    {"CoresLinearCuttingPlanes", {"--fast-target", "--fast-cp", "--fast-opt", "cores-linear"}},
};

const WeightScale kScales[] = {WeightScale::Small, WeightScale::Near2To31, WeightScale::Near2To62};

class FastWide : public ::testing::TestWithParam<Mode> {};

TEST_P(FastWide, OptimaAndAnswersAgreeWithExhaustiveSearch) {
  const Mode& mode = GetParam();
  const int count = FullSweep() ? 150 : 15;
  Scratch scratch;
  // Shared by the scales: after three wrong runs the remaining scales run nothing either.
  int failures = 0;
  for (WeightScale scale : kScales) {
    SCOPED_TRACE(WeightScaleName(scale));
    for (int i = 0; i < count && failures < 3; ++i) {
      // With i below 150, steps of 1000 keep the scales' seeds apart.
      const unsigned seed = 300000u + static_cast<unsigned>(i) + 1000u * static_cast<unsigned>(scale);
      std::mt19937 rng(seed);
      // Every third problem, from i = 0, is a decision: 5 of 15 in the short sweep, the other 10
      // optimise.
      const bool optimise = i % 3 != 0;
      const Problem p = RandomWidePB(rng, Uniform(rng, 3, 10), scale, optimise);
      const std::string cnf = WriteProblem(scratch, "w" + std::to_string(seed), p);
      std::vector<std::string> lead = {"-E", "-a", "-e", std::to_string(seed)};
      if (optimise) lead.push_back("-I");
      const std::vector<std::string> args = SweepArgs(lead, mode.options, cnf);
      const RunResult r = draxen_test::RunDraxen(args, 60);
      const Answer a = ParseAnswer(r, p.numVars);
      const WideExhaustive truth = EvaluateAllWide(p);
      // Empty means the run passed; a later finding replaces an earlier one.
      std::string wrong;
      for (Assignment m : a.assignments)
        if (!WideSatisfies(p, m)) wrong = "a printed model breaks the problem";
      if (!truth.Satisfiable()) {
        if (!a.assignments.empty() || a.optimumLine) wrong = "an answer to an unsatisfiable problem";
      } else if (a.assignments.empty()) {
        wrong = "no model of a satisfiable problem";
      } else if (optimise) {
        const PBBlock& objective = p.blocks[static_cast<std::size_t>(p.ObjectiveBlock())];
        const NormalBlock normal = Normalise(objective, p.numVars);
        const bool minimise = objective.type == PBType::SE;
        const Wide best = minimise ? truth.minValue : truth.maxValue;
        Wide last = 0;
        for (std::size_t k = 0; k < a.assignments.size(); ++k) {
          const Wide v = NormalisedWideValue(normal, a.assignments[k]);
          // The report prints the last model once more when it ends in SAT.
          const bool repeated = k > 0 && a.assignments[k] == a.assignments[k - 1];
          // Improvement is strict. When minimising, values 9, 7 and 7 pass if the last two are the
          // same assignment; 9, 7, 8 fail, as do two different models of value 7.
          if (k > 0 && !repeated && (minimise ? v >= last : v <= last)) wrong = "a printed model does not improve";
          last = v;
        }
        // After the loop last holds the final model's value, so both it and the reported optimum
        // must equal the exhaustive best.
        if (!a.optimumLine || static_cast<Wide>(a.optimum) != best || last != best)
          wrong = "optimum " + std::to_string(a.optimum) + " and last model " + WideText(last) + ", exhaustive " +
                  WideText(best);
      }
      if (!wrong.empty()) {
        ++failures;
        ReportWrongRun(wrong, args, p, cnf, r, scratch);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FastWide, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
