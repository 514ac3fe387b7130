// PB propagation (sums, positions, status, implications) and the
// explanation of violated constraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

using Lists = std::vector<std::vector<int>>;

// Drives the PB store through hand-built and random constraints and compares its sums, statuses,
// collected implications and conflict explanations with traced or recomputed values. Tests load a
// problem with Build, then either assign literals one by one through Assign, which updates only
// the PB side, or fill ImplQueue and run the full Deduce. Collected turns the store's flat
// implication array into lists that can be compared, and is meaningful only after a call to
// collectPBImplications. Everything runs on global solver state, so the fixture resets it around
// each test, and a test that moves between levels has to keep CurrentDLevel in step itself.
class PBPropagation : public testing::Test {
 protected:
  void SetUp() override { ResetForTest(); }
  void TearDown() override { ResetForTest(); }

  // Resets again although SetUp has done so, because table-driven tests call this once per case
  // and each case must start at level 0 with nothing assigned. The CNF text goes first, since it
  // fixes the variables that the PB terms refer to.
  static void Build(const std::string& cnf, const std::string& pb) {
    ResetForTest();
    UsePB = true;
    SummarizedOutput = true;
    RandomSeed = 1;
    BuildCnf(cnf);
    BuildPB(pb);
  }
  // Assigns lit at the current level the way propagation does, without
  // walking clauses or collecting implications.  Returns true on a conflict.
  static bool Assign(int lit) {
    // The variable must be unassigned, which the random tests check before calling. Value, level
    // and the LevelVars entry are written before the PB update. UndoLevel is given just a level
    // number, so a variable has to be filed under its level here to be taken back later.
    const int v = LitVar(lit);
    Vars.VarValue[v] = LitSign(lit);
    Vars.VarDLevel[v] = CurrentDLevel;
    LevelVars[CurrentDLevel].push_back(v);
    return ThePBConst->updatePBOnAssign(v, LitSign(lit));
  }
  static PB_CONSTRAINT& C(int k) { return ThePBConst->PBConstraints[k]; }
  // The last collectPBImplications as lists: {lit} for every implied literal
  // of a group, then {0, reason variables...}.
  static Lists Collected() {
    // Each group is a slice of one flat array: implied literals in [begin, reason), reason
    // variables in [reason, end). For example, entries {2, 3, 1} with begin 0, reason 2 and end 3
    // become {2}, {3}, {0, 1}.
    const auto& entries = ThePBConst->pbImplications;
    Lists lists;
    int next = 0;
    for (const PB_IMPL_GROUP& g : ThePBConst->pbImplGroups) {
      // Groups must lie end to end with no gap or overlap; together with the size check after the
      // loop this proves that every entry belongs to exactly one group.
      EXPECT_EQ(g.begin, next);
      // A group needs at least one implied literal, but its reason may be empty, as when a
      // constraint forces something with nothing assigned.
      EXPECT_LT(g.begin, g.reason);
      EXPECT_LE(g.reason, g.end);
      for (int i = g.begin; i < g.reason; ++i) lists.push_back({entries[i]});
      // Makes a one-element list holding 0. No literal is 0, so a leading 0 tells a reason list
      // from an implied literal.
      lists.emplace_back(1, 0);
      lists.back().insert(lists.back().end(), entries.begin() + g.reason, entries.begin() + g.end);
      next = g.end;
    }
    EXPECT_EQ(next, static_cast<int>(entries.size()));
    return lists;
  }
};

