// Helpers of the correctness suite: small problems (clauses and PB blocks)
// with their file texts, exhaustive evaluation over all assignments, and the
// parsing of the solver's output.
//
// The suite runs the built draxen binary, never the solver's code in-process,
// and judges every answer against these independent evaluations.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace draxen_correctness {

using draxen_test::RunResult;

// ------------------------------------------------------------------ problems

using Clause = std::vector<int>;

struct Term {
  int lit;
  int coef;
};

enum class PBType { GE, SE, E };
enum class ObjectiveKind { None, Max, Min };

// One block of the PB file, checked as written: the sum of the coefficients of
// the true term literals is >= goal, <= goal or = goal.
struct PBBlock {
  PBType type = PBType::GE;
  long long goal = 0;
  std::vector<Term> terms;
  ObjectiveKind objective = ObjectiveKind::None;
};

struct Problem {
  int numVars = 0;
  std::vector<Clause> clauses;
  std::vector<PBBlock> blocks;

  int ObjectiveBlock() const {
    int index = -1;
    for (std::size_t k = 0; k < blocks.size(); ++k)
      if (blocks[k].objective != ObjectiveKind::None) index = static_cast<int>(k);
    return index;
  }
};

// An assignment of variables 1..n (n <= 30): bit v-1 holds the value of v.
using Assignment = std::uint32_t;

inline bool LitTrue(int lit, Assignment a) {
  const bool value = ((a >> (std::abs(lit) - 1)) & 1U) != 0;
  return lit > 0 ? value : !value;
}

inline bool ClauseSatisfied(const Clause& clause, Assignment a) {
  for (int lit : clause)
    if (LitTrue(lit, a)) return true;
  return false;
}

inline long long RawSum(const PBBlock& block, Assignment a) {
  long long sum = 0;
  for (const Term& t : block.terms)
    if (LitTrue(t.lit, a)) sum += t.coef;
  return sum;
}

inline bool BlockSatisfied(const PBBlock& block, Assignment a) {
  const long long sum = RawSum(block, a);
  switch (block.type) {
    case PBType::GE: return sum >= block.goal;
    case PBType::SE: return sum <= block.goal;
    case PBType::E: return sum == block.goal;
  }
  return false;
}

// The value the solver gives a block: after turning negative coefficients into
// positive ones on the opposite literal and merging the terms of a variable,
// each variable v keeps |b| on x_v (b > 0) or on not x_v (b < 0), where b sums
// +coef over the terms on x_v and -coef over the terms on not x_v.
inline long long NormalisedValue(const PBBlock& block, Assignment a, int numVars) {
  std::vector<long long> b(static_cast<std::size_t>(numVars) + 1, 0);
  for (const Term& t : block.terms) b[std::abs(t.lit)] += t.lit > 0 ? t.coef : -t.coef;
  long long value = 0;
  for (int v = 1; v <= numVars; ++v) {
    if (b[v] > 0 && LitTrue(v, a)) value += b[v];
    if (b[v] < 0 && LitTrue(-v, a)) value -= b[v];
  }
  return value;
}

// The first clause or block the assignment falsifies, or an empty text.
inline std::string FirstViolation(const Problem& p, Assignment a) {
  for (std::size_t k = 0; k < p.clauses.size(); ++k)
    if (!ClauseSatisfied(p.clauses[k], a)) return "clause " + std::to_string(k + 1) + " falsified";
  for (std::size_t k = 0; k < p.blocks.size(); ++k)
    if (!BlockSatisfied(p.blocks[k], a)) return "PB block " + std::to_string(k + 1) + " violated";
  return "";
}

struct Exhaustive {
  long long solutions = 0;
  long long minValue = 0;  // normalised objective over the solutions
  long long maxValue = 0;
  bool Satisfiable() const { return solutions > 0; }
};

