// The PB file reader and the preparation of the constraint store.
//
// File format (scanf-style lines; other lines are ignored):
//   # PBType : GE|SE|E     starts a constraint
//   # PBObj : MAX|MIN      marks the current constraint as the objective
//   # PBGoal : <int>       right-hand side
//   # NumCoef : <N>        N term lines follow: "v<signed literal> c<coef>"
// A goal or count must be one whole integer, and a term line must be one of
// the counted ones: the reader stops at anything it would otherwise misread.
#include "pb/PBConst.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "ground/Fatal.h"
#include "ground/InputSource.h"
#include "ground/LineReader.h"
#include "ground/Pattern.h"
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

namespace {

// The count or goal of a "# NumCoef" or "# PBGoal" line (header is the line's
// pattern up to its colon).  The whole rest of the line, blanks around it
// aside, must be one integer: "# PBGoal : x" or "# NumCoef : 2.5" would
// otherwise read as nothing at all, or as a part of what was written.
// False when the line is not such a header.
bool HeaderValue(std::string_view line, std::string_view header, const std::string& file, long lineNo,
                 PatternValues& values, long long& value) {
  if (MatchPattern(line, header, values) != PatternResult::Match) return false;
  std::string_view text = line.substr(values.end);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  const std::string name(header.substr(0, header.find(" :")));
  if (text.empty()) InputError(file, lineNo, "\"" + name + "\" line without a value");
  if (ParseInteger(text, INT_MIN, INT_MAX, value)) return true;
  if (ParseInteger(text, LLONG_MIN, LLONG_MAX, value)) InputError(file, lineNo, "number out of the 32-bit range");
  InputError(file, lineNo, "\"" + name + "\" value \"" + std::string(text.substr(0, 40)) + "\" is not a whole integer");
}

// Outside the counted term lines only the lines that begin with '#' or 'v'
// can mean something (the patterns begin with them); the others are passed
// over as they stream.
bool SkipPBLine(char first, std::size_t blanksBefore) { return blanksBefore > 0 || (first != '#' && first != 'v'); }

}  // namespace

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

void PBConst::readPB(InputSource& source, const std::string& file) {
  pbFileName = file;
  varPos.assign(static_cast<std::size_t>(NumVars) + 1, -1);
  varPosUsed.clear();
  LineReader reader(source, file);
  std::string_view line;
  PatternValues values;
  auto checked = [&](PatternResult r) {
    if (r == PatternResult::Overflow) InputError(file, reader.LineNumber(), "number out of the 32-bit range");
    return r == PatternResult::Match;
  };
  // The current constraint's last "# NumCoef" line and its count (line 0:
  // none yet): a term line outside the counted ones is named against it.
  long countLine = 0;
  long long lastCount = 0;
  long long value = 0;
  while (reader.Next(line, SkipPBLine)) {
    const long lineNo = reader.LineNumber();
    if (checked(MatchPattern(line, "# PBType : %s", values))) {
      for (int var : varPosUsed) varPos[var] = -1;
      varPosUsed.clear();
      goalShift = 0;
      countLine = 0;
      ++numPBConstraints;
      PBConstraints.emplace_back();
      typeLines.push_back(lineNo);
      pbconstraint = &PBConstraints.back();
      pbconstraint->index = numPBConstraints - 1;
      pbconstraint->status = PB_OPEN;
      const std::string_view type = values.words[0];
      if (type == "GE") {
        pbconstraint->isGE = true;
        pbconstraint->isSE = false;
      } else if (type == "SE") {
        pbconstraint->isGE = false;
        pbconstraint->isSE = true;
      } else if (type == "E") {
        pbconstraint->isGE = true;
        pbconstraint->isSE = true;
      } else {
        PBTypeUnknown(file, lineNo, std::string(type));
      }
      continue;
    }
    if (checked(MatchPattern(line, "# PBObj : %s", values))) {
      if (pbconstraint == nullptr)
        CheckFailed(file, lineNo, "readPBFile", "pbconstraint", "objective line before any \"# PBType\" line");
      const std::string_view kind = values.words[0];
      if (kind == "MAX") {
        pbconstraint->objKind = ObjectiveKind::Max;
        objIndex = pbconstraint->index;
        objType = ObjectiveKind::Max;
      } else if (kind == "MIN") {
        pbconstraint->objKind = ObjectiveKind::Min;
        objIndex = pbconstraint->index;
        objType = ObjectiveKind::Min;
      }
      continue;
    }
    if (HeaderValue(line, "# PBGoal :", file, lineNo, values, value)) {
      if (pbconstraint == nullptr)
        CheckFailed(file, lineNo, "readPBFile", "pbconstraint", "goal line before any \"# PBType\" line");
      // The terms read so far moved constants to the goal; a goal line after
      // them sets the right-hand side as written, and keeps those moves.
      const long long goal = value + goalShift;
      if (goal > INT_MAX || goal < INT_MIN)
        InputError(file, lineNo, "goal out of the 32-bit range after normalisation");
      pbconstraint->goal = static_cast<int>(goal);
      continue;
    }
    if (HeaderValue(line, "# NumCoef :", file, lineNo, values, value)) {
      if (pbconstraint == nullptr) InputError(file, lineNo, "\"# NumCoef\" line before any \"# PBType\" line");
      const long long count = value;
      countLine = lineNo;
      lastCount = count;
      for (long long k = 0; k < count; ++k) {
        if (!reader.Next(line))
          InputError(
              file, reader.LineNumber(),
              "the file ends after " + std::to_string(k) + " of " + std::to_string(count) + " announced term lines");
        const long termLine = reader.LineNumber();
        PatternResult r = MatchPattern(line, "v%d c%d", values);
        if (r == PatternResult::Overflow) InputError(file, termLine, "number out of the 32-bit range");
        if (r != PatternResult::Match) InputError(file, termLine, "expected a term line \"v<literal> c<coefficient>\"");
        const long long lit = values.ints[0];
        const long long coef = values.ints[1];
        if (lit == 0 || lit > NumVars || lit < -static_cast<long long>(NumVars))
          InputError(file, termLine,
                     "term variable " + std::to_string(lit) + " outside the " + std::to_string(NumVars) +
                         " variables of the CNF file");
        if (coef == 0) CheckFailed(file, termLine, "readPBFile", "vCoef != 0", "zero coefficient");
        AddTerm(lit, coef, file, termLine);
      }
      continue;
    }
    // Any other line is ignored, except a term line: outside the counted
    // ones it would be dropped without a word.
    if (MatchPattern(line, "v%d", values) != PatternResult::NoMatch) {
      if (countLine == 0) InputError(file, lineNo, "term line not announced by a \"# NumCoef\" line");
      InputError(file, lineNo,
                 "term line beyond the " + std::to_string(lastCount) + " announced by \"# NumCoef\" on line " +
                     std::to_string(countLine));
    }
  }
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