TEST_F(PBPropagation, ImplicationsAndTheirReasons) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> assigned;
    Lists implications;
  };
  // Slack decides what is forced. In the GE case with weights 4, 3, 2, 1 and goal 5, x2 false
  // lowers the reachable sum from 10 to 7, so the slack is 2 and only weight 4 exceeds it; weight
  // 2 stays free. In the SE case with goal 6, x1 and -x4 contribute 1 + 2, leaving slack 3: weight
  // 4 is forced false, weight 3 is not. In the last case x3 and -x3 cancel to a constant 1, so the
  // goal drops from 3 to 2 and the term stays with coefficient 0.
  const Case cases[] = {
      {"x1 + x2 + x3 >= 2 with x1 false",
       "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n",
       {-1},
       {{2}, {3}, {0, 1}}},
      {"2 x1 + x2 <= 2 with x1 true",
       "# PBType : SE\n# PBGoal : 2\n# NumCoef : 2\nv1 c2\nv2 c1\n",
       {1},
       {{-2}, {0, 1}}},
      {"GE: only the literals whose coefficient exceeds the slack",
       "# PBType : GE\n# PBGoal : 5\n# NumCoef : 4\nv1 c4\nv2 c3\nv-3 c2\nv4 c1\n",
       {-2},
       {{1}, {0, 2}}},
      {"SE: reasons are the true literals, largest first",
       "# PBType : SE\n# PBGoal : 6\n# NumCoef : 4\nv1 c1\nv2 c4\nv3 c3\nv-4 c2\n",
       {1, -4},
       {{-2}, {0, 4, 1}}},
      {"E: both sides form a group",
       "# PBType : E\n# PBGoal : 2\n# NumCoef : 3\nv1 c2\nv2 c1\nv3 c1\n",
       {1},
       {{-2}, {-3}, {0, 1}}},
      {"a 0 term is neither forced nor a reason",
       "# PBType : SE\n# PBGoal : 3\n# NumCoef : 4\nv1 c2\nv2 c1\nv3 c1\nv-3 c1\n",
       {3, 1},
       {{-2}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 4 0\n", c.pb);
    CurrentDLevel = 1;
    for (int lit : c.assigned) ASSERT_FALSE(Assign(lit));
    // The counter is compared as a difference, so the check covers just what this one collection
    // adds.
    const int before = ThePBConst->numPBImpl;
    int listed = 0;
    // Counts the implied literals alone; reason lists start with 0 and are left out, matching what
    // collectPBImplications returns.
    for (const auto& list : c.implications) listed += list[0] != 0;
    if (listed > 0) {
      EXPECT_EQ(C(0).status, PB_IMPLYING);
    }
    EXPECT_EQ(ThePBConst->collectPBImplications(), listed);
    EXPECT_EQ(Collected(), c.implications);
    EXPECT_EQ(ThePBConst->numPBImpl, before + listed);
  }
}

// Propagation takes the PB-implied literals with their reasons.
TEST_F(PBPropagation, DeduceAssignsImpliedLiteralsWithPBReasons) {
  Build("p cnf 3 0\n", "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n");
  ++CurrentDLevel;
  // With x1 false the reachable sum is 2, equal to the goal, so the slack is 0 and both remaining
  // literals are forced with x1 as their whole reason. Once they are true the sum reaches 2 and
  // the status becomes satisfied.
  ImplQueue.push_back(-1);
  ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
  for (int v : {2, 3}) {
    EXPECT_EQ(Vars.VarValue[v], 1) << v;
    EXPECT_EQ(Vars.VarDLevel[v], 1) << v;
    EXPECT_EQ(Vars.VarReasonKind[v], ReasonKind::PB) << v;
    EXPECT_EQ(Vars.VarReason[v], std::vector<int>{1}) << v;
  }
  EXPECT_EQ(C(0).status, PB_SATISFIED);
  EXPECT_EQ(ThePBConst->numPBImpl, 2);
}

// When one literal is implied by several groups, the last group that implies
// it with the queued value gives the reason.
TEST_F(PBPropagation, DeduceTakesEachReasonFromTheLastGroupImplyingTheValue) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> queue;  // assigned from the back
    int result;              // DeduceResult value
    std::vector<int> reasonOf2;
  };
  // The first two cases differ just in queue order and expect the same reason, so the choice
  // follows constraint index and not time. In the third, the later group implies -x2, the opposite
  // of the queued value, so the reason stays with the first constraint. In the fourth, x3 true
  // uses up the goal of 1, which forces -x2 false and so implies x2 a second time, now with reason
  // x3.
  const Case cases[] = {
      {"both constraints imply x2",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv3 c1\nv2 c1\n",
       {-1, -3},
       0,
       {3}},
      {"index order, not the order in which they began to imply",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv3 c1\nv2 c1\n",
       {-3, -1},
       0,
       {3}},
      {"the second implies -x2 and is then violated",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv3 c1\nv-2 c1\n",
       {-1, -3},
       1,
       {1}},
      {"the SE side of an E constraint implies x2 again",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
       "# PBType : E\n# PBGoal : 1\n# NumCoef : 3\nv3 c1\nv-2 c1\nv4 c1\n",
       {-1, 3},
       0,
       {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 4 0\n", c.pb);
    ++CurrentDLevel;
    ImplQueue = c.queue;
    EXPECT_EQ(static_cast<int>(TheDeduction->Deduce()), c.result);
    EXPECT_EQ(Vars.VarReasonKind[2], ReasonKind::PB);
    EXPECT_EQ(Vars.VarReason[2], c.reasonOf2);
  }
}

// Constraints are collected in index order, whatever the order in which they
// began to imply, and only while they imply.
TEST_F(PBPropagation, ImplyingConstraintsAreCollectedInIndexOrder) {
  Build("p cnf 9 0\n",
        "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n"
        "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv4 c1\nv5 c1\nv6 c1\n"
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 3\nv7 c1\nv8 c1\nv9 c1\n");
  // The expected groups of the three constraints: the two GE ones lose a literal and need both
  // others, and the SE one has its goal of 1 used up by x7, so x8 and x9 must be false.
  const Lists c0 = {{2}, {3}, {0, 1}}, c1 = {{5}, {6}, {0, 4}}, c2 = {{-8}, {-9}, {0, 7}};
  auto join = [](std::initializer_list<Lists> parts) {
    Lists all;
    for (const Lists& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Step {
    const char* name;
    std::vector<int> ops;  // a literal: assign it at a new level; 0: undo the newest level
    Lists collected;
  };
  // Steps build on one another, each starting from the state the previous one left. The first ends
  // at level 3; after the undo, x2 and x3 take levels 3 and 4, and the fourth step leaves -5 at
  // level 5. Four undos then reach level 1, where only x7 is still assigned.
  const Step steps[] = {
      {"constraint 2, then 0, then 1 begin to imply", {7, -1, -4}, join({c0, c1, c2})},
      {"undo makes constraint 1 open again", {0}, join({c0, c2})},
      {"constraint 0 satisfied", {2, 3}, c2},
      {"constraint 1 implies, is undone and implies again", {-4, 0, -5}, join({{{4}, {6}, {0, 5}}, c2})},
      {"back to level 1", {0, 0, 0, 0}, c2},
      {"back to level 0", {0}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (int op : step.ops) {
      if (op == 0) {
        // The level is undone while it is still the current one and only then left, so levels are
        // taken back newest first.
        TheDiagnose->UndoLevel(CurrentDLevel);
        --CurrentDLevel;
      } else {
        ++CurrentDLevel;
        ASSERT_FALSE(Assign(op));
      }
    }
    int listed = 0;
    for (const auto& list : step.collected) listed += list[0] != 0;
    EXPECT_EQ(ThePBConst->collectPBImplications(), listed);
    EXPECT_EQ(Collected(), step.collected);
    // Collecting again without a change gives the same groups.
    EXPECT_EQ(ThePBConst->collectPBImplications(), listed);
    EXPECT_EQ(Collected(), step.collected);
  }
}

// Random constraints, assignments and undos: the collected groups always
// match those worked out from the current values alone.
TEST_F(PBPropagation, CollectedImplicationsMatchAFreshComputation) {
  constexpr int kVars = 10;
  // Per constraint in index order, unless violated: for each side, the free
  // literals whose coefficient exceeds the slack, then the side's reason:
  // every literal with a nonzero coefficient that is true (SE) or false (GE),
  // in the constraint's order.
  auto expected = [] {
    Lists out;
    for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
      // Value of the literal rather than of its variable: 1 true, -1 false, 0 free.
      auto value = [](const PB_LITERAL& l) { return Vars.VarValue[l.var] * (l.positive ? 1 : -1); };
      long long trueSum = 0, falseSum = 0;
      for (const PB_LITERAL& l : c.lits) {
        if (value(l) == 1) trueSum += l.coef;
        if (value(l) == -1) falseSum += l.coef;
      }
      // The largest sum still reachable, with every free literal counted as true. An SE side is
      // violated when trueSum passes the goal, a GE side when this maximum falls below it.
      const long long maxSum = c.totalSum - falseSum;
      if ((c.isSE && trueSum > c.goal) || (c.isGE && maxSum < c.goal)) continue;
      // An E constraint has both flags set and can give two groups, SE first, so this order must
      // match the collector's.
      for (const bool se : {true, false}) {
        if (se ? !c.isSE : !c.isGE) continue;
        // How much more weight may become true (SE) or false (GE) before the side breaks. A free
        // literal heavier than this has no choice: with goal 5 and a true weight of 3 the slack is
        // 2, so a free weight of 3 is forced and one of 2 is not.
        const long long slack = se ? c.goal - trueSum : maxSum - c.goal;
        std::size_t implied = 0;
        for (const PB_LITERAL& l : c.lits) {
          if (value(l) != 0 || l.coef <= slack) continue;
          const int lit = l.positive ? l.var : -l.var;
          // SE forces the literal false and GE forces it true, hence the flipped sign. For the
          // literal -x3, SE therefore gives 3 and GE gives -3.
          out.push_back({se ? -lit : lit});
          ++implied;
        }
        // A side that forces nothing forms no group, so its reason must not be listed either.
        if (implied == 0) continue;
        std::vector<int> reason{0};
        for (const PB_LITERAL& l : c.lits)
          if (l.coef > 0 && value(l) == (se ? 1 : -1)) reason.push_back(l.var);
        out.push_back(reason);
      }
    }
    return out;
  };
  std::mt19937 gen(11);
  // Both ends are included: pick(3, 7) adds gen() % 5 to 3. It needs hi >= lo, which the callers
  // below keep.
  auto pick = [&gen](int lo, int hi) { return lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo + 1)); };
  int instances = 0, nonEmpty = 0;
  while (instances < 40) {
    std::string pb;
    const int constraints = pick(3, 7);
    for (int k = 0; k < constraints; ++k) {
      const int terms = pick(2, 6);
      std::vector<int> vars(kVars), coefs;
      for (int v = 0; v < kVars; ++v) vars[v] = v + 1;
      // The constraint takes the first entries of the shuffled list, so no variable occurs twice
      // in it and no terms merge or cancel.
      std::shuffle(vars.begin(), vars.end(), gen);
      int total = 0;
      // emplace_back returns a reference to the new element, so the coefficient is stored and
      // summed in one step. Two or more terms of at least 1 make the total at least 2, which keeps
      // the goal range 1 to total - 1 from being empty.
      for (int t = 0; t < terms; ++t) total += coefs.emplace_back(pick(1, 5));
      static const char* const kTypes[] = {"GE", "SE", "E"};
      pb += std::string("# PBType : ") + kTypes[pick(0, 2)] + "\n# PBGoal : " + std::to_string(pick(1, total - 1)) +
            "\n# NumCoef : " + std::to_string(terms) + "\n";
      for (int t = 0; t < terms; ++t)
        pb += "v" + std::to_string(gen() & 1 ? vars[t] : -vars[t]) + " c" + std::to_string(coefs[t]) + "\n";
    }
    Build("p cnf " + std::to_string(kVars) + " 0\n", pb);
    // A constraint that implies before any assignment is only found by
    // findInitUnitLits, not by propagation: such instances are skipped.
    if (!expected().empty()) continue;
    // Counted only after the skip above, so 40 instances are really exercised, however many are
    // thrown away.
    ++instances;
    // A round starts from whatever levels the previous one kept, so collections are also tested
    // after partial undos. HasFailure is needed because the checks inside Collected record a
    // failure without ending the test.
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
      const int levels = pick(1, 5);
      while (CurrentDLevel < levels) {
        ++CurrentDLevel;
        for (int k = pick(1, 2); k > 0; --k) {
          const int v = pick(1, kVars);
          // A variable that already has a value is passed over, so a level may stay empty. The
          // result is ignored: violated constraints are part of the test, and the expected lists
          // leave them out.
          if (Vars.VarValue[v] == 0) Assign(gen() & 1 ? v : -v);
        }
        const Lists want = expected();
        nonEmpty += !want.empty();
        ThePBConst->collectPBImplications();
        ASSERT_EQ(Collected(), want) << pb;
      }
      // At least one level is undone, since the lower bound kept is at most CurrentDLevel - 1; the
      // level is at least 1 here because the loop above climbs to a target of 1 or more.
      for (int keep = pick(0, CurrentDLevel - 1); CurrentDLevel > keep; --CurrentDLevel)
        TheDiagnose->UndoLevel(CurrentDLevel);
      ThePBConst->collectPBImplications();
      ASSERT_EQ(Collected(), expected()) << pb;
    }
  }
  // The instances exercise the collection.
  EXPECT_GT(nonEmpty, 100);
}

TEST_F(PBPropagation, LiteralsForcedAtLevelZero) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> forced;
  };
  // Nothing is assigned, so the slack comes from the goal alone. For 3 x1 + x2 = 2, the SE side
  // has slack 2 and the GE side 4 - 2 = 2; weight 3 exceeds both, so x1 is forced false and true,
  // and both literals are listed. With a goal of -1 every weight exceeds the slack. A GE goal
  // equal to the total leaves slack 0.
  const Case cases[] = {
      {"E 3 x1 + x2 = 2: the SE side, then the GE side",
       "# PBType : E\n# PBGoal : 2\n# NumCoef : 2\nv1 c3\nv2 c1\n",
       {-1, 1}},
      {"SE with a negative goal forces every literal false",
       "# PBType : SE\n# PBGoal : -1\n# NumCoef : 2\nv1 c1\nv-2 c1\n",
       {-1, 2}},
      {"GE at its total forces everything", "# PBType : GE\n# PBGoal : 3\n# NumCoef : 2\nv-1 c2\nv2 c1\n", {-1, 2}},
      {"constraints in order",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv3 c1\n"
       "# PBType : SE\n# PBGoal : 0\n# NumCoef : 1\nv-2 c5\n",
       {3, 2}},
      {"nothing forced", "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 3 0\n", c.pb);
    ThePBConst->findInitUnitLits(-1);
    EXPECT_EQ(ThePBConst->initUnitLits, c.forced);
    EXPECT_EQ(ThePBConst->numPBImpl, static_cast<int>(c.forced.size()));
  }
}

