// draxen-run on the fast core: OPB and WCNF answered by the fast core's
// configurations and held against brute force and draxen-check, values past
// the specified core's 32-bit limits (coefficients near 2^31 and 2^62, MaxSAT
// weights near 2^62) solved by fast-core workers only, a specified-core
// configuration forced on such a problem refused with one line, and values
// past 64 bits refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Oracle64.h"
#include "support/TestSupport.h"

using namespace draxen_oracle;
using draxen_test::RunProgram;
using draxen_test::RunResult;
using draxen_test::WriteFile;

namespace {

const std::string kRun = DRAXEN_RUN_BINARY;

// The "s", "o" and "v" lines of an answer, and the workers it names.
struct Answer {
  std::vector<std::string> statuses;
  std::vector<std::string> values;   // "o" values as written (they may pass 2^63 in no case)
  std::string vText;                 // the "v" lines' contents, joined by blanks
  std::vector<std::string> configs;  // "c configuration X:" / "c worker k: X:" names
};

Answer Parse(const std::string& out) {
  Answer a;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("s ", 0) == 0) a.statuses.push_back(line.substr(2));
    if (line.rfind("o ", 0) == 0) a.values.push_back(line.substr(2));
    if (line.rfind("v ", 0) == 0) a.vText += line.substr(2) + " ";
    for (const char* head : {"c configuration ", "c worker "}) {
      if (line.rfind(head, 0) != 0) continue;
      std::string rest = line.substr(std::string(head).size());
      if (rest[0] >= '0' && rest[0] <= '9') rest = rest.substr(rest.find(": ") + 2);
      a.configs.push_back(rest.substr(0, rest.find(':')));
    }
  }
  return a;
}

// The assignment of "v x1 -x2 ..." (OPB) or "v 0110..." (WCNF).
Assignment ModelOf(const Answer& a, bool bits) {
  Assignment m = 0;
  std::istringstream in(a.vText);
  std::string token;
  if (bits) {
    in >> token;
    for (std::size_t k = 0; k < token.size() && k < 30; ++k)
      if (token[k] == '1') m |= Assignment{1} << k;
    return m;
  }
  while (in >> token) {
    if (token[0] == '-') continue;
    m |= Assignment{1} << (std::stoi(token.substr(1)) - 1);
  }
  return m;
}

// The OPB text of a problem whose objective block (if any) becomes the
// "min:" or "max:" line with its terms as written; returns the terms.
std::string OpbText(const Problem& p, std::vector<Term>& objective, bool& maximise) {
  std::ostringstream body;
  auto terms = [&](const std::vector<Term>& ts) {
    for (const Term& t : ts)
      body << (t.coef < 0 ? "" : "+") << t.coef << " " << (t.lit < 0 ? "~x" : "x") << std::abs(t.lit) << " ";
  };
  int count = 0;
  objective.clear();
  maximise = false;
  for (const PBBlock& b : p.blocks) {
    if (b.objective != ObjectiveKind::None) {
      objective = b.terms;
      maximise = b.objective == ObjectiveKind::Max;
      body << (maximise ? "max: " : "min: ");
      terms(b.terms);
      body << ";\n";
      continue;
    }
    terms(b.terms);
    body << (b.type == PBType::GE ? ">= " : b.type == PBType::SE ? "<= " : "= ") << b.goal << " ;\n";
    ++count;
  }
  for (const Clause& c : p.clauses) {
    std::vector<Term> ts;
    for (int lit : c) ts.push_back(Term{lit, 1});
    terms(ts);
    body << ">= 1 ;\n";
    ++count;
  }
  return "* #variable= " + std::to_string(p.numVars) + " #constraint= " + std::to_string(count) + "\n" + body.str();
}

// Runs draxen-run on text written to path and holds the answer against the
// expected status and optimum, and against draxen-check.
void RunAndHold(const Scratch& dir, const std::string& path, const std::string& text,
                const std::vector<std::string>& options, int status, const std::string& best,
                const std::function<std::string(const Answer&)>& valueOfModel) {
  WriteFile(path, text);
  std::vector<std::string> args = {"--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(path);
  const RunResult r = RunProgram(kRun, args, 120);
  SCOPED_TRACE(text + r.out + r.err);
  EXPECT_EQ(r.status, status);
  const Answer a = Parse(r.out);
  ASSERT_EQ(a.statuses.size(), 1u);
  if (status == 30) {
    ASSERT_FALSE(a.values.empty());
    EXPECT_EQ(a.values.back(), best);
    EXPECT_EQ(valueOfModel(a), best);
  }
  WriteFile(dir.Path("answer"), r.out);
  std::vector<std::string> check;
  for (std::size_t k = 0; k + 1 < options.size(); ++k)
    if (options[k] == "--format") check = {"--format", options[k + 1]};
  check.insert(check.end(), {path, dir.Path("answer")});
  const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, check, 60);
  EXPECT_EQ(checked.status, status == 20 ? 3 : 0) << checked.out << checked.err;
}

