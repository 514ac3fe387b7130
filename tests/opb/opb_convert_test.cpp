// draxen-opb convert: the pair it writes has exactly the solutions of the OPB
// file, its objective block maps back to the OPB value through the recorded
// scale and offset, and bad input is refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>

#include "opb/Opb.h"
#include "opb/OpbTestSupport.h"

using namespace opb_test;

namespace {

// Converts text with the given flags; the run must succeed.
Pair ConvertText(const Scratch& dir, const std::string& text, const std::vector<std::string>& flags) {
  const std::string opb = dir.Path("in.opb");
  draxen_test::WriteFile(opb, text);
  std::vector<std::string> args = {"convert"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(opb);
  args.push_back(dir.Path("out.cnf"));
  const RunResult r = RunOpb(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadPair(dir.Path("out.cnf"));
}

}  // namespace

// Every assignment of random small instances: feasible in the OPB file
// exactly when it satisfies every clause and PB block of the pair, and the
// OPB objective equals scale * trueSum + offset, trueSum being the
// normalised value (the raw block sum less its minimum over all assignments,
// since the normalised terms are all positive and each variable occurs once).
TEST(OpbConvert, PairHasTheSolutionsAndObjectiveOfTheOpbFile) {
  std::mt19937 rng(20240611);
  const std::vector<std::vector<std::string>> flagSets = {{}, {"--max"}, {"--all-pb"}, {"--max", "--all-pb"}};
  int clausesSeen = 0, blocksSeen = 0;
  for (int round = 0; round < 100; ++round) {
    const OpbInstance inst = RandomOpbInstance(rng);
    const std::string text = OpbText(inst, rng);
    const std::vector<std::string>& flags = flagSets[static_cast<std::size_t>(round) % flagSets.size()];
    const bool asMax = std::find(flags.begin(), flags.end(), "--max") != flags.end();
    const bool allPB = std::find(flags.begin(), flags.end(), "--all-pb") != flags.end();
    Scratch dir;
    const Pair pair = ConvertText(dir, text, flags);
    SCOPED_TRACE("round " + std::to_string(round) + "\n" + text);

    ASSERT_EQ(pair.numVars, inst.constraints.numVars);
    ASSERT_EQ(pair.declaredClauses, static_cast<int>(pair.clauses.size()));
    if (allPB) {
      EXPECT_TRUE(pair.clauses.empty());
    } else {
      EXPECT_GE(pair.clauses.size(), inst.spelledClauses);  // every spelling is recognised
    }
    clausesSeen += static_cast<int>(pair.clauses.size());
    ASSERT_TRUE(pair.haveOffset && pair.haveScale);

    const PBBlock* objective = nullptr;
    std::size_t firstConstraint = 0;
    if (inst.hasObjective) {
      ASSERT_FALSE(pair.blocks.empty());
      objective = &pair.blocks[0];
      firstConstraint = 1;
      const bool maxBlock = inst.maximise || asMax;
      EXPECT_EQ(objective->objective, maxBlock ? ObjectiveKind::Max : ObjectiveKind::Min);
      EXPECT_EQ(objective->type, maxBlock ? PBType::GE : PBType::SE);
      EXPECT_EQ(pair.scale, inst.maximise || !asMax ? 1 : -1);
    } else {
      EXPECT_EQ(pair.offset, 0);
    }
    for (std::size_t k = firstConstraint; k < pair.blocks.size(); ++k) {
      EXPECT_EQ(pair.blocks[k].objective, ObjectiveKind::None);
      for (const Term& t : pair.blocks[k].terms) EXPECT_NE(t.coef, 0);  // the solver refuses zero coefficients
    }
    blocksSeen += static_cast<int>(pair.blocks.size() - firstConstraint);

    long long minRaw = std::numeric_limits<long long>::max();
    if (objective != nullptr)
      for (Assignment mask = 0; mask < (1u << inst.constraints.numVars); ++mask)
        minRaw = std::min(minRaw, TermSum(objective->terms, mask));
    for (Assignment mask = 0; mask < (1u << inst.constraints.numVars); ++mask) {
      bool pairFeasible = true;
      for (const auto& clause : pair.clauses) pairFeasible = pairFeasible && ClauseSatisfied(clause, mask);
      for (std::size_t k = firstConstraint; k < pair.blocks.size(); ++k)
        pairFeasible = pairFeasible && BlockSatisfied(pair.blocks[k], mask);
      ASSERT_EQ(pairFeasible, Satisfies(inst.constraints, mask)) << "assignment mask " << mask;
      if (objective == nullptr) continue;
      // The objective's own goal never excludes an assignment.
      ASSERT_TRUE(BlockSatisfied(*objective, mask)) << "objective goal, mask " << mask;
      const long long trueSum = TermSum(objective->terms, mask) - minRaw;
      ASSERT_EQ(pair.scale * trueSum + pair.offset, TermSum(inst.objective, mask)) << "mask " << mask;
    }
  }
  // The random mix really exercised both destinations.
  EXPECT_GT(clausesSeen, 50);
  EXPECT_GT(blocksSeen, 100);
}

// The value mapping, written out: "min:" and "max:" with negative
// coefficients, negated literals and a variable met twice.
TEST(OpbConvert, ObjectiveBlockAndValueMapping) {
  struct Case {
    const char* name;
    const char* objective;
    std::vector<std::string> flags;
    ObjectiveKind kind;
    std::int64_t goal;
    int scale;
    std::int64_t offset;
  };
  const std::vector<Case> cases = {
      // Goal = sum of the positive coefficients; offset = sum of the negative ones.
      {"min", "min: +3 x1 -2 x2 +4 ~x3 ;", {}, ObjectiveKind::Min, 7, 1, -2},
      {"min all positive", "min: +5 x1 +1 ~x2 ;", {}, ObjectiveKind::Min, 6, 1, 0},
      // -5 x1 moves to 5 ~x1 (goal +5), merging with 2 x1 leaves 3 ~x1 (goal -2).
      {"min repeated variable", "min: +2 x1 -5 x1 +1 x2 ;", {}, ObjectiveKind::Min, 3, 1, -3},
      // MAX of g with the goal that normalises to 0: goal = offset = sum of the negative coefficients.
      {"max", "max: +3 x1 -2 x2 -4 ~x3 ;", {}, ObjectiveKind::Max, -6, 1, -6},
      {"max all positive", "max: +1 x1 +7 x2 ;", {}, ObjectiveKind::Max, 0, 1, 0},
      // min f written as MAX of -f: value = -trueSum + (sum of f's positive coefficients).
      {"min as max", "min: +3 x1 -2 x2 +4 ~x3 ;", {"--max"}, ObjectiveKind::Max, -7, -1, 7},
      {"max with --max", "max: +3 x1 -2 x2 ;", {"--max"}, ObjectiveKind::Max, -2, 1, -2},
      {"empty min", "min: ;", {}, ObjectiveKind::Min, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    const Pair pair = ConvertText(dir, std::string("* #variable= 3 #constraint= 0\n") + c.objective + "\n", c.flags);
    ASSERT_EQ(pair.blocks.size(), 1u);
    EXPECT_EQ(pair.blocks[0].objective, c.kind);
    EXPECT_EQ(pair.blocks[0].goal, c.goal);
    EXPECT_EQ(pair.scale, c.scale);
    EXPECT_EQ(pair.offset, c.offset);
  }
}

// The mapping back from the solver's normalised value is checked: a value
// that would leave 64 bits gives nothing (a value no solution has), never a
// wrapped number.
TEST(OpbConvert, ValueMappingPastSixtyFourBitsGivesNothing) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max(), least = std::numeric_limits<std::int64_t>::min();
  struct Case {
    draxen_opb::ValueMap map;
    std::int64_t trueSum;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {{1, -2}, 7, 5},
      {{-1, 7}, 3, 4},
      {{1, most}, 0, most},
      {{1, most}, 1, std::nullopt},
      {{-1, least}, 1, std::nullopt},
      {{-1, 0}, least, std::nullopt},
      {{1, -1}, least, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.map.ToOpb(c.trueSum), c.value) << c.map.scale << " " << c.map.offset;
}

// Clauses go to the CNF file however they are spelt; other constraints keep
// their terms, relation and right-hand side as written.
TEST(OpbConvert, ClausesToCnfOtherConstraintsAsWritten) {
  Scratch dir;
  const Pair pair = ConvertText(dir,
                                "* #variable= 4 #constraint= 6\n"
                                "+1 x1 +1 ~x2 >= 1 ;\n"
                                "+1 x3 -1 x4 >= 0 ;\n"
                                "-1 x1 -1 x2 <= -1 ;\n"
                                "+2 x1 +1 x2 >= 2 ;\n"
                                "+1 x1 +1 x1 >= 1 ;\n"
                                "+1 x1 +1 x2 = 1 ;\n",
                                {});
  const std::vector<std::vector<int>> clauses = {{1, -2}, {3, -4}, {1, 2}};
  EXPECT_EQ(pair.clauses, clauses);
  ASSERT_EQ(pair.blocks.size(), 3u);
  EXPECT_EQ(pair.blocks[0].type, PBType::GE);
  EXPECT_EQ(pair.blocks[0].goal, 2);
  EXPECT_EQ(pair.blocks[1].terms.size(), 2u);  // a repeated variable stays for the solver to merge
  EXPECT_EQ(pair.blocks[2].type, PBType::E);
}

// Bad input: "Error: <file>:<line>: ...", status 1, and no output files.
TEST(OpbConvert, BadInputIsRefusedWithItsLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* message;
  };
  const std::string h = "* #variable= 3 #constraint= 1\n";
  const std::vector<Case> cases = {
      {"missing ';'", "+1 x1 >= 1\n+1 x2 >= 1 ;\n", 2, "missing ';'"},
      {"missing ';' at the end", "+1 x1 >= 1\n", 2, "missing ';'"},
      {"objective without ';'", "min: +1 x1\n+1 x2 >= 1 ;\n", 3, "relation"},
      {"objective cut by the end", "min: +1 x1\n+2 x2\n\n", 3, "not ended by ';'"},
      {"constraint cut by the end", "+1 x1 >= 1 ;\n+1 x1\n+2 x2\n* comment\n", 4, "not ended by ';'"},
      {"unknown relation >", "+1 x1 > 0 ;\n", 2, "unknown relation '>'"},
      {"unknown relation =>", "+1 x1 => 0 ;\n", 2, "unknown relation '=>'"},
      {"unknown relation ==", "+1 x1\n== 1 ;\n", 3, "unknown relation '=='"},
      {"product term", "+1 x1 x2 >= 1 ;\n", 2, "product term"},
      {"product in the objective", "min: +2 x1 ~x3 ;\n", 2, "product term"},
      {"variable beyond the header", "+1 x1 +1 x4 >= 1 ;\n", 2, "beyond the 3 variables"},
      {"variable beyond 32 bits", "+1 x99999999999 >= 1 ;\n", 2, "beyond the 3 variables"},
      {"variable 0", "+1 x0 >= 1 ;\n", 2, "numbered from x1"},
      {"coefficient beyond 32 bits", "+1 x1\n+2147483648 x2 >= 1 ;\n", 3, "32-bit"},
      {"negative coefficient beyond 32 bits", "-2147483648 x2 >= -5 ;\n", 2, "32-bit"},
      {"long number", "+1 x1 >= 123456789012345678901234567890 ;\n", 2, "32-bit"},
      {"right-hand side beyond 32 bits", "+1 x1 >= -2147483649 ;\n", 2, "32-bit"},
      {"sum beyond the solver's range", "+2147483647 x1 +1 x2 >= 1 ;\n", 2, "32-bit"},
      {"normalised goal beyond the range", "-2147483647 x1 -1 x2 >= 2147483647 ;\n", 2, "32-bit"},
      {"objective goal beyond the range", "min: +2147483647 x1 +1 x2 ;\n", 2, "32-bit"},
      {"literal without coefficient", "x1 >= 1 ;\n", 2, "no coefficient"},
      {"coefficient without literal", "+1 x1 +3 >= 1 ;\n", 2, "not followed by a literal"},
      {"constraint without relation", "+1 x1 ;\n", 2, "no relation"},
      {"relation without right-hand side", "+1 x1 >= ;\n", 2, "right-hand side"},
      {"objective with a relation", "min: +1 x1 >= 1 ;\n", 2, "relation"},
      {"second objective", "min: +1 x1 ;\nmax: +1 x2 ;\n", 3, "second objective"},
      {"unknown token", "+1 y1 >= 1 ;\n", 2, "'y1'"},
      {"coefficient glued to literal", "+1x1 >= 1 ;\n", 2, "'+1x1'"},
      {"empty statement", ";\n", 2, "empty statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    const std::string opb = dir.Path("bad.opb");
    draxen_test::WriteFile(opb, h + c.text);
    const RunResult r = RunOpb({"convert", opb, dir.Path("out.cnf")});
    EXPECT_EQ(r.status, 1);
    const std::string prefix = "Error: " + opb + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.cnf")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.cnf.pb")));
  }
}