TEST_F(PBPropagation, NegativeSEGoalConflictsAtItsFirstEvaluation) {
  Build("p cnf 2 0\n", "# PBType : SE\n# PBGoal : -1\n# NumCoef : 2\nv1 c1\nv2 c1\n");
  // Making x1 false adds nothing to the true sum, yet 0 already exceeds -1, so the first update
  // that looks at the constraint reports the conflict.
  EXPECT_TRUE(Assign(-1));
  EXPECT_EQ(C(0).status, PB_CONFLICT);
  EXPECT_EQ(ThePBConst->numPBConflicts, 1);
}

// Sums and positions follow every assignment and undo; undoing everything
// restores the start values.
TEST_F(PBPropagation, SumsAndPositionsFollowAssignmentsAndUndo) {
  const std::string pb =
      "# PBType : GE\n# PBGoal : 6\n# NumCoef : 5\nv1 c3\nv-2 c3\nv3 c2\nv4 c5\nv-6 c1\n"
      "# PBType : SE\n# PBGoal : 7\n# NumCoef : 6\nv2 c4\nv3 c4\nv-5 c2\nv6 c2\nv7 c1\nv-8 c6\n"
      "# PBType : E\n# PBGoal : 5\n# NumCoef : 4\nv-1 c2\nv5 c2\nv7 c3\nv8 c1\n"
      "# PBType : SE\n# PBGoal : 3\n# NumCoef : 3\nv1 c1\nv1 c2\nv-4 c1\n";
  Build("p cnf 8 0\n", pb);
  std::mt19937 gen(7);
  auto check = [](const char* when) {
    for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
      SCOPED_TRACE(testing::Message() << when << ", constraint " << c.index);
      int trueSum = 0, falseSum = 0;
      int firstFree = static_cast<int>(c.lits.size());
      int firstTrue = firstFree, firstFalse = firstFree;
      // Walking from the back means the last write to each position is the lowest matching index.
      // A position with no match keeps the number of literals, one past the end.
      for (int j = static_cast<int>(c.lits.size()) - 1; j >= 0; --j) {
        const PB_LITERAL& l = c.lits[j];
        const int value = Vars.VarValue[l.var] * (l.positive ? 1 : -1);
        if (value == 1) trueSum += l.coef, firstTrue = j;
        if (value == -1) falseSum += l.coef, firstFalse = j;
        if (value == 0) firstFree = j;
      }
      ASSERT_EQ(c.trueSum, trueSum);
      ASSERT_EQ(c.maxSum, c.totalSum - falseSum);
      // The first free position must be exact, while firstTrue and firstFalse may lag behind: they
      // are lower bounds, so a scan starting from them misses no true or false literal.
      ASSERT_EQ(c.firstFree, firstFree);
      ASSERT_LE(c.firstTrue, firstTrue);
      ASSERT_LE(c.firstFalse, firstFalse);
    }
  };
  for (int round = 0; round < 200; ++round) {
    const int levels = 1 + static_cast<int>(gen() % 4);
    for (int level = 1; level <= levels; ++level) {
      CurrentDLevel = level;
      for (int k = 0; k < 2; ++k) {
        const int v = 1 + static_cast<int>(gen() % 8);
        if (Vars.VarValue[v] != 0) continue;
        // The return value is dropped on purpose of the check that follows: sums and positions
        // have to be right in a violated state too.
        Assign(gen() & 1 ? v : -v);
        check("after an assignment");
      }
    }
    // From 0 to all levels may be kept. The levels above are undone newest first with a check
    // after each, then the rest are cleared so that the next round starts from nothing.
    const int keep = static_cast<int>(gen() % static_cast<unsigned>(levels + 1));
    for (int level = levels; level > keep; --level) {
      TheDiagnose->UndoLevel(level);
      check("after an undo");
    }
    for (int level = keep; level >= 1; --level) TheDiagnose->UndoLevel(level);
    CurrentDLevel = 0;
    // A failed ASSERT inside the check lambda leaves only the lambda, so the loop has to look for
    // failures itself.
    if (HasFailure()) break;
  }
  for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
    EXPECT_EQ(c.trueSum, 0);
    EXPECT_EQ(c.maxSum, c.totalSum);
  }
  for (int v = 1; v <= 8; ++v) EXPECT_FALSE(ThePBConst->varInSums[v]);
}

