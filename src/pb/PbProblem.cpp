#include "pb/PbProblem.h"

#include <limits>

#include "ground/Fatal.h"
#include "ground/InputSource.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Builds PbProblem from the shared reader's pieces, checking each step of the
// normal form against the 64-bit range.
class WideSink : public PbFileSink {
 public:
  WideSink(PbProblem& problem, const std::string& file)
      : p_(problem), file_(file), pos_(static_cast<std::size_t>(problem.numVars) + 1, -1) {}

  void OpenConstraint(long line, bool isGE, bool isSE) override {
    Finish();
    for (int var : used_) pos_[var] = -1;
    used_.clear();
    p_.constraints.emplace_back();
    shift_ = 0;
    PbConstraint& c = p_.constraints.back();
    c.line = line;
    c.isGE = isGE;
    c.isSE = isSE;
  }
  void MarkObjective(ObjectiveKind kind) override {
    p_.constraints.back().objKind = kind;
    p_.objIndex = static_cast<int>(p_.constraints.size()) - 1;
    p_.objType = kind;
  }
  void SetGoal(long long value, long line) override {
    // The terms read so far moved constants to the goal; a goal line after
    // them sets the right-hand side as written, and keeps those moves.
    const __int128 goal = static_cast<__int128>(value) + shift_;
    if (goal > kMax || goal < std::numeric_limits<int64_t>::min()) GoalOutOfRange(line);
    p_.constraints.back().goal = static_cast<int64_t>(goal);
  }

  void AddTerm(long long lit, long long coef, long line) override {
    PbConstraint& c = p_.constraints.back();
    int64_t goal = c.goal;
    if (coef < 0) {
      // c·x with c < 0 equals |c|·(not x) - |c|: the constant moves to the goal.
      if (coef == std::numeric_limits<int64_t>::min())
        InputError(file_, line, "coefficient out of the 64-bit range once made positive");
      coef = -coef;
      lit = -lit;
      if (__builtin_add_overflow(goal, coef, &goal)) GoalOutOfRange(line);
    }
    const bool positive = lit > 0;
    const int var = static_cast<int>(lit > 0 ? lit : -lit);
    int& pos = pos_[var];
    if (pos == -1) {
      pos = static_cast<int>(c.lits.size());
      used_.push_back(var);
      c.lits.push_back(PbTerm{coef, var, positive});
    } else {
      PbTerm& t = c.lits[pos];
      if (t.positive == positive) {
        if (__builtin_add_overflow(t.coef, coef, &t.coef))
          InputError(file_, line, "merged coefficient out of the 64-bit range");
      } else if (t.coef < coef) {
        if (__builtin_sub_overflow(goal, t.coef, &goal)) GoalOutOfRange(line);
        t.coef = coef - t.coef;
        t.positive = positive;
      } else {
        if (__builtin_sub_overflow(goal, coef, &goal)) GoalOutOfRange(line);
        t.coef -= coef;
      }
    }
    shift_ += static_cast<__int128>(goal) - c.goal;
    c.goal = goal;
  }

  // The last constraint's zero terms go and its sum is taken.
  void Finish() {
    if (p_.constraints.empty()) return;
    PbConstraint& c = p_.constraints.back();
    std::size_t kept = 0;
    int64_t sum = 0;
    for (const PbTerm& t : c.lits) {
      if (t.coef == 0) continue;
      if (__builtin_add_overflow(sum, t.coef, &sum))
        InputError(file_, c.line, "the coefficients of this constraint sum past " + std::to_string(kMax));
      c.lits[kept++] = t;
    }
    c.lits.resize(kept);
    c.totalSum = sum;
  }

 private:
  [[noreturn]] void GoalOutOfRange(long line) {
    InputError(file_, line, "goal out of the 64-bit range after normalisation");
  }

  PbProblem& p_;
  const std::string& file_;
  std::vector<int> pos_;   // position of a variable in the current constraint's lits, or -1
  std::vector<int> used_;  // variables whose pos_ entry is set
  // What the current constraint's terms have moved into its goal.  The goal
  // and the written goal both lie in the 64-bit range, so their difference
  // lies in a 65-bit one.
  __int128 shift_ = 0;
};

}  // namespace

int64_t PbProblem::Value(int index, const std::vector<bool>& value) const {
  int64_t sum = 0;
  for (const PbTerm& t : constraints[index].lits)
    if (value[t.var] == t.positive) sum += t.coef;
  return sum;
}

PbProblem ReadPbProblem(InputSource& source, const std::string& file, int numVars) {
  PbProblem problem;
  problem.numVars = numVars;
  WideSink sink(problem, file);
  ReadPbFile(source, file, numVars, PbWidth::Bits64, sink);
  sink.Finish();
  return problem;
}

PbProblem ReadPbProblem(const std::string& file, int numVars) {
  const OpenedInput input = OpenInput(file);
  if (!input) PBOpenFailed(file);
  return ReadPbProblem(*input.source, file, numVars);
}
