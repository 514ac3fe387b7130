// Conversion of an OPB problem to the solver's CNF file + PB file.
//
// * A constraint that normalises to a plain clause (every coefficient 1 and
//   right-hand side 1 once negative coefficients are moved to negated
//   literals, "<=" read as ">=" of the negation, no variable twice) is a
//   clause of the CNF file; every other constraint is a PB block with its
//   terms exactly as in the OPB file ("<=" is an SE block, "=" an E block):
//   the solver's reader does the normalisation itself.
// * The objective is the first PB block. "min: f" is an SE block marked MIN
//   whose goal is the sum of f's positive coefficients, which every
//   assignment meets. "max: g" is a GE block marked MAX whose goal is the
//   constant C below, so that its normalised goal is 0. With the option
//   "objective as MAX", "min: f" is written as the MAX block of -f.
// * The reader's normalisation shifts the objective by a constant: for a sum
//   h of terms, h = trueSum + C where trueSum is the normalised value the
//   solver reports and C is the sum of the negative coefficients of h (less
//   what merging a variable met twice moves). So the OPB value is
//   trueSum + C for min and max alike (scale 1, offset C), and
//   -(trueSum + C') = -trueSum - C' for "min: f" written as MAX of -f
//   (scale -1, offset -C', C' being the constant of -f).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "opb/Opb.h"