TEST_F(PBPropagation, ExplanationsListTheShortestSufficientPrefix) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> assigned;  // the last one violates the constraint
    std::vector<int> explanation;
  };
  // Literals are taken largest weight first until they alone prove the violation. In the SE case
  // with goal 4, the true weights are 4, 2 and 1; 4 + 2 = 6 is enough, so x1 is left out. In the
  // GE case with total 10 and goal 6, the false weight must exceed 4, and 3 + 2 = 5 does, so x1 is
  // again not needed.
  const Case cases[] = {
      {"x1 + x2 + x3 <= 1 with x1, x2 true",
       "# PBType : SE\n# PBGoal : 1\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n",
       {1, 2},
       {1, 2}},
      {"3 x1 + 2 x2 + x3 >= 4 with x1 false",
       "# PBType : GE\n# PBGoal : 4\n# NumCoef : 3\nv1 c3\nv2 c2\nv3 c1\n",
       {-1},
       {1}},
      {"SE: stops once the true weight exceeds the goal",
       "# PBType : SE\n# PBGoal : 4\n# NumCoef : 4\nv1 c1\nv2 c2\nv3 c3\nv4 c4\n",
       {1, 2, 4},
       {4, 2}},
      {"GE: false literals up to a weight above totalSum - goal",
       "# PBType : GE\n# PBGoal : 6\n# NumCoef : 4\nv1 c1\nv-2 c2\nv3 c3\nv4 c4\n",
       {-1, 2, -3},
       {3, 2}},
      {"E violated on its SE side", "# PBType : E\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n", {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 4 0\n", c.pb);
    CurrentDLevel = 1;
    // Only the last assignment may report a conflict; an earlier one would mean that the
    // constraint was violated too soon.
    for (std::size_t k = 0; k < c.assigned.size(); ++k) ASSERT_EQ(Assign(c.assigned[k]), k + 1 == c.assigned.size());
    EXPECT_EQ(C(0).status, PB_CONFLICT);
    EXPECT_EQ(ThePBConst->conflictVars, c.explanation);
    EXPECT_EQ(ThePBConst->numPBConflicts, 1);
    EXPECT_EQ(ThePBConst->maxLitsInPBConflict, static_cast<int>(c.explanation.size()));
  }
}

TEST_F(PBPropagation, ConflictCountersAccumulate) {
  Build("p cnf 5 0\n",
        "# PBType : SE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n"
        "# PBType : SE\n# PBGoal : 4\n# NumCoef : 5\nv1 c1\nv2 c1\nv3 c1\nv4 c1\nv5 c1\n"
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n");
  for (int v = 1; v <= 5; ++v) Assign(v);
  // The assignments above already raised conflicts of their own, so the counters are cleared
  // before the three direct checks.
  ThePBConst->numPBConflicts = 0;
  ThePBConst->maxLitsInPBConflict = 0;
  // With unit weights an explanation needs one more true literal than the goal, giving 2 + 1, 4 +
  // 1 and 1 + 1. The shorter last one shows that the maximum stays at 5.
  const std::size_t sizes[] = {3, 5, 2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ThePBConst->checkStatusPB(k, false), PB_CONFLICT);
    EXPECT_EQ(ThePBConst->conflictVars.size(), sizes[k]);
  }
  EXPECT_EQ(ThePBConst->numPBConflicts, 3);
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 5);

  // Without explanation nothing changes.
  const std::vector<int> last = ThePBConst->conflictVars;
  // Constraint 1 would need five variables, while the last explanation holds two, so a rewritten
  // conflictVars would show.
  EXPECT_EQ(ThePBConst->checkStatusPB(1, true), PB_CONFLICT);
  EXPECT_EQ(ThePBConst->conflictVars, last);
  EXPECT_EQ(ThePBConst->numPBConflicts, 3);
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 5);
}