// Evaluates every assignment of the problem's variables.
inline Exhaustive EvaluateAll(const Problem& p) {
  struct Masks {
    Assignment pos = 0, neg = 0;
  };
  std::vector<Masks> clauseMasks;
  for (const Clause& c : p.clauses) {
    Masks m;
    for (int lit : c) (lit > 0 ? m.pos : m.neg) |= Assignment{1} << (std::abs(lit) - 1);
    clauseMasks.push_back(m);
  }
  const int objective = p.ObjectiveBlock();
  Exhaustive result;
  const std::uint64_t count = std::uint64_t{1} << p.numVars;
  for (std::uint64_t x = 0; x < count; ++x) {
    const Assignment a = static_cast<Assignment>(x);
    bool ok = true;
    for (const Masks& m : clauseMasks)
      if ((a & m.pos) == 0 && (~a & m.neg) == 0) {
        ok = false;
        break;
      }
    for (std::size_t k = 0; ok && k < p.blocks.size(); ++k) ok = BlockSatisfied(p.blocks[k], a);
    if (!ok) continue;
    if (objective >= 0) {
      const long long v = NormalisedValue(p.blocks[objective], a, p.numVars);
      if (result.solutions == 0 || v < result.minValue) result.minValue = v;
      if (result.solutions == 0 || v > result.maxValue) result.maxValue = v;
    }
    ++result.solutions;
  }
  return result;
}

// ------------------------------------------------------------------ file texts

// DIMACS text. With a layout generator, clauses are sometimes put two on a
// line or spread over two lines, and comment lines are mixed in.
inline std::string CnfText(const Problem& p, std::mt19937* layout = nullptr) {
  std::ostringstream out;
  out << "c generated by the correctness suite\n";
  out << "p cnf " << p.numVars << " " << p.clauses.size() << "\n";
  for (std::size_t k = 0; k < p.clauses.size(); ++k) {
    const Clause& c = p.clauses[k];
    const int style = layout ? static_cast<int>((*layout)() % 8) : 0;
    if (style == 1 && k + 1 < p.clauses.size()) {  // two clauses on one line
      for (int lit : c) out << lit << " ";
      out << "0 ";
      for (int lit : p.clauses[k + 1]) out << lit << " ";
      out << "0\n";
      ++k;
      continue;
    }
    if (style == 2 && c.size() >= 2) {  // one clause over two lines
      out << c[0] << "\n";
      for (std::size_t j = 1; j < c.size(); ++j) out << " " << c[j];
      out << " 0\n";
      continue;
    }
    if (style == 3) out << "c a comment line\n";
    for (int lit : c) out << lit << " ";
    out << "0\n";
  }
  return out.str();
}

inline std::string PBText(const Problem& p) {
  std::ostringstream out;
  for (const PBBlock& b : p.blocks) {
    out << "# PBType : " << (b.type == PBType::GE ? "GE" : b.type == PBType::SE ? "SE" : "E") << "\n";
    if (b.objective == ObjectiveKind::Max) out << "# PBObj : MAX\n";
    if (b.objective == ObjectiveKind::Min) out << "# PBObj : MIN\n";
    out << "# PBGoal : " << b.goal << "\n";
    out << "# NumCoef : " << b.terms.size() << "\n";
    for (const Term& t : b.terms) out << "v" << t.lit << " c" << t.coef << "\n";
  }
  return out.str();
}

// ------------------------------------------------------------------ random pieces

inline int Uniform(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

inline bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

inline int RandomLit(std::mt19937& rng, int numVars) {
  const int v = Uniform(rng, 1, numVars);
  return Chance(rng, 0.5) ? v : -v;
}

inline int RandomCoef(std::mt19937& rng, int lo, int hi) {
  for (;;) {
    const int c = Uniform(rng, lo, hi);
    if (c != 0) return c;
  }
}

inline Assignment RandomAssignment(std::mt19937& rng, int numVars) {
  return static_cast<Assignment>(rng()) & ((Assignment{1} << numVars) - 1);
}

// A clause of `length` distinct variables that the planted assignment
// satisfies with probability `keep` (otherwise it may falsify it).
inline Clause PlantedClause(std::mt19937& rng, int numVars, int length, Assignment planted, double keep) {
  Clause c;
  while (static_cast<int>(c.size()) < length) {
    const int lit = RandomLit(rng, numVars);
    bool clash = false;
    for (int other : c) clash = clash || std::abs(other) == std::abs(lit);
    if (!clash) c.push_back(lit);
  }
  if (!ClauseSatisfied(c, planted) && Chance(rng, keep)) c[0] = -c[0];
  return c;
}

// Terms over random literals with coefficients in [lo, hi] without 0; with
// probability `repeat` a term reuses the variable of an earlier term (same or
// opposite literal).
inline std::vector<Term> RandomTerms(std::mt19937& rng, int numVars, int count, int lo, int hi, double repeat) {
  std::vector<Term> terms;
  for (int k = 0; k < count; ++k) {
    int lit = RandomLit(rng, numVars);
    if (!terms.empty() && Chance(rng, repeat)) {
      lit = std::abs(terms[Uniform(rng, 0, static_cast<int>(terms.size()) - 1)].lit);
      if (Chance(rng, 0.5)) lit = -lit;
    }
    terms.push_back(Term{lit, RandomCoef(rng, lo, hi)});
  }
  return terms;
}

inline long long SumOfPositive(const std::vector<Term>& terms) {
  long long s = 0;
  for (const Term& t : terms)
    if (t.coef > 0) s += t.coef;
  return s;
}

inline long long SumOfNegative(const std::vector<Term>& terms) {
  long long s = 0;
  for (const Term& t : terms)
    if (t.coef < 0) s += t.coef;
  return s;
}

// ------------------------------------------------------------------ solver runs

enum class Verdict { Sat, Uns, Res, Error };

inline const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::Sat: return "SAT";
    case Verdict::Uns: return "UNS";
    case Verdict::Res: return "RES";
    case Verdict::Error: return "ERROR";
  }
  return "?";
}