// Random OPB problems with coefficients of every scale, on the fast core's
// configurations: the optimum and the model's value agree with brute force.
// Past 32 bits draxen-run picks fast-core workers by itself.
TEST(DraxenRunFastCore, OpbOptimaAgreeWithBruteForceAtEveryScale) {
  Scratch dir;
  std::mt19937 rng(31);
  int outcomes[3] = {0, 0, 0};
  for (WeightScale scale : {WeightScale::Small, WeightScale::Near2To31, WeightScale::Near2To62}) {
    for (int round = 0; round < 10; ++round) {
      const Problem p = RandomWidePB(rng, Uniform(rng, 1, 7), scale, round % 5 != 0);
      std::vector<Term> objective;
      bool maximise = false;
      const std::string text = OpbText(p, objective, maximise);
      Problem constraints = p;
      const int obj = p.ObjectiveBlock();
      if (obj >= 0) constraints.blocks.erase(constraints.blocks.begin() + obj);
      const WideExhaustive all = EvaluateAllWide(constraints, objective);
      const int status = !all.Satisfiable() ? 20 : obj >= 0 ? 30 : 10;
      ++outcomes[status / 10 - 1];
      const std::string best = WideText(maximise ? all.maxValue : all.minValue);
      std::vector<std::string> options = {"--jobs", round % 3 == 2 ? "2" : "1"};
      if (scale == WeightScale::Small)
        options.insert(options.end(), {"--config", obj >= 0 ? "fast-linear" : "fast-pb"});
      SCOPED_TRACE(std::string(WeightScaleName(scale)) + " round " + std::to_string(round));
      RunAndHold(dir, dir.Path("w.opb"), text, options, status, best, [&](const Answer& a) {
        const Assignment m = ModelOf(a, false);
        EXPECT_TRUE(WideSatisfies(constraints, m));
        return WideText(WideTermSum(objective, m));
      });
    }
  }
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[2], 0);
}

// Random MaxSAT instances in both forms with weights near 2^31 and 2^62.
TEST(DraxenRunFastCore, MaxSatOptimaAgreeWithBruteForceAtEveryScale) {
  Scratch dir;
  std::mt19937 rng(62);
  for (WeightScale scale : {WeightScale::Small, WeightScale::Near2To31, WeightScale::Near2To62}) {
    for (int round = 0; round < 8; ++round) {
      const WcnfInstance inst = RandomWcnf(rng, Uniform(rng, 1, 6), scale);
      const MaxSatOptimum best = BestCost(inst);
      const bool classic = round % 2 == 0;
      // The format given: an instance of soft clauses alone reads as CNF.
      std::vector<std::string> options = {"--format", "wcnf", "--jobs", round % 3 == 2 ? "2" : "1"};
      if (scale == WeightScale::Small) options.insert(options.end(), {"--config", "fast-linear"});
      SCOPED_TRACE(std::string(WeightScaleName(scale)) + " round " + std::to_string(round));
      RunAndHold(dir, dir.Path("m.wcnf"), classic ? ClassicWcnfText(inst) : WcnfText(inst), options,
                 best.feasible ? 30 : 20, WideText(best.cost),
                 [&](const Answer& a) { return WideText(Cost(inst, ModelOf(a, true))); });
    }
  }
}