TEST_F(PBPropagation, OnlyTheFirstViolatedConstraintIsExplained) {
  Build("p cnf 3 0\n",
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv2 c1\nv3 c1\n");
  ASSERT_FALSE(Assign(1));
  ASSERT_FALSE(Assign(3));
  // x2 breaks both constraints at once. Each gets the conflict status, but the explanation and the
  // counter come from the first one alone.
  EXPECT_TRUE(Assign(2));
  EXPECT_EQ(C(0).status, PB_CONFLICT);
  EXPECT_EQ(C(1).status, PB_CONFLICT);
  EXPECT_EQ(ThePBConst->conflictVars, (std::vector<int>{1, 2}));
  EXPECT_EQ(ThePBConst->numPBConflicts, 1);

  // The literal made true comes before the one made false.
  Build("p cnf 3 0\n",
        "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
        "# PBType : SE\n# PBGoal : 0\n# NumCoef : 2\nv-1 c1\nv3 c1\n");
  ASSERT_FALSE(Assign(-2));
  // x1 false makes the literal -x1 of constraint 1 true and the literal x1 of constraint 0 false,
  // breaking both. The explanation {1} belongs to constraint 1; constraint 0 would need x1 and x2,
  // so the result shows which was explained first.
  EXPECT_TRUE(Assign(-1));
  EXPECT_EQ(ThePBConst->conflictVars, std::vector<int>{1});
  EXPECT_EQ(C(1).status, PB_CONFLICT);
  EXPECT_EQ(C(0).status, PB_CONFLICT);
  EXPECT_EQ(ThePBConst->numPBConflicts, 1);
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 1);
}