struct Answer {
  Verdict verdict = Verdict::Error;
  bool early = false;                   // UNS proved before any report, no report printed
  std::vector<Assignment> assignments;  // every printed assignment, in order
  bool optimumLine = false;             // "Optimal Soln  : V" present
  bool noOptimal = false;               // "No optimal solution" present
  long long optimum = 0;
  bool incomplete = false;  // "*Search Not Complete - time out*"
  std::string problem;      // why the output could not be read
};

inline bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// Reads the output of a run made with -E (and usually -a) on a problem of
// numVars variables (at most 30 for the assignments to be kept).
inline Answer ParseAnswer(const RunResult& r, int numVars) {
  Answer a;
  if (r.status != 1) {
    a.problem = "exit status " + std::to_string(r.status) + " (1 expected)";
    return a;
  }
  std::istringstream in(r.out);
  std::string line;
  bool sawSummary = false;
  const std::string header = "Variable Assignments Satisfying CNF Formula: ";
  while (std::getline(in, line)) {
    if (line.rfind(header, 0) == 0) {
      std::string values;
      if (!std::getline(in, values)) {
        a.problem = "assignment header without values";
        return a;
      }
      if (numVars > 30) continue;
      std::istringstream tokens(values);
      std::vector<int> seen(static_cast<std::size_t>(numVars) + 1, 0);
      Assignment x = 0;
      long long lit;
      while (tokens >> lit) {
        if (lit == 0 || std::llabs(lit) > numVars || seen[std::llabs(lit)]++) {
          a.problem = "bad assignment line: " + values;
          return a;
        }
        if (lit > 0) x |= Assignment{1} << (lit - 1);
      }
      for (int v = 1; v <= numVars; ++v)
        if (!seen[v]) {
          a.problem = "variable " + std::to_string(v) + " missing in: " + values;
          return a;
        }
      a.assignments.push_back(x);
      continue;
    }
    if (line.rfind("Optimal Soln  : ", 0) == 0) {
      a.optimumLine = true;
      a.optimum = std::atoll(line.c_str() + 16);
      a.incomplete = Contains(line, "*Search Not Complete - time out*");
    }
    if (line.rfind("No optimal solution", 0) == 0) {
      a.noOptimal = true;
      a.incomplete = Contains(line, "*Search Not Complete - time out*");
    }
    if (line.rfind("E ", 0) == 0) {
      std::istringstream fields(line);
      std::string e, file, word;
      fields >> e >> file >> word;
      sawSummary = true;
      a.verdict = word == "SAT" ? Verdict::Sat : word == "UNS" ? Verdict::Uns : word == "RES" ? Verdict::Res : Verdict::Error;
    }
  }
  const bool earlyUns = Contains(r.out, "Conflict on var.. ") || Contains(r.out, "CONFLICT... by Initial Unit Lits") ||
                        Contains(r.out, "UNS Instance. PB infeasible") ||
                        Contains(r.out, "Empty clause in the input.. UNS instance .. exit");
  if (earlyUns && !sawSummary) {
    a.verdict = Verdict::Uns;
    a.early = true;
  } else if (!sawSummary) {
    a.problem = "no summary line";
    a.verdict = Verdict::Error;
  }
  return a;
}