namespace draxen_opb {

namespace {

// Exact arithmetic for the normal form: a value past 64 bits is named, never
// wrapped.
using Wide = __int128;

// A block as the solver's PB reader normalises it: positive coefficients,
// one literal per variable, the goal adjusted. rangeProblem names the first
// limit of that reader the block would break (empty when none).
struct NormalForm {
  struct Lit {
    Wide coef;
    int var;
    bool positive;
  };
  std::vector<Lit> lits;
  Wide goal = 0;
  bool merged = false;  // a variable occurred twice
  std::string rangeProblem;
};

std::string Text(Wide v) {
  if (v >= INT64_MIN && v <= INT64_MAX) return std::to_string(static_cast<std::int64_t>(v));
  const bool negative = v < 0;
  std::string digits;
  for (Wide m = negative ? -v : v; m > 0; m /= 10) digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
  return (negative ? "-" : "") + digits;
}

NormalForm Normalise(const std::vector<Term>& terms, std::int64_t goal, const draxen_run::EngineLimits& limits) {
  const Wide most = limits.maxValue;
  const std::string range = limits.range;
  auto outside = [&](Wide v) { return v > most || v < -most - 1; };
  NormalForm n;
  n.goal = goal;
  auto note = [&n](const std::string& what) {
    if (n.rangeProblem.empty()) n.rangeProblem = what;
  };
  if (outside(goal)) note("the goal " + std::to_string(goal) + " is beyond the " + range + " range");
  std::unordered_map<int, std::size_t> pos;
  Wide written = 0;  // the magnitudes as written
  for (const Term& t : terms) {
    Wide coef = t.coef;
    int lit = t.lit;
    if (coef < 0) {  // c·x = |c|·(not x) - |c|
      coef = -coef;
      lit = -lit;
      n.goal += coef;
    }
    written += coef;
    if (coef > most) note("a coefficient is beyond the " + range + " range");
    const bool positive = lit > 0;
    const int var = positive ? lit : -lit;
    const auto found = pos.find(var);
    if (found == pos.end()) {
      pos.emplace(var, n.lits.size());
      n.lits.push_back(NormalForm::Lit{coef, var, positive});
    } else {
      n.merged = true;
      NormalForm::Lit& L = n.lits[found->second];
      if (L.positive == positive) {
        L.coef += coef;
        if (L.coef > most)
          note("the merged coefficients of x" + std::to_string(var) + " exceed " + std::to_string(limits.maxValue));
      } else if (L.coef < coef) {
        n.goal -= L.coef;
        L.coef = coef - L.coef;
        L.positive = positive;
      } else {
        n.goal -= coef;
        L.coef -= coef;
      }
    }
    if (outside(n.goal))
      note("moving the negative coefficients takes the right-hand side to " + Text(n.goal) + ", beyond the " + range +
           " range");
  }
  Wide sum = 0;
  for (const NormalForm::Lit& l : n.lits) sum += l.coef;
  if (sum > most) note("the coefficients sum to " + Text(sum) + ", beyond " + std::to_string(limits.maxValue));
  // Every sum of the terms as written must fit too: the value of the
  // constraint under an assignment is taken that way.
  if (written > INT64_MAX) note("the coefficients as written add up to " + Text(written) + ", beyond 64 bits");
  return n;
}

std::vector<Term> Negated(const std::vector<Term>& terms) {
  std::vector<Term> out = terms;
  for (Term& t : out) t.coef = -t.coef;
  return out;
}

std::vector<Term> WithoutZeros(const std::vector<Term>& terms) {
  std::vector<Term> out;
  for (const Term& t : terms)
    if (t.coef != 0) out.push_back(t);
  return out;
}

// The clause a constraint stands for, if it is one.
bool AsClause(const std::vector<Term>& terms, Relation rel, std::int64_t rhs, std::vector<int>& clause) {
  if (rel == Relation::kEQ || terms.empty()) return false;
  // A clause is told the same way at every width (its coefficients are 1);
  // -rhs would overflow for the least rhs only, which no clause has.
  if (rhs == INT64_MIN) return false;
  const NormalForm n = rel == Relation::kGE ? Normalise(terms, rhs, draxen_run::kFastLimits)
                                            : Normalise(Negated(terms), -rhs, draxen_run::kFastLimits);
  if (n.merged || n.goal != 1) return false;
  clause.clear();
  for (const NormalForm::Lit& l : n.lits) {
    if (l.coef != 1) return false;
    clause.push_back(l.positive ? l.var : -l.var);
  }
  return true;
}

void WriteBlock(std::string& out, const char* type, const char* objective, std::int64_t goal,
                const std::vector<Term>& terms) {
  out += "# PBType : ";
  out += type;
  out += '\n';
  if (objective != nullptr) {
    out += "# PBObj : ";
    out += objective;
    out += '\n';
  }
  out += "# PBGoal : " + std::to_string(goal) + "\n";
  out += "# NumCoef : " + std::to_string(terms.size()) + "\n";
  for (const Term& t : terms) out += "v" + std::to_string(t.lit) + " c" + std::to_string(t.coef) + "\n";
}

void CheckRange(const std::vector<Term>& terms, std::int64_t goal, long line, const draxen_run::EngineLimits& limits) {
  const NormalForm n = Normalise(terms, goal, limits);
  if (!n.rangeProblem.empty())
    throw InputError(line, std::string("the solver's ") + limits.range + " limits: " + n.rangeProblem);
}

// A sum past 64 bits, named as the limits name it.
[[noreturn]] void SumTooLarge(long line, Wide sum, const draxen_run::EngineLimits& limits) {
  throw InputError(line, std::string("the solver's ") + limits.range + " limits: the coefficients sum to " + Text(sum) +
                             ", beyond " + std::to_string(limits.maxValue));
}

// The objective block: its type, goal and terms, and how its normalised
// value maps onto the OPB value.  Throws InputError past the limits.
struct ObjectiveBlock {
  bool isMax = false;
  std::int64_t goal = 0;
  std::vector<Term> terms;
  ValueMap valueMap;
};

ObjectiveBlock MakeObjective(const Objective& obj, const ConvertOptions& options) {
  ObjectiveBlock b;
  const std::vector<Term> terms = WithoutZeros(obj.terms);
  if (!obj.maximise && !options.objectiveAsMax) {
    Wide goal = 0;
    for (const Term& t : terms)
      if (t.coef > 0) goal += t.coef;
    if (goal > INT64_MAX) SumTooLarge(obj.line, goal, options.limits);
    b.goal = static_cast<std::int64_t>(goal);
    CheckRange(terms, b.goal, obj.line, options.limits);
    b.valueMap = ValueMap{1, static_cast<std::int64_t>(goal - Normalise(terms, b.goal, options.limits).goal)};
    b.terms = terms;
    return b;
  }
  // The MAX block of h (h = g for "max: g", h = -f for "min: f"), with the
  // goal that normalises to 0.
  std::vector<Term> h = obj.maximise ? terms : Negated(terms);
  if (!obj.maximise)
    for (const Term& t : terms)
      if (t.coef == INT64_MIN) SumTooLarge(obj.line, -Wide{t.coef}, options.limits);
  const Wide constant = -Normalise(h, 0, options.limits).goal;
  if (constant > INT64_MAX || constant < INT64_MIN) SumTooLarge(obj.line, -constant, options.limits);
  b.goal = static_cast<std::int64_t>(constant);
  CheckRange(h, b.goal, obj.line, options.limits);
  // -constant fits: constant is the sum of h's negative coefficients, which
  // the range check bounds by the limits.
  b.valueMap = obj.maximise ? ValueMap{1, b.goal} : ValueMap{-1, -b.goal};
  b.isMax = true;
  b.terms = std::move(h);
  return b;
}

}  // namespace

void CheckLimits(const Problem& problem, const ConvertOptions& options) {
  if (problem.objective.present) MakeObjective(problem.objective, options);
  std::vector<int> clause;
  for (const Constraint& c : problem.constraints) {
    const std::vector<Term> terms = WithoutZeros(c.terms);
    if (!options.clausesAsPB && AsClause(terms, c.rel, c.rhs, clause)) continue;
    CheckRange(terms, c.rhs, c.line, options.limits);
  }
}

Conversion Convert(const Problem& problem, const ConvertOptions& options, const std::string& sourceName) {
  Conversion conv;
  std::string objectiveBlock;
  if (problem.objective.present) {
    const ObjectiveBlock b = MakeObjective(problem.objective, options);
    conv.hasObjective = true;
    conv.valueMap = b.valueMap;
    conv.objectiveBlockIsMax = b.isMax;
    WriteBlock(objectiveBlock, b.isMax ? "GE" : "SE", b.isMax ? "MAX" : "MIN", b.goal, b.terms);
  }

  std::string clauses;
  std::string blocks;
  std::vector<int> clause;
  for (const Constraint& c : problem.constraints) {
    const std::vector<Term> terms = WithoutZeros(c.terms);
    if (!options.clausesAsPB && AsClause(terms, c.rel, c.rhs, clause)) {
      std::sort(clause.begin(), clause.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
      for (int lit : clause) clauses += std::to_string(lit) + " ";
      clauses += "0\n";
      ++conv.numClauses;
      continue;
    }
    CheckRange(terms, c.rhs, c.line, options.limits);
    const char* type = c.rel == Relation::kGE ? "GE" : c.rel == Relation::kLE ? "SE" : "E";
    WriteBlock(blocks, type, nullptr, c.rhs, terms);
    ++conv.numPBBlocks;
  }

  const std::string what =
      std::to_string(conv.numPBBlocks) + " PB constraints" + (conv.hasObjective ? " + objective" : "");
  conv.cnfText = "c converted by draxen-opb from " + sourceName + "\n";
  conv.cnfText += "c " + std::to_string(conv.numClauses) + " clauses here, " + what + " in the .pb file\n";
  conv.cnfText += "p cnf " + std::to_string(problem.numVars) + " " + std::to_string(conv.numClauses) + "\n";
  conv.cnfText += clauses;

  conv.pbText = "* converted by draxen-opb from " + sourceName + "\n";
  conv.pbText += "* original objective value = scale * trueSum + offset\n";
  conv.pbText += "* offset " + std::to_string(conv.valueMap.offset) + "\n";
  conv.pbText += "* scale " + std::to_string(conv.valueMap.scale) + "\n";
  conv.pbText += "* " + what + (conv.hasObjective ? " (first block)" : "") + "\n";
  conv.pbText += objectiveBlock;
  conv.pbText += blocks;
  return conv;
}

}  // namespace draxen_opb
