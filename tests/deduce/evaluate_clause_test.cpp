// Clause evaluation: the two scans from a falsified pointer, their results,
// counters, pointer moves and (tentative) implications.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "deduce/Deduction.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// Quiet in-process build of a formula for evaluation.
void Build(const std::string& cnf) {
  // ScanCases calls this once per table row, so each row starts from a freshly built pool and not
  // from the assignment and queue of the row before.
  ResetForTest();
  SummarizedOutput = true;
  UsePB = false;
  RandomSeed = 1;
  BuildCnf(cnf);
}

// Takes a pointer out of both places that record it, the variable's list for the node's sign and
// the flag on the node. The node must carry a pointer: if find returns end(), the erase is
// undefined.
void RemovePointer(int index) {
  const LitNode& n = LitPool[index];
  std::vector<int>& list = n.sign == 1 ? Vars.PosPointers[n.var] : Vars.NegPointers[n.var];
  list.erase(std::find(list.begin(), list.end(), index));
  LitPool[index].isPointer = false;
}

// On kABC, a move from 1 to 2 leaves the pointers on nodes 2 and 3, a placement that a fresh build
// does not give.
void MovePointer(int from, int to) {
  RemovePointer(from);
  TheDeduction->AddPointer(LitPool[to].var, LitPool[to].sign, to);
}

// Nodes carrying a pointer, checked against the pointer lists.
std::vector<int> PointerNodes() {
  std::vector<int> flagged, listed;
  // The walk goes up through the pool, so flagged is already sorted. It includes the separators,
  // whose variable is 0; a flag there would have no list entry and show up as a mismatch.
  for (int i = 0; i < static_cast<int>(LitPool.size()); ++i)
    if (LitPool[i].isPointer) flagged.push_back(i);
  for (int v = 1; v <= NumVars; ++v) {
    for (int p : Vars.PosPointers[v]) {
      EXPECT_EQ(v, LitPool[p].var);
      EXPECT_EQ(1, LitPool[p].sign);
      listed.push_back(p);
    }
    for (int p : Vars.NegPointers[v]) {
      EXPECT_EQ(v, LitPool[p].var);
      EXPECT_EQ(-1, LitPool[p].sign);
      listed.push_back(p);
    }
  }
  // Sorting keeps duplicates, so a node entered twice in a list also fails the comparison.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(flagged, listed) << "isPointer flags and pointer lists disagree";
  return flagged;
}

// Writes the values only, with no level, reason or LevelVars entry, so a row can set up any
// assignment without running propagation.
void Assign(const std::vector<int>& trueLits) {
  for (int lit : trueLits) Vars.VarValue[LitVar(lit)] = LitSign(lit);
}

// Pending entries as an earlier PB implication would leave them.
void Pend(const std::vector<int>& lits) {
  for (int lit : lits) {
    ImplQueue.push_back(lit);
    Vars.VarImplied[LitVar(lit)] = LitSign(lit);
    Vars.VarReasonKind[LitVar(lit)] = ReasonKind::PB;
    // A marker that is no node of these small pools: finding 77 afterwards proves that the
    // evaluation left the earlier reason alone.
    Vars.VarAntecedent[LitVar(lit)] = 77;
  }
}

const char kABC[] = "p cnf 6 1\n1 2 3 0\n";  // a b c at nodes 1 2 3, pointers on 1 and 3

}  // namespace