// A PB conflict found by propagation is learned from like a clause conflict.
TEST_F(PBPropagation, PBConflictIsLearnedFrom) {
  // x1 makes the clause (-1 2) imply x2, which breaks x1 + x2 + x3 <= 1.
  Build("p cnf 3 1\n-1 2 0\n", "# PBType : SE\n# PBGoal : 1\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n");
  ++CurrentDLevel;
  ImplQueue.push_back(1);
  ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::Conflict);
  EXPECT_EQ(ExistConflict, ConflictKind::PB);
  EXPECT_EQ(ThePBConst->conflictVars, (std::vector<int>{1, 2}));
  EXPECT_FALSE(TheDiagnose->Backtrack());
  // The conflict says x1 and x2 cannot both be true. Resolving it with the clause that implied x2
  // removes x2 and leaves the unit clause -1, which holds at level 0 and is queued there.
  EXPECT_EQ(Clauses.back(), std::vector<int>{-1});
  EXPECT_EQ(CurrentDLevel, 0);
  EXPECT_EQ(ImplQueue, std::vector<int>{-1});
  // Undoing level 1 put the sums back.
  EXPECT_EQ(C(0).trueSum, 0);
  EXPECT_EQ(C(0).maxSum, 3);
  // The learned literal is still only queued after Backtrack; this second run assigns it, at level
  // 0.
  ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
  EXPECT_EQ(Vars.VarValue[1], -1);
  EXPECT_EQ(Vars.VarDLevel[1], 0);
}

}  // namespace