TEST(OpbConvert, HeaderProblems) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no header", "+1 x1 >= 1 ;\n", 1, "missing header"},
      {"empty file", "", 1, "missing header"},
      {"header after a statement", "+1 x1 >= 1 ;\n* #variable= 1 #constraint= 1\n", 1, "missing header"},
      {"variable count beyond 32 bits", "* #variable= 4294967296 #constraint= 1\n", 1, "32-bit"},
      {"constraint count beyond 32 bits", "* comment\n* #variable= 2 #constraint= 99999999999\n", 2, "32-bit"},
      {"no number", "* #variable= many\n", 1, "not followed by a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    const std::string opb = dir.Path("bad.opb");
    draxen_test::WriteFile(opb, c.text);
    const RunResult r = RunOpb({"convert", opb, dir.Path("out.cnf")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error: " + opb + ":" + std::to_string(c.line) + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(OpbConvert, UsageErrors) {
  Scratch dir;
  const std::string opb = dir.Path("in.opb");
  draxen_test::WriteFile(opb, "* #variable= 1 #constraint= 0\n");
  const std::vector<std::vector<std::string>> cases = {
      {}, {"convert"}, {"convert", opb}, {"convert", "--bogus", opb, dir.Path("o.cnf")}, {"transmute", opb},
  };
  for (const auto& args : cases) {
    const RunResult r = RunOpb(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("usage: draxen-opb"), std::string::npos) << r.err;
  }
  const RunResult missing = RunOpb({"convert", dir.Path("none.opb"), dir.Path("o.cnf")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("Error: cannot open " + dir.Path("none.opb"), 0), 0u) << missing.err;
}