// The example: an objective whose sum passes 2^31 runs on fast-core
// workers only; forcing a configuration of the specified core is one line.
TEST(DraxenRunFastCore, PastThirtyTwoBitsOnlyTheFastCoreRuns) {
  Scratch dir;
  const std::string path = dir.Path("big.opb");
  const std::string text =
      "* #variable= 3 #constraint= 2\nmin: +2000000000 x1 +2000000000 x3 ;\n+1 x1 +1 x2 +1 x3 >= 2 ;\n"
      "+1 ~x1 +1 ~x3 >= 1 ;\n";
  WriteFile(path, text);
  for (const char* jobs : {"1", "3"}) {
    const RunResult r = RunProgram(kRun, {"--jobs", jobs, path}, 60);
    EXPECT_EQ(r.status, 30) << r.out << r.err;
    const Answer a = Parse(r.out);
    ASSERT_FALSE(a.values.empty()) << r.out;
    EXPECT_EQ(a.values.back(), "2000000000");
    EXPECT_EQ(a.configs.size(), std::stoul(jobs)) << r.out;
    for (const std::string& config : a.configs) EXPECT_EQ(config.rfind("fast", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("past the 32-bit limits of draxen's own core (line 2: "), std::string::npos) << r.out;
  }
  const RunResult forced = RunProgram(kRun, {"--config", "vsids-w", path}, 60);
  EXPECT_EQ(forced.status, 1);
  EXPECT_EQ(forced.err,
            "Error: " + path +
                ":2: the solver's 32-bit limits: the goal 4000000000 is beyond the 32-bit range; the configuration "
                "vsids-w runs on draxen's own core, whose limits are 32-bit (a fast-core configuration such as "
                "fast-linear takes it)\n");
  EXPECT_EQ(forced.out.find("\ns "), std::string::npos) << forced.out;
  // Within 32 bits the specified core's configurations take the problem.
  WriteFile(path, "* #variable= 2 #constraint= 1\nmin: +2 x1 +3 x2 ;\n+1 x1 +1 x2 >= 1 ;\n");
  const RunResult small = RunProgram(kRun, {"--jobs", "1", "--config", "vsids-w", path}, 60);
  EXPECT_EQ(small.status, 30);
  EXPECT_EQ(Parse(small.out).configs, std::vector<std::string>{"vsids-w"}) << small.out;
  EXPECT_EQ(Parse(small.out).values.back(), "2") << small.out;
}

// Values past 64 bits, or sums that would pass them, are refused with their line.
TEST(DraxenRunFastCore, PastSixtyFourBitsIsAnError) {
  Scratch dir;
  struct Row {
    const char* name;
    const char* file;
    std::string text;
    const char* expect;  // after "Error: <path>"
  };
  const std::string h = "* #variable= 2 #constraint= 1\n";
  const std::vector<Row> rows = {
      {"an OPB coefficient of 2^63", "a.opb", h + "+9223372036854775808 x1 >= 1 ;\n",
       ":2: the number '+9223372036854775808' is beyond the 64-bit range"},
      {"an OPB coefficient of -2^63", "a.opb", h + "-9223372036854775808 x1 >= -1 ;\n",
       ":2: the coefficient -9223372036854775808 is beyond the 64-bit range"},
      {"an OPB right-hand side of -2^63", "a.opb", h + "+1 x1 >= -9223372036854775808 ;\n",
       ":2: the right-hand side -9223372036854775808 is beyond the 64-bit range"},
      {"an OPB objective summing past 2^63-1", "a.opb", h + "min: +9223372036854775807 x1 +1 x2 ;\n+1 x1 >= 1 ;\n",
       ":2: the solver's 64-bit limits: the coefficients sum to"},
      {"an OPB constraint whose normal goal passes 2^63-1", "a.opb", h + "-1 x1 +1 x2 >= 9223372036854775807 ;\n",
       ":2: the solver's 64-bit limits: moving the negative coefficients"},
      {"an OPB constraint written past 64 bits", "a.opb",
       h + "+9223372036854775807 x1 -9223372036854775807 x1 +5 x2 >= 1 ;\n",
       ":2: the solver's 64-bit limits: the coefficients as written add up to 18446744073709551619, beyond 64 bits"},
      {"WCNF weights past 2^63-1", "a.wcnf", "h 1 2 0\n9223372036854775807 1 0\n1 2 0\n",
       ":3: the soft clause weights add up to more than 9223372036854775807, beyond 64 bits"},
      {"an empty soft clause of weight 2^64-1", "a.wcnf", "p wcnf 2 2\n18446744073709551615 0\n2 1 0\n",
       ":2: the soft clause weights add up to more than 9223372036854775807, beyond 64 bits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.Path(row.file);
    WriteFile(path, row.text);
    const RunResult r = RunProgram(kRun, {"--quiet", path}, 60);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err.rfind("Error: " + path + row.expect, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
