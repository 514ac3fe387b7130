// Pseudo-Boolean constraints: the .pb file, incremental propagation, conflict
// explanation and the objective's goal.
//
// Normal form: every coefficient > 0 (a negative one is moved to the opposite
// literal, the difference going to the goal), each variable at most once per
// constraint.  Once prepared, lits is sorted by coefficient, largest first.
//
// Running sums, kept up to date by updatePBOnAssign / updatePBOnUnassign:
//   trueSum  = sum of coef over true literals
//   maxSum   = totalSum - sum of coef over false literals
// and three positions into lits:
//   firstFree  = first position whose literal is unassigned (n when none);
//                lits[firstFree].coef is therefore the largest free coefficient
//   firstTrue  lower bound: no literal before it is true
//   firstFalse lower bound: no literal before it is false
// An unassignment moves firstTrue / firstFalse one step past the literal they
// sit on; the scans for true or false literals (reasons, explanations) move
// them up to the first one they find.
//
// Literal codes index per-literal tables: v for +v, v + NumVars for -v
// (2 * NumVars + 3 entries).
//
// Every status is set by UpdateStatus (propagation, evaluatePBConstraint),
// which also lists a constraint that turns PB_IMPLYING (once: `listed` marks
// it).  The list may hold constraints whose status has changed since;
// collectPBImplications drops those and visits the rest in index order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "pb/PbFileReader.h"

enum : unsigned char { PB_CONFLICT = 0, PB_SATISFIED = 1, PB_IMPLYING = 2, PB_OPEN = 3 };

// An allocator that leaves the elements a resize adds uninitialised: a buffer
// can be given room for a bound on what will be written, then cut back.
template <class T>
struct NoInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = NoInitAllocator<U>;
  };
  NoInitAllocator() = default;
  template <class U>
  NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// One group of collectPBImplications' result, as offsets into
// PBConst::pbImplications: [begin, reason) the implied literals,
// [reason, end) the variables that force them.
struct PB_IMPL_GROUP {
  int begin;
  int reason;
  int end;
};

struct PB_LITERAL {
  int coef;       // > 0, or 0 when a literal and its negation cancelled
  int var;        // variable
  bool positive;  // the variable itself (true) or its negation (false)
};

struct PB_CONSTRAINT {
  int index = 0;      // position in PBConstraints
  int goal = 0;       // right-hand side
  int trueSum = 0;    // coef of true literals
  int maxSum = 0;     // coef of literals not false
  int totalSum = 0;   // all coef
  bool isGE = false;  // sum >= goal ("GE", "E")
  bool isSE = false;  // sum <= goal ("SE", "E")
  ObjectiveKind objKind = ObjectiveKind::None;
  int firstFree = 0;
  int firstTrue = 0;
  int firstFalse = 0;
  unsigned char status = PB_OPEN;
  bool listed = false;  // in PBConst's list of implying constraints
  bool prepared = false;
  std::vector<PB_LITERAL> lits;
};

class PBConst {
 public:
  PBConst();

  // Sizing done by main once NumVars is known.
  void SizeTables();

  void readPBFile(const char* fileName);
  // The same reading from an input already open; file names it in messages.
  void readPB(InputSource& source, const std::string& file);
  void preparePBConstraints();
  void findInitUnitLits(int index);
  void identifyInitUnitLits(PB_CONSTRAINT* c);
  bool updatePBOnAssign(int var, int value);
  void updatePBOnUnassign(int var, int value);
  int collectPBImplications();
  unsigned char evaluatePBConstraint(PB_CONSTRAINT* c, bool noExplain);
  void explainSEConflict(PB_CONSTRAINT* c);
  void explainGEConflict(PB_CONSTRAINT* c);

  bool tightenGoal(int index);
  // current: the objective value the GE test compares with totalSum; by
  // default the constraint's trueSum.
  static constexpr long long kUseTrueSum = -(1LL << 62);
  bool setGoal(int index, long long value, long long current = kUseTrueSum);
  unsigned char checkStatusPB(int index, bool noExplain);
  int objectiveMaxLevel();
  int objectiveLowerBound();
  void loadObjectiveCoefs();
  void addPBLiteralScores();

  int Code(int var, bool positive) const { return positive ? var : var + NumVarsAtSizing; }

  std::vector<std::vector<std::pair<int, int>>> PBOccurs;  // by literal code: (constraint, position)
  std::vector<PB_CONSTRAINT> PBConstraints;                // in file order
  int numPBConstraints = 0;
  std::vector<bool> varInSums;            // variable's value is in the sums
  PB_CONSTRAINT* pbconstraint = nullptr;  // constraint being worked on
  int numPBConflicts = 0;
  int numPBImpl = 0;
  int maxLitsInPBConflict = 0;
  int objIndex = -1;
  ObjectiveKind objType = ObjectiveKind::None;  // the objective's objKind
  int objLowerBound = -1;
  std::vector<int> objCoef;       // by literal code
  std::vector<int> conflictVars;  // explanation of the last conflict
  std::vector<int> initUnitLits;  // literals forced at level 0
  // The last collectPBImplications: its groups, one per constraint side that
  // forces a literal, and their entries.  Both keep their capacity.
  std::vector<int, NoInitAllocator<int>> pbImplications;
  std::vector<PB_IMPL_GROUP> pbImplGroups;

 private:
  void ApplyTrueStep(PB_CONSTRAINT& c, int j);
  void ApplyFalseStep(PB_CONSTRAINT& c, int j);
  void ApplyUnassignStep(PB_CONSTRAINT& c, int j);
  void MoveFirstFree(PB_CONSTRAINT& c, int j);
  friend class PBConstSink;
  void AddTerm(long long lit, long long coef, const std::string& file, long line);
  void ExplainAndCount(PB_CONSTRAINT* c, bool seSide);
  unsigned char UpdateStatus(PB_CONSTRAINT& c);
  void ExplainViolated(PB_CONSTRAINT& c);
  std::size_t SortImplying();
  int* CollectSide(PB_CONSTRAINT& c, bool seSide, const int* base, int* out);

  int NumVarsAtSizing = 0;
  std::vector<int> varPos;         // reader scratch: position of a variable in the
                                   // current constraint's lits, or -1
  std::vector<int> varPosUsed;     // variables whose varPos entry is set
  long long goalShift = 0;         // reader scratch: what the current constraint's
                                   // terms have added to its goal
  std::vector<long> typeLines;     // line of each constraint's type line
  std::vector<int> implying;       // indexes of listed constraints
  std::size_t implyingSorted = 0;  // implying[0, implyingSorted) is in index order
  std::vector<int> implyingMerge;  // SortImplying's scratch
  std::string pbFileName;
};

// Creates ThePBConst for the NumVars of the CNF file, reads the PB file
// fileName into it and prepares its constraints; under -D 1 the PB literals
// get their initial scores.
void LoadPBConstraints(const std::string& fileName);
// The same from an input already open (fuzzing); file names it in messages.
void LoadPBConstraints(InputSource& source, const std::string& file);
