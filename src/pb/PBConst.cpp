// The PB file read into the 32-bit constraint store (the lines themselves
// are read by pb/PbFileReader), and the preparation of the store.
#include "pb/PBConst.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "ground/Fatal.h"
#include "ground/InputSource.h"
#include "state/SolverState.h"

PBConst::PBConst() { conflictVars.reserve(1000); }

void PBConst::SizeTables() {
  NumVarsAtSizing = NumVars;
  const std::size_t codes = 2 * static_cast<std::size_t>(NumVars) + 3;
  PBOccurs.assign(codes, {});
  varInSums.assign(codes, false);
  objCoef.assign(codes, 0);
  initUnitLits.clear();
  pbImplications.clear();
  pbImplGroups.clear();
}

void PBConst::AddTerm(long long lit, long long coef, const std::string& file, long line) {
  PB_CONSTRAINT& c = *pbconstraint;
  long long goal = c.goal;
  if (coef < 0) {
    // c·x with c < 0 equals |c|·(not x) - |c|: the constant moves to the goal.
    coef = -coef;
    lit = -lit;
    goal += coef;
  }
  if (coef > INT_MAX) InputError(file, line, "coefficient out of the 32-bit range");
  const bool positive = lit > 0;
  const int var = static_cast<int>(lit > 0 ? lit : -lit);
  Vars.VarInFormula[var] = true;
  int& pos = varPos[var];
  if (pos == -1) {
    pos = static_cast<int>(c.lits.size());
    varPosUsed.push_back(var);
    c.lits.push_back(PB_LITERAL{static_cast<int>(coef), var, positive});
  } else {
    PB_LITERAL& L = c.lits[pos];
    if (L.positive == positive) {
      const long long sum = static_cast<long long>(L.coef) + coef;
      if (sum > INT_MAX) InputError(file, line, "merged coefficient out of the 32-bit range");
      L.coef = static_cast<int>(sum);
    } else if (L.coef < coef) {
      goal -= L.coef;
      L.coef = static_cast<int>(coef - L.coef);
      L.positive = positive;
    } else {
      goal -= coef;
      L.coef -= static_cast<int>(coef);
    }
  }
  if (goal > INT_MAX || goal < INT_MIN) InputError(file, line, "goal out of the 32-bit range after normalisation");
  goalShift += goal - c.goal;
  c.goal = static_cast<int>(goal);
}

void PBConst::readPBFile(const char* fileName) {
  const std::string file = fileName;
  const OpenedInput input = OpenInput(file);
  if (!input) PBOpenFailed(file);
  readPB(*input.source, file);
}

// The 32-bit store's side of the shared reader: constraints in PBConstraints,
// terms merged through varPos, goals and coefficients checked against the
// 32-bit range as they come.
class PBConstSink : public PbFileSink {
 public:
  PBConstSink(PBConst& store, const std::string& file) : store_(store), file_(file) {}

  void OpenConstraint(long line, bool isGE, bool isSE) override {
    PBConst& s = store_;
    for (int var : s.varPosUsed) s.varPos[var] = -1;
    s.varPosUsed.clear();
    s.goalShift = 0;
    ++s.numPBConstraints;
    s.PBConstraints.emplace_back();
    s.typeLines.push_back(line);
    s.pbconstraint = &s.PBConstraints.back();
    s.pbconstraint->index = s.numPBConstraints - 1;
    s.pbconstraint->status = PB_OPEN;
    s.pbconstraint->isGE = isGE;
    s.pbconstraint->isSE = isSE;
  }
  void MarkObjective(ObjectiveKind kind) override {
    store_.pbconstraint->objKind = kind;
    store_.objIndex = store_.pbconstraint->index;
    store_.objType = kind;
  }
  void SetGoal(long long value, long line) override {
    // The terms read so far moved constants to the goal; a goal line after
    // them sets the right-hand side as written, and keeps those moves.
    const long long goal = value + store_.goalShift;
    if (goal > INT_MAX || goal < INT_MIN) InputError(file_, line, "goal out of the 32-bit range after normalisation");
    store_.pbconstraint->goal = static_cast<int>(goal);
  }
  void AddTerm(long long lit, long long coef, long line) override { store_.AddTerm(lit, coef, file_, line); }

 private:
  PBConst& store_;
  const std::string& file_;
};

void PBConst::readPB(InputSource& source, const std::string& file) {
  pbFileName = file;
  varPos.assign(static_cast<std::size_t>(NumVars) + 1, -1);
  varPosUsed.clear();
  PBConstSink sink(*this, file);
  ReadPbFile(source, file, NumVars, PbWidth::Bits32, sink);
  varPos.clear();
  varPos.shrink_to_fit();
  varPosUsed.clear();
}

void PBConst::preparePBConstraints() {
  const int n = NumVarsAtSizing;
  for (PB_CONSTRAINT& c : PBConstraints) {
    if (c.prepared) continue;
    std::sort(c.lits.begin(), c.lits.end(), [](const PB_LITERAL& a, const PB_LITERAL& b) { return a.coef > b.coef; });
    c.prepared = true;
    long long sum = 0;
    for (std::size_t j = 0; j < c.lits.size(); ++j) {
      const PB_LITERAL& l = c.lits[j];
      sum += l.coef;
      if (sum > INT_MAX) {
        const long line = static_cast<std::size_t>(c.index) < typeLines.size() ? typeLines[c.index] : 0;
        InputError(pbFileName, line, "the coefficients of this constraint sum past 2147483647");
      }
      PBOccurs[l.positive ? l.var : l.var + n].emplace_back(c.index, static_cast<int>(j));
    }
    c.maxSum = c.totalSum = static_cast<int>(sum);
    c.trueSum = 0;
    // A constraint without terms is never evaluated: an SE side below 0
    // would go unnoticed, so it is as infeasible as a GE side above maxSum.
    const bool infeasibleSE = c.isSE && c.lits.empty() && c.goal < 0;
    if ((c.isGE && c.maxSum < c.goal) || infeasibleSE) PBInfeasible();
  }
}