TEST(EvaluateClause, ScanCases) {
  struct Case {
    const char* name;
    std::string cnf;
    std::vector<std::pair<int, int>> moves;  // pointer moves before the evaluation
    std::vector<int> trueLits;               // the assignment
    std::vector<int> pending;                // ImplQueue before
    bool block;                              // blockImplications
    int p;                                   // falsified pointer
    // In the rows below, 0 is a conflict, 2 a unit clause, 3 a satisfied clause and 4 a moved
    // pointer.
    int result;                              // ScanResult value
    // Steps towards higher nodes count as downs and steps towards lower ones as ups. Reaching a
    // separator is not counted: from node 1 to the end of a three-literal clause is 2 downs.
    double downs, ups, inserts;
    std::vector<int> queue;     // ImplQueue after
    // After a move the old node is still in this list, because EvaluateClause only adds the new
    // pointer and Deduce takes the old one out of the list it walks. A move from 1 to 2 therefore
    // gives 1, 2 and 3.
    std::vector<int> pointers;  // nodes carrying a pointer after
    std::function<void()> more;
  };
  auto none = [] {};
  const Case cases[] = {
      {"one-literal clause is false",
       "p cnf 6 1\n1 0\n",
       {},
       {-1},
       {},
       false,
       1,
       0,
       0,
       0,
       0,
       {},
       {1},
       [] {
         EXPECT_EQ(1, ConflictIndex);
         EXPECT_EQ(ConflictKind::Clause, ExistConflict);
       }},
      {"a false: pointer moves to b", kABC, {}, {-1}, {}, false, 1, 4, 1, 0, 1, {}, {1, 2, 3}, none},
      {"a false, b true: pointer moves to b", kABC, {}, {-1, 2}, {}, false, 1, 4, 1, 0, 1, {}, {1, 2, 3}, none},
      {"a and b false: c implied",
       kABC,
       {},
       {-1, -2},
       {},
       false,
       1,
       2,
       2,
       0,
       0,
       {3},
       {1, 3},
       [] {
         EXPECT_EQ(1, Vars.VarImplied[3]);
         EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[3]);
         // The antecedent is the node of the implied literal itself, not the falsified pointer at
         // node 1 where the scan began.
         EXPECT_EQ(3, Vars.VarAntecedent[3]);
         EXPECT_TRUE(TheDeduction->tentativeVars.empty());
       }},
      {"pointers on b and c, c false: pointer goes to a",
       kABC,
       {{1, 2}},
       {-3},
       {},
       false,
       3,
       4,
       0,
       2,
       1,
       {},
       {1, 2, 3},
       none},
      {"the pointer moves past the other pointer", kABC, {{3, 2}}, {-1}, {}, false, 1, 4, 2, 0, 1, {}, {1, 2, 3}, none},
      {"other pointer true: satisfied", kABC, {}, {-1, -2, 3}, {}, false, 1, 3, 2, 0, 0, {}, {1, 3}, none},
      {"scanning up to a true other pointer: satisfied",
       kABC,
       {},
       {1, -2, -3},
       {},
       false,
       3,
       3,
       0,
       2,
       0,
       {},
       {1, 3},
       none},
      {"every literal false: conflict",
       kABC,
       {},
       {-1, -2, -3},
       {},
       false,
       1,
       0,
       2,
       0,
       0,
       {},
       {1, 3},
       [] {
         // The conflict names the pointer that was evaluated, not node 3 where the scan ended.
         EXPECT_EQ(1, ConflictIndex);
         EXPECT_EQ(ConflictKind::Clause, ExistConflict);
       }},
      {"scanning up implies a",
       kABC,
       {},
       {-2, -3},
       {},
       false,
       3,
       2,
       0,
       2,
       0,
       {1},
       {1, 3},
       [] {
         EXPECT_EQ(1, Vars.VarImplied[1]);
         EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[1]);
         EXPECT_EQ(1, Vars.VarAntecedent[1]);
       }},
      {"tentative implication undone when scanning up finds a free literal",
       "p cnf 6 1\n1 2 3 4 0\n",
       {{1, 2}, {4, 3}},
       {-2, -4},
       {},
       false,
       2,
       4,
       2,
       1,
       1,
       {},
       {1, 2, 3},
       [] {
         // From node 2 the scan down finds literal 3 free at the other pointer, implies it
         // tentatively and passes the false node 4. The scan up then finds node 1 free, so the
         // clause is not unit and the implication must be withdrawn from the queue, VarImplied and
         // the reason.
         EXPECT_EQ(0, Vars.VarImplied[3]);
         EXPECT_EQ(ReasonKind::None, Vars.VarReasonKind[3]);
         EXPECT_TRUE(TheDeduction->tentativeVars.empty());
       }},
      {"implied literal already pending with the same value",
       kABC,
       {},
       {-1, -2},
       {3},
       false,
       1,
       2,
       2,
       0,
       0,
       {3},
       {1, 3},
       [] {
         // The first implication wins: the clause agrees with the pending literal, so it neither
         // queues it again nor replaces its reason.
         EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[3]);
         EXPECT_EQ(77, Vars.VarAntecedent[3]);
         EXPECT_FALSE(TheDeduction->conflictDown);
       }},
      {"scanning down: opposite pending among others, queue cut to it",
       kABC,
       {},
       {-1, -2},
       {5, -3, 6},
       false,
       1,
       2,
       2,
       0,
       0,
       {-3},
       {1, 3},
       [] {
         // The clause wants 3 while -3 is pending. Dropping 5 and 6 makes -3 the next literal
         // Deduce assigns, which turns this clause false; their VarImplied entries must go with
         // them, or they would still look pending.
         EXPECT_EQ(0, Vars.VarImplied[5]);
         EXPECT_EQ(0, Vars.VarImplied[6]);
         EXPECT_EQ(-1, Vars.VarImplied[3]);
         EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[3]);
         EXPECT_EQ(77, Vars.VarAntecedent[3]);
         EXPECT_TRUE(TheDeduction->conflictDown);
         EXPECT_FALSE(TheDeduction->conflictUp);
         // The literal kept is the pending one, -3, not the 3 that the clause asked for.
         EXPECT_EQ(-3, TheDeduction->conflictLit);
       }},
      {"scanning up: opposite pending among others, queue cut to it",
       kABC,
       {},
       {-2, -3},
       {4, -1, 5},
       false,
       3,
       2,
       0,
       2,
       0,
       {-1},
       {1, 3},
       [] {
         EXPECT_EQ(0, Vars.VarImplied[4]);
         EXPECT_EQ(0, Vars.VarImplied[5]);
         EXPECT_EQ(-1, Vars.VarImplied[1]);
         EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[1]);
         EXPECT_EQ(77, Vars.VarAntecedent[1]);
         // Same contradiction as in the row before, but found by the other scan, so the other flag
         // is set.
         EXPECT_TRUE(TheDeduction->conflictUp);
       }},
      {"scanning up: opposite pending alone, nothing flushed",
       kABC,
       {},
       {-2, -3},
       {-1},
       false,
       3,
       2,
       0,
       2,
       0,
       {-1},
       {1, 3},
       [] {
         // The cut must spare the contradicting literal's own entry even when there is nothing
         // else to drop.
         EXPECT_EQ(-1, Vars.VarImplied[1]);
         EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[1]);
         EXPECT_TRUE(TheDeduction->conflictUp);
       }},
      {"blocked: the other pointer answers 2 without implying",
       kABC,
       {},
       {-1, -2},
       {},
       true,
       1,
       2,
       2,
       0,
       0,
       {},
       {1, 3},
       [] {
         // Clause and assignment equal those of the row that implies c, so only the block keeps 3
         // out of the queue.
         EXPECT_EQ(0, Vars.VarImplied[3]);
         EXPECT_EQ(ReasonKind::None, Vars.VarReasonKind[3]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.cnf);
    // Pointers are moved before the counters are read, so nothing AddPointer counts here is
    // charged to the evaluation.
    for (auto [from, to] : c.moves) MovePointer(from, to);
    Assign(c.trueLits);
    Pend(c.pending);
    Deduction& d = *TheDeduction;
    d.blockImplications = c.block;
    const double downs = d.downs, ups = d.ups, inserts = d.inserts;
    EXPECT_EQ(c.result, static_cast<int>(d.EvaluateClause(c.p)));
    EXPECT_EQ(c.downs, d.downs - downs);
    EXPECT_EQ(c.ups, d.ups - ups);
    EXPECT_EQ(c.inserts, d.inserts - inserts);
    EXPECT_EQ(c.queue, ImplQueue);
    EXPECT_EQ(c.pointers, PointerNodes());
    c.more();
  }
  ResetForTest();
}