// A scratch directory for one test, removed at the end unless Keep() was called
// (a failing test keeps its files for the reproducer).
class Scratch {
 public:
  Scratch() : dir_(draxen_test::MakeTempDir()) {}
  ~Scratch() {
    if (!keep_) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Keep() { keep_ = true; }

 private:
  std::string dir_;
  bool keep_ = false;
};

// Writes name.cnf (and name.cnf.pb when the problem has blocks); returns the CNF path.
inline std::string WriteProblem(const Scratch& scratch, const std::string& name, const Problem& p,
                                std::mt19937* layout = nullptr) {
  const std::string cnf = scratch.Path(name + ".cnf");
  draxen_test::WriteFile(cnf, CnfText(p, layout));
  if (!p.blocks.empty()) draxen_test::WriteFile(cnf + ".pb", PBText(p));
  return cnf;
}

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Saves a run's output (to outFile, else beside the problem) and runs draxen-check on it.
inline RunResult RunChecker(const std::string& cnf, const std::string& output, std::string outFile = "") {
  if (outFile.empty()) outFile = cnf + ".out";
  draxen_test::WriteFile(outFile, output);
  return draxen_test::RunProgram(DRAXEN_CHECK_BINARY, {cnf, outFile});
}

// Random backtracks (-B) schedule nothing after their jump, and -G throws
// away the longer learned clauses: with both, the search can run into the
// same conflicts again and again without end (a fixed decision order on a
// five-variable formula does). Runs with both options get a CPU-time limit,
// and their time-outs are counted instead of being taken as wrong answers.
inline bool MayCycle(const std::vector<std::string>& options) {
  bool randomBacktracks = false, discardsLearned = false;
  for (const std::string& o : options) {
    randomBacktracks = randomBacktracks || o == "-B";
    discardsLearned = discardsLearned || o == "-G";
  }
  return randomBacktracks && discardsLearned;
}

// The CPU-time limit given to runs that may cycle.
inline const std::vector<std::string>& CycleTimeLimit() {
  static const std::vector<std::string> limit = {"-t", "1"};
  return limit;
}

// A sweep run's command line: the leading options, the option set under
// test, the cycle time limit when that set may cycle, and the file.
inline std::vector<std::string> SweepArgs(std::vector<std::string> lead, const std::vector<std::string>& options,
                                          const std::string& cnf) {
  lead.insert(lead.end(), options.begin(), options.end());
  if (MayCycle(options)) lead.insert(lead.end(), CycleTimeLimit().begin(), CycleTimeLimit().end());
  lead.insert(lead.end(), {"-f", cnf});
  return lead;
}

// DRAXEN_FULL_SWEEP=1 asks for the large sweep instead of the CI-sized one.
inline bool FullSweep() {
  const char* v = std::getenv("DRAXEN_FULL_SWEEP");
  return v != nullptr && std::string(v) == "1";
}

// The command line of a run, for failure messages.
inline std::string CommandLine(const std::vector<std::string>& args) {
  std::string s = "draxen";
  for (const std::string& a : args) s += " " + a;
  return s;
}

inline std::string Joined(const std::vector<std::string>& options) {
  std::string s;
  for (const std::string& o : options) s += (s.empty() ? "" : " ") + o;
  return s.empty() ? "(defaults)" : s;
}

// What a decision sweep (answers SAT or UNS, no objective) has seen so far.
struct DecisionTally {
  int sat = 0, uns = 0, early = 0, checked = 0, failures = 0, cycled = 0;
};

// Judges one decision run against exhaustive search: returns what is wrong,
// or "" when the answer is right. A SAT answer's assignment must satisfy
// every clause and PB constraint, and the first checkerRuns SAT answers are
// also confirmed by draxen-check. A time-out is counted, not judged, when the
// options may cycle.
inline std::string JudgeDecision(const Problem& p, const std::string& cnf, const RunResult& r, const Answer& a,
                                 bool mayCycle, int checkerRuns, DecisionTally& tally) {
  if (mayCycle && a.problem.empty() && a.verdict == Verdict::Res) {
    ++tally.cycled;
    return "";
  }
  if (!a.problem.empty() || a.verdict == Verdict::Error || a.verdict == Verdict::Res)
    return "no answer (" + a.problem + ", verdict " + VerdictName(a.verdict) + ")";
  const Exhaustive truth = EvaluateAll(p);
  if (a.verdict == Verdict::Uns) {
    ++tally.uns;
    tally.early += a.early ? 1 : 0;
    return truth.Satisfiable() ? "UNS, but the problem has " + std::to_string(truth.solutions) + " models" : "";
  }
  ++tally.sat;
  if (a.assignments.empty()) return "SAT without an assignment";
  if (std::string v = FirstViolation(p, a.assignments.back()); !v.empty())
    return "SAT, but the printed assignment leaves " + v;
  if (!truth.Satisfiable()) return "SAT on an unsatisfiable problem";
  if (tally.checked >= checkerRuns) return "";
  ++tally.checked;
  const RunResult c = RunChecker(cnf, r.out);
  std::string ok = "OK: all " + std::to_string(p.clauses.size()) + " clauses";
  if (!p.blocks.empty()) ok += " and " + std::to_string(p.blocks.size()) + " PB constraints satisfied";
  if (c.status != 0 || !Contains(c.out, ok))
    return "draxen-check disagrees: status " + std::to_string(c.status) + "\n" + c.out + c.err;
  return "";
}

// Reports a wrong run with its command line, its input files and its output,
// and keeps the scratch folder for a look afterwards.
inline void ReportWrongRun(const std::string& failure, const std::vector<std::string>& args, const Problem& p,
                           const std::string& cnf, const RunResult& r, Scratch& scratch) {
  scratch.Keep();
  std::string files = "file " + cnf + ":\n" + ReadFileText(cnf);
  if (!p.blocks.empty()) files += "file " + cnf + ".pb:\n" + ReadFileText(cnf + ".pb");
  ADD_FAILURE() << failure << "\ncommand: " << CommandLine(args) << "\n" << files << "output:\n" << r.out;
}

// The end of a decision sweep: few runs without an answer, and the generator
// gave both answers often.
inline void ExpectBothAnswers(const DecisionTally& tally, int count) {
  EXPECT_LE(tally.cycled, count / 10) << "too many runs without an answer";
  EXPECT_GE(tally.sat, count / 5) << "too few satisfiable problems";
  EXPECT_GE(tally.uns, count / 5) << "too few unsatisfiable problems";
  ::testing::Test::RecordProperty("sat", tally.sat);
  ::testing::Test::RecordProperty("uns", tally.uns);
  ::testing::Test::RecordProperty("early_uns", tally.early);
  ::testing::Test::RecordProperty("cycled", tally.cycled);
}

// ------------------------------------------------------------------ .pi lists (-v)

// Writes cnf + ".pi" listing a random subset of the variables: each one kept
// with a probability drawn from 0, 1/4, 1/2, 3/4 and 1, so that empty,
// partial and complete lists all occur. Sometimes one more line names a
// variable the reader drops (not below the header's N) or holds junk; the
// header's N leaves room for every line. Returns the file's text.
inline std::string WriteRandomPiList(const std::string& cnf, int numVars, std::mt19937& rng) {
  const double keep = Uniform(rng, 0, 4) / 4.0;
  std::vector<int> listed;
  for (int v = 1; v <= numVars; ++v)
    if (Chance(rng, keep)) listed.push_back(v);
  std::shuffle(listed.begin(), listed.end(), rng);
  const int n = numVars + 1 + Uniform(rng, 0, 2);
  std::vector<std::string> lines;
  for (int v : listed) lines.push_back("pi " + std::to_string(v));
  const int extra = Uniform(rng, 0, 5);
  if (extra == 0) lines.push_back("pi " + std::to_string(n + Uniform(rng, 0, 3)));
  if (extra == 1) lines.push_back("c junk");
  std::shuffle(lines.begin(), lines.end(), rng);
  std::string text = "# PI Num = " + std::to_string(n) + "\n";
  for (const std::string& line : lines) text += line + "\n";
  draxen_test::WriteFile(cnf + ".pi", text);
  return text;
}

// gtest parameter names: letters, digits and underscores only.
inline std::string ParamName(const std::string& text) {
  std::string s;
  for (char c : text) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

}  // namespace draxen_correctness