// The scans are loops: a clause of a million literals, scanned end to end in
// both directions, neither overflows the stack nor loses a count.
TEST(EvaluateClause, MillionLiteralClause) {
  // Variable v sits at node v, so n is at once the last variable, its literal and its node.
  const int n = 1000000;
  std::string text = "p cnf " + std::to_string(n) + " 1\n";
  for (int v = 1; v <= n; ++v) text += std::to_string(v) + " ";
  Build(text + "0\n");
  ASSERT_TRUE(LitPool[1].isPointer);
  ASSERT_TRUE(LitPool[n].isPointer);
  Deduction& d = *TheDeduction;

  for (int v = 1; v < n; ++v) Vars.VarValue[v] = -1;  // all but the last false
  EXPECT_EQ(ScanResult::Unit, d.EvaluateClause(1));
  // Node 1 is the first of the clause, so the whole count, 999999 steps, falls on the scan down.
  EXPECT_EQ(static_cast<double>(n - 1), d.downs);
  EXPECT_EQ(0.0, d.ups);
  EXPECT_EQ(std::vector<int>{n}, ImplQueue);
  EXPECT_EQ(n, Vars.VarAntecedent[n]);

  // The first result is cleared by hand because the same pool serves the second scan, in which n
  // has to be false and no longer pending.
  FlushQueue();
  Vars.VarReasonKind[n] = ReasonKind::None;
  for (int v = 1; v <= n; ++v) Vars.VarValue[v] = v == 1 ? 0 : -1;  // all but the first false
  EXPECT_EQ(ScanResult::Unit, d.EvaluateClause(n));
  // No difference is needed here, since the first scan left ups at 0.
  EXPECT_EQ(static_cast<double>(n - 1), d.ups);
  EXPECT_EQ(std::vector<int>{1}, ImplQueue);
  EXPECT_EQ(1, Vars.VarAntecedent[1]);
  ResetForTest();
}
