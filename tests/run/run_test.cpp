// draxen-run: every format, compressed or not, from a file or standard input,
// answered in the competitions' conventions and checked against brute force;
// MaxSAT optima in both WCNF forms; malformed input; the wall-clock limit,
// progress lines and an interruption in the middle of an optimisation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "formats/Checker.h"
#include "run/RunTmp.h"
#include "support/Oracle.h"
#include "support/TestSupport.h"

using namespace draxen_oracle;
using draxen_run_test::OwnTmpdir;
using draxen_test::RunProgram;
using draxen_test::RunResult;
using draxen_test::WriteFile;

namespace {

const std::string kRun = DRAXEN_RUN_BINARY;

// The lines of a draxen-run answer.
struct RunAnswer {
  std::vector<std::string> statuses;  // "s" lines
  std::vector<std::int64_t> values;   // "o" lines in order
  std::vector<std::string> vLines;    // "v" lines without the "v "
  std::vector<std::string> comments;  // "c" lines
  std::vector<std::string> others;    // anything else
};

RunAnswer ParseRunAnswer(const std::string& out) {
  RunAnswer a;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("s ", 0) == 0)
      a.statuses.push_back(line.substr(2));
    else if (line.rfind("o ", 0) == 0)
      a.values.push_back(std::stoll(line.substr(2)));
    else if (line.rfind("v ", 0) == 0)
      a.vLines.push_back(line.substr(2));
    else if (line.rfind("c ", 0) == 0)
      a.comments.push_back(line);
    else
      a.others.push_back(line);
  }
  return a;
}

// "v 1 -2 ... 0" lines, joined: the assignment of variables 1..n.
Assignment CnfModel(const RunAnswer& a, int n) {
  Assignment model = 0;
  std::vector<int> lits;
  for (const std::string& v : a.vLines) {
    std::istringstream in(v);
    int lit;
    while (in >> lit) lits.push_back(lit);
  }
  EXPECT_FALSE(lits.empty());
  EXPECT_EQ(lits.back(), 0) << "the v lines end with 0";
  if (!lits.empty()) lits.pop_back();
  EXPECT_EQ(static_cast<int>(lits.size()), n);
  for (int k = 0; k < static_cast<int>(lits.size()); ++k) {
    EXPECT_EQ(std::abs(lits[static_cast<std::size_t>(k)]), k + 1);
    if (lits[static_cast<std::size_t>(k)] > 0) model |= Assignment{1} << k;
  }
  return model;
}

// "v x1 -x2 ..." lines.
Assignment OpbModel(const RunAnswer& a, int n) {
  Assignment model = 0;
  int count = 0;
  for (const std::string& v : a.vLines) {
    std::istringstream in(v);
    std::string lit;
    while (in >> lit) {
      const bool negative = lit[0] == '-';
      EXPECT_EQ(lit[negative ? 1 : 0], 'x') << v;
      const int var = std::stoi(lit.substr(negative ? 2 : 1));
      EXPECT_EQ(var, ++count);
      if (!negative) model |= Assignment{1} << (var - 1);
    }
  }
  EXPECT_EQ(count, n);
  return model;
}

// The MaxSAT Evaluation's "v 0110...".
Assignment BitsModel(const RunAnswer& a, int n) {
  EXPECT_EQ(a.vLines.size(), 1u);
  if (a.vLines.empty()) return 0;
  const std::string& bits = a.vLines[0];
  EXPECT_EQ(static_cast<int>(bits.size()), n) << bits;
  Assignment model = 0;
  for (int k = 0; k < static_cast<int>(bits.size()); ++k) {
    EXPECT_TRUE(bits[static_cast<std::size_t>(k)] == '0' || bits[static_cast<std::size_t>(k)] == '1') << bits;
    if (bits[static_cast<std::size_t>(k)] == '1') model |= Assignment{1} << k;
  }
  return model;
}

// ------------------------------------------------------------ MaxSAT

struct Soft {
  Clause lits;
  long long weight;
};

struct WcnfInstance {
  int numVars = 0;
  std::vector<Clause> hard;
  std::vector<Soft> soft;
};

long long CostOf(const WcnfInstance& w, Assignment a) {
  long long cost = 0;
  for (const Soft& s : w.soft)
    if (!ClauseSatisfied(s.lits, a)) cost += s.weight;
  return cost;
}

// The least cost over the assignments that satisfy every hard clause; -1 when none does.
long long BestCost(const WcnfInstance& w) {
  long long best = -1;
  for (Assignment a = 0; a < (Assignment{1} << w.numVars); ++a) {
    bool ok = true;
    for (const Clause& c : w.hard) ok = ok && ClauseSatisfied(c, a);
    if (!ok) continue;
    const long long cost = CostOf(w, a);
    if (best < 0 || cost < best) best = cost;
  }
  return best;
}

std::string ClauseText(const Clause& c) {
  std::string text;
  for (int lit : c) text += std::to_string(lit) + " ";
  return text + "0\n";
}

// The classic form with TOP above every soft weight, or the current form.
std::string WcnfText(const WcnfInstance& w, bool classic) {
  long long top = 1;
  for (const Soft& s : w.soft) top += s.weight;
  std::string text = "c random instance\n";
  if (classic)
    text += "p wcnf " + std::to_string(w.numVars) + " " + std::to_string(w.hard.size() + w.soft.size()) + " " +
            std::to_string(top) + "\n";
  for (const Clause& c : w.hard) text += (classic ? std::to_string(top) + " " : "h ") + ClauseText(c);
  for (const Soft& s : w.soft) text += std::to_string(s.weight) + " " + ClauseText(s.lits);
  return text;
}

WcnfInstance RandomWcnf(std::mt19937& rng) {
  WcnfInstance w;
  w.numVars = Uniform(rng, 1, 8);
  const Assignment planted = RandomAssignment(rng, w.numVars);
  const int hard = Uniform(rng, 0, 2 * w.numVars);
  for (int k = 0; k < hard; ++k)
    w.hard.push_back(PlantedClause(rng, w.numVars, Uniform(rng, 1, std::min(3, w.numVars)), planted, 0.9));
  const int soft = Uniform(rng, 0, 2 * w.numVars);
  for (int k = 0; k < soft; ++k) {
    Soft s;
    const int length = Chance(rng, 0.05) ? 0 : Uniform(rng, 1, std::min(3, w.numVars));
    if (length > 0) s.lits = PlantedClause(rng, w.numVars, length, planted, 0.5);
    s.weight = Uniform(rng, 1, 20);
    w.soft.push_back(s);
  }
  // The largest variable is used, so that the current form (no "p" line)
  // counts as many variables as the classic one.
  w.hard.push_back({w.numVars, -w.numVars});
  return w;
}

// ------------------------------------------------------------ compression

struct Compressor {
  const char* name;
  const char* tool;  // empty: none
};

const Compressor kCompressors[] = {{"plain", ""}, {"gzip", "gzip"}, {"bzip2", "bzip2"}, {"xz", "xz"}, {"zstd", "zstd"}};

std::string ToolPath(const std::string& tool) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (access((dir + tool).c_str(), X_OK) == 0) return dir + tool;
  return "";
}

// Writes text to path, compressed by the tool (by its command-line program,
// started without a shell).
void WriteCompressed(const std::string& path, const std::string& text, const Compressor& c) {
  if (*c.tool == '\0') {
    WriteFile(path, text);
    return;
  }
  const std::string plain = path + ".plain";
  WriteFile(plain, text);
  const std::string tool = ToolPath(c.tool);
  ASSERT_FALSE(tool.empty()) << c.tool << " is not installed (tools/setup-deps.sh installs it)";
  const RunResult r = RunProgram(tool, {"-c", plain}, 60);
  ASSERT_EQ(r.status, 0) << r.err;
  WriteFile(path, r.out);
  std::filesystem::remove(plain);
}

}  // namespace

// One small instance per format, each in every compression, read from its
// file and (but for the pair) from standard input: the answer is the brute
// force one, and the model, the value and the exit status agree with it.
TEST(DraxenRun, EveryFormatEveryCompressionAndStandardInput) {
  Scratch dir;
  // A satisfiable CNF, an unsatisfiable one, and a pair with an objective.
  Problem sat;
  sat.numVars = 5;
  sat.clauses = {{1, 2}, {-1, 3}, {-2, -3, 4}, {-4, 5}, {-5, -1}};
  Problem uns;
  uns.numVars = 2;
  uns.clauses = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
  Problem pair;
  pair.numVars = 4;
  pair.clauses = {{1, 2}, {3, 4}};
  pair.blocks = {PBBlock{PBType::SE, 10, {{1, 3}, {2, 2}, {3, 4}, {4, 1}}, ObjectiveKind::Min},
                 PBBlock{PBType::GE, 1, {{-1, 1}, {-4, 1}}, ObjectiveKind::None}};
  const long long pairBest = EvaluateAll(pair).Best(false);
  // OPB: minimise 3x1 - 2x2 + 4~x3 under two constraints.
  Problem opbConstraints;
  opbConstraints.numVars = 3;
  opbConstraints.blocks = {PBBlock{PBType::GE, 2, {{1, 1}, {2, 1}, {3, 1}}, ObjectiveKind::None},
                           PBBlock{PBType::SE, 2, {{1, 2}, {2, 2}}, ObjectiveKind::None}};
  const std::vector<Term> opbObjective = {{1, 3}, {2, -2}, {-3, 4}};
  const std::string opbText =
      "* #variable= 3 #constraint= 2\nmin: +3 x1 -2 x2 +4 ~x3 ;\n+1 x1 +1 x2 +1 x3 >= 2 ;\n+2 x1 +2 x2 <= 2 ;\n";
  const long long opbBest = EvaluateAll(opbConstraints, opbObjective).Best(false);
  WcnfInstance maxsat;
  maxsat.numVars = 3;
  maxsat.hard = {{1, 2}, {-1, -2}};
  maxsat.soft = {{{1}, 3}, {{2}, 4}, {{-3, 1}, 2}, {{3}, 1}, {{}, 5}};
  const long long maxsatBest = BestCost(maxsat);

  struct Fixture {
    const char* name;
    std::string text;
    std::string pbText;  // the pair's ".pb", else empty
    int status;
    std::function<void(const RunAnswer&)> check;
  };
  const std::vector<Fixture> fixtures = {
      {"cnf", CnfText(sat), "", 10, [&](const RunAnswer& a) { EXPECT_TRUE(Satisfies(sat, CnfModel(a, sat.numVars))); }},
      {"cnf-uns", CnfText(uns), "", 20, [](const RunAnswer& a) { EXPECT_TRUE(a.vLines.empty()); }},
      {"pair", CnfText(pair), PBText(pair), 30,
       [&](const RunAnswer& a) {
         const Assignment m = CnfModel(a, pair.numVars);
         EXPECT_TRUE(Satisfies(pair, m));
         ASSERT_FALSE(a.values.empty());
         EXPECT_EQ(a.values.back(), pairBest);
         EXPECT_EQ(NormalisedValue(pair.blocks[0], m, pair.numVars), pairBest);
       }},
      {"opb", opbText, "", 30,
       [&](const RunAnswer& a) {
         const Assignment m = OpbModel(a, 3);
         EXPECT_TRUE(Satisfies(opbConstraints, m));
         ASSERT_FALSE(a.values.empty());
         EXPECT_EQ(a.values.back(), opbBest);
         EXPECT_EQ(TermSum(opbObjective, m), opbBest);
       }},
      {"wcnf-classic", WcnfText(maxsat, true), "", 30,
       [&](const RunAnswer& a) {
         const Assignment m = BitsModel(a, 3);
         ASSERT_FALSE(a.values.empty());
         EXPECT_EQ(a.values.back(), maxsatBest);
         EXPECT_EQ(CostOf(maxsat, m), maxsatBest);
       }},
      {"wcnf", WcnfText(maxsat, false), "", 30,
       [&](const RunAnswer& a) {
         const Assignment m = BitsModel(a, 3);
         ASSERT_FALSE(a.values.empty());
         EXPECT_EQ(a.values.back(), maxsatBest);
         EXPECT_EQ(CostOf(maxsat, m), maxsatBest);
       }},
  };
  for (const Fixture& f : fixtures) {
    for (const Compressor& c : kCompressors) {
      const std::string path = dir.Path(std::string(f.name) + "-" + c.name);
      WriteCompressed(path, f.text, c);
      if (!f.pbText.empty()) WriteCompressed(path + ".pb", f.pbText, c);
      for (bool fromStdin : {false, true}) {
        if (fromStdin && !f.pbText.empty()) continue;  // the pair is read from files only
        SCOPED_TRACE(std::string(f.name) + ", " + c.name + (fromStdin ? ", standard input" : ", file"));
        const RunResult r =
            fromStdin ? RunProgram(kRun, {"--quiet", "-"}, 60, path) : RunProgram(kRun, {"--quiet", path}, 60);
        EXPECT_EQ(r.status, f.status) << r.out << r.err;
        const RunAnswer a = ParseRunAnswer(r.out);
        ASSERT_EQ(a.statuses.size(), 1u) << r.out;
        EXPECT_TRUE(a.others.empty()) << r.out;
        EXPECT_NE(r.out.find("c decisions "), std::string::npos) << r.out;
        f.check(a);
        // draxen-check, reading the same (compressed) input, agrees: the
        // model holds and the "o" value is its value; nothing to check for
        // UNSATISFIABLE.
        WriteFile(dir.Path("answer"), r.out);
        const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, {path, dir.Path("answer")}, 60);
        EXPECT_EQ(checked.status, f.status == 20 ? 3 : 0) << checked.out << checked.err;
      }
    }
  }
}

// Random weighted partial MaxSAT instances in both forms: the optimum cost,
// the "o" lines (strictly falling) and the model's cost agree with brute
// force; no model satisfying the hard clauses is UNSATISFIABLE.
TEST(DraxenRun, MaxSatOptimaAgreeWithBruteForce) {
  Scratch dir;
  std::mt19937 rng(2026);
  int outcomes[2] = {0, 0};
  for (int round = 0; round < 40; ++round) {
    const WcnfInstance w = RandomWcnf(rng);
    const long long best = BestCost(w);
    const bool classic = round % 2 == 0;
    const std::string path = dir.Path("r" + std::to_string(round) + ".wcnf");
    WriteFile(path, WcnfText(w, classic));
    const std::vector<std::string> options =
        round % 3 == 0 ? std::vector<std::string>{} : std::vector<std::string>{"-S", "3", "-e", "5"};
    std::vector<std::string> args = {"--quiet", path};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult r = RunProgram(kRun, args, 60);
    SCOPED_TRACE(path + "\n" + WcnfText(w, classic) + r.out + r.err);
    const RunAnswer a = ParseRunAnswer(r.out);
    if (best < 0) {
      ++outcomes[0];
      EXPECT_EQ(r.status, 20);
      EXPECT_EQ(a.statuses, std::vector<std::string>{"UNSATISFIABLE"});
      continue;
    }
    ++outcomes[1];
    EXPECT_EQ(r.status, 30);
    EXPECT_EQ(a.statuses, std::vector<std::string>{"OPTIMUM FOUND"});
    ASSERT_FALSE(a.values.empty());
    EXPECT_EQ(a.values.back(), best);
    for (std::size_t k = 1; k < a.values.size(); ++k) EXPECT_LT(a.values[k], a.values[k - 1]);
    EXPECT_EQ(CostOf(w, BitsModel(a, w.numVars)), best);
  }
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
}

// Malformed or tricky input: one row each. A status of 1 is an error with one
// "Error: " line naming the file (and the line where there is one).
TEST(DraxenRun, MalformedAndTrickyInput) {
  Scratch dir;
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> options;  // before the file
    int status;
    const char* expect;  // in standard error (status 1) or standard output
  };
  const std::vector<Row> rows = {
      {"weight 0", "h 1 2 0\n0 1 0\n", {}, 1, ":2: the weight 0"},
      {"negative weight", "h 1 2 0\n-3 1 0\n", {}, 1, ":2: the weight -3 is negative"},
      // Weights past the specified core's 32-bit objective run on the fast
      // core; every soft weight counts toward its 64-bit limit, the empty
      // soft clauses' too, so that no cost leaves 64 bits.
      {"weights past 32 bits",
       "p wcnf 2 3 9999999999\n2000000000 1 0\n2000000000 -2 0\n9999999999 1 2 0\n",
       {},
       30,
       "o 0\n"},
      {"an empty soft clause of weight 2^64-1",
       "p wcnf 2 2\n18446744073709551615 0\n2 1 0\n",
       {},
       1,
       ":2: the soft clause weights add up to more than 9223372036854775807"},
      {"two empty soft clauses of weight 2^63",
       "p wcnf 2 3\n9223372036854775808 0\n9223372036854775808 0\n1 1 2 0\n",
       {},
       1,
       ":2: the soft clause weights add up to more than 9223372036854775807"},
      {"an empty soft clause of weight 2^63-1 after others",
       "h 1 2 0\n5 -1 0\n5 -2 0\n9223372036854775807 0\n",
       {},
       1,
       ":4: the soft clause weights add up to more than 9223372036854775807"},
      {"empty soft clauses past 32 bits together", "h 1 0\n2000000000 0\n2000000000 0\n", {}, 30, "o 4000000000\n"},
      {"literal beyond the p line", "p wcnf 2 1 10\n10 1 3 0\n", {}, 1, ":2: the literal 3 names a variable beyond"},
      {"open clause at the end", "h 1 2\n", {}, 1, ":1: the last clause has no closing 0"},
      {"a literal below -2^63",
       "h 1 0\n4 -99999999999999999999 0\n",
       {},
       1,
       ":2: the literal -99999999999999999999 is too large"},
      // A weight at TOP is hard: x1 must hold, which falsifies two soft clauses.
      {"weight at TOP is hard", "p wcnf 1 3 3\n3 1 0\n2 -1 0\n2 -1 0\n", {}, 30, "o 4\nc"},
      // Without TOP every clause is soft: falsifying the first one is cheaper.
      {"no TOP: all soft", "p wcnf 1 3\n3 1 0\n2 -1 0\n2 -1 0\n", {}, 30, "o 3\nc"},
      {"empty hard clause", "h 1 0\nh 0\n3 -1 0\n", {}, 20, "s UNSATISFIABLE\n"},
      {"empty soft clause is a constant cost", "h 1 0\n7 0\n3 -1 0\n", {}, 30, "o 10\n"},
      {"no soft clause: every model is optimal", "h 1 0\nh -1 2 0\n", {}, 30, "o 0\ns OPTIMUM FOUND\nv 11\n"},
      // Clauses without a "p" line: WCNF only with an "h" line, else refused.
      {"a CNF without its p line",
       "c\n1 2 0\n2 -1 0\n3 -2 0\n",
       {},
       1,
       ":2: clauses without a \"p\" line and no \"h\" hard clause"},
      {"no p line, but an h line further on", "1 2 0\n2 -1 0\nh 3 0\n", {}, 30, "s OPTIMUM FOUND\nv 011\n"},
      {"no p line, the format given", "1 2 0\n2 -1 0\n", {"--format", "wcnf"}, 30, "s OPTIMUM FOUND\nv 01\n"},
      {"unknown format", "hello world\n", {}, 1, "cannot tell the format"},
      {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, 1, "cannot tell the format"},
      {"OPB product term", "* #variable= 2 #constraint= 1\n+1 x1 x2 >= 1 ;\n", {}, 1, ":2: product term"},
      {"CNF literal beyond p", "p cnf 2 1\n1 3 0\n", {}, 1, ":2:"},
      // Clauses the solver would not read are refused, never dropped.
      {"CNF clauses after the p counts", "p cnf 1 2 1 0 -1 0\n", {}, 1, ":1: text after the counts of the \"p\" line"},
      {"CNF with carriage returns alone", "p cnf 1 2\r1 0\r-1 0\r", {}, 1, "a carriage return alone ends no line"},
      {"CNF comment inside a clause", "p cnf 2 1\n1\n c\n2 0\n", {}, 1, ":3: comment line inside a clause"},
      {"CNF indented comments", "  c x\np cnf 2 2\n\tc y\n1 0\n-1 2 0\n", {}, 10, "s SATISFIABLE\nv 1 2 0\n"},
      {"forced format", "p cnf 2 1\n1 2 0\n", {"--format", "wcnf"}, 1, ":1: expected"},
      {"proof of an OPB run",
       "* #variable= 1 #constraint= 1\n+1 x1 >= 1 ;\n",
       {"--proof", "p.drat"},
       1,
       "--proof needs a CNF input"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.Path("in");
    WriteFile(path, row.text);
    std::vector<std::string> args = row.options;
    args.push_back("--quiet");
    args.push_back(path);
    const RunResult r = RunProgram(kRun, args, 60);
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    if (row.status == 1) {
      EXPECT_EQ(r.err.rfind("Error: " + path, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(row.expect), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.out.find("\ns "), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(row.expect), std::string::npos) << r.out;
    }
  }
  // A truncated compressed file, from a file and from standard input: an
  // error naming it, never a misread.
  for (const Compressor& c : kCompressors) {
    if (*c.tool == '\0') continue;
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(std::string("cut-") + c.name);
    WriteCompressed(path, "p cnf 3 2\n1 2 0\n-1 3 0\n" + std::string(4000, 'c') + "\n", c);
    const std::string whole = ReadFileText(path);
    WriteFile(path, whole.substr(0, whole.size() / 2));
    for (bool fromStdin : {false, true}) {
      const RunResult r = fromStdin ? RunProgram(kRun, {"-"}, 60, path) : RunProgram(kRun, {path}, 60);
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_NE(r.err.find(std::string("the ") + c.name + " data is truncated"), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.out.find("\ns "), std::string::npos) << r.out;
    }
  }
  // A directory says it is one.
  {
    const std::string folder = dir.Path("folder.cnf");
    std::filesystem::create_directory(folder);
    const RunResult r = RunProgram(kRun, {"--quiet", folder}, 60);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, "Error: " + folder + ": is a directory, not an input file\n");
  }
  // Usage errors: the pair from standard input, a draxen option that
  // draxen-run sets itself, an option after the file.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--format", "pair", "-"},
                                               {dir.Path("in"), "-f", "x"},
                                               {dir.Path("in"), "--time", "3"},
                                               {"--time", "soon", dir.Path("in")},
                                               {"--bogus", dir.Path("in")},
                                               {}}) {
    const RunResult r = RunProgram(kRun, args, 60);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

// A compressed CNF whose PB file kept the plain name ("x.cnf.gz" beside
// "x.cnf.pb"): the pair, said on a "c" line, and draxen-check agrees;
// "--format cnf" leaves the PB file aside.
TEST(DraxenRun, CompressedCnfWithItsPBFileUncompressed) {
  Scratch dir;
  Problem pair;
  pair.numVars = 4;
  pair.clauses = {{1, 2}, {3, 4}};
  pair.blocks = {PBBlock{PBType::SE, 10, {{1, 3}, {2, 2}, {3, 4}, {4, 1}}, ObjectiveKind::Min},
                 PBBlock{PBType::GE, 1, {{-1, 1}, {-4, 1}}, ObjectiveKind::None}};
  const long long best = EvaluateAll(pair).Best(false);
  const std::string path = dir.Path("x.cnf.gz");
  WriteCompressed(path, CnfText(pair), kCompressors[1]);
  WriteFile(dir.Path("x.cnf.pb"), PBText(pair));
  const RunResult r = RunProgram(kRun, {"--quiet", path}, 60);
  EXPECT_EQ(r.status, 30) << r.out << r.err;
  EXPECT_NE(r.out.find("c draxen-run: the PB file is " + dir.Path("x.cnf.pb") + " (there is no " + path + ".pb)\n"),
            std::string::npos)
      << r.out;
  const RunAnswer a = ParseRunAnswer(r.out);
  ASSERT_FALSE(a.values.empty()) << r.out;
  EXPECT_EQ(a.values.back(), best);
  EXPECT_EQ(NormalisedValue(pair.blocks[0], CnfModel(a, pair.numVars), pair.numVars), best);
  WriteFile(dir.Path("answer"), r.out);
  const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, {path, dir.Path("answer")}, 60);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("and 2 PB constraints satisfied"), std::string::npos) << checked.out;

  const RunResult cnfOnly = RunProgram(kRun, {"--quiet", "--format", "cnf", path}, 60);
  EXPECT_EQ(cnfOnly.status, 10) << cnfOnly.out << cnfOnly.err;
  EXPECT_EQ(cnfOnly.out.find("the PB file"), std::string::npos) << cnfOnly.out;
}

// Clauses without a "p" line and without an "h" line: a CNF file that lost
// its "p" line and WCNF with soft clauses only look the same, and the name
// tells them apart. A name ending in ".wcnf", before any compression suffix,
// reads as WCNF, with a "c" line saying so; any other name, and standard
// input, is refused with the hint. draxen-check reads the file the same way.
TEST(DraxenRun, SoftClausesOnlyAreWcnfByTheirName) {
  Scratch dir;
  // Weight 9 on 2 or 8 or 19, and each of those three false at a cost: x2
  // alone true costs 3, the optimum.
  const std::string text = "c soft clauses only\n9 2 8 19 0\n3 -2 0\n4 -8 0\n5 -19 0\n";
  const std::string byName =
      "no \"p\" line and no \"h\" hard clause, and the name ends in .wcnf: read as WCNF of soft clauses only";
  struct Row {
    const char* file;
    const Compressor& compressor;
    bool wcnf;  // read as WCNF, else refused
  };
  const Row rows[] = {
      {"x.wcnf", kCompressors[0], true},      {"x.wcnf.gz", kCompressors[1], true},
      {"x.wcnf.bz2", kCompressors[2], true},  {"x.wcnf.xz", kCompressors[3], true},
      {"x.wcnf.zst", kCompressors[4], true},  {"x.wcnf.zstd", kCompressors[4], true},
      {"x.wcnf.gz", kCompressors[0], true},   {"x.cnf", kCompressors[0], false},
      {"x.wcnf.cnf", kCompressors[0], false}, {"x.wcnf.tar.gz", kCompressors[1], false},
      {"x.cnf.gz", kCompressors[1], false},   {"wcnf", kCompressors[0], false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + ", " + row.compressor.name);
    const std::string sub = dir.Path(std::string(row.compressor.name));
    std::filesystem::create_directories(sub);
    const std::string path = sub + "/" + row.file;
    WriteCompressed(path, text, row.compressor);
    const RunResult r = RunProgram(kRun, {"--quiet", path}, 60);
    WriteFile(dir.Path("answer"), r.out);
    const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, {path, dir.Path("answer")}, 60);
    if (!row.wcnf) {
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_EQ(r.err, "Error: " + path + ":2: " + draxen_check::HeaderlessProblem() + "\n");
      EXPECT_EQ(checked.status, 2) << checked.out << checked.err;
      EXPECT_EQ(checked.err, "Error: " + path + ":2: " + draxen_check::HeaderlessProblem() + "\n");
      continue;
    }
    EXPECT_EQ(r.status, 30) << r.out << r.err;
    EXPECT_NE(r.out.find("c draxen-run: " + path + ": wcnf\nc draxen-run: " + byName + "\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\no 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ns OPTIMUM FOUND\nv 0100000000000000000\n"), std::string::npos) << r.out;
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "c " + byName + "\nOK: all 0 hard clauses satisfied" +
                               "\nCost: 3 (1 of 4 soft clauses falsified)\nClaim o 3 matches the cost\n");
  }
  // Standard input has no name to tell.
  const RunResult r = RunProgram(kRun, {"--quiet", "-"}, 60, dir.Path("plain/x.wcnf"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.err, "Error: (standard input):2: " + draxen_check::HeaderlessProblem() + "\n");
}

// Comments are cut as the input streams in: a comment line longer than the
// whole problem costs the front end (and the engine, which reads its copy)
// nothing like its size.  The peak resident size of the run, workers
// included, stays below the comment's size.
TEST(DraxenRun, ALongCommentIsNotHeldInMemory) {
  Scratch dir;
  const std::size_t comment = std::size_t{96} << 20;
  const std::string path = dir.Path("long-comment.cnf");
  {
    std::ofstream out(path, std::ios::binary);
    out << "c ";
    const std::string block(std::size_t{1} << 20, 'x');
    for (std::size_t k = 0; k < comment >> 20; ++k) out << block;
    out << "\np cnf 2 2\n1 2 0\n-1 0\n";
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(kRun.c_str(), kRun.c_str(), "--quiet", "--jobs", "1", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10);
  EXPECT_LT(static_cast<std::size_t>(usage.ru_maxrss) * 1024, comment * 2 / 3) << usage.ru_maxrss << " KiB";
}

namespace {

// A knapsack with two capacity constraints over 40 items: many improving
// solutions, an optimum far from proved within seconds.
std::string KnapsackOpb() {
  std::mt19937 rng(11);
  const int n = 40;
  std::string objective = "max:", c1, c2;
  long long sum1 = 0, sum2 = 0;
  for (int v = 1; v <= n; ++v) {
    const int w1 = Uniform(rng, 20, 100), w2 = Uniform(rng, 20, 100), value = Uniform(rng, 20, 100);
    objective += " +" + std::to_string(value) + " x" + std::to_string(v);
    c1 += " +" + std::to_string(w1) + " x" + std::to_string(v);
    c2 += " +" + std::to_string(w2) + " x" + std::to_string(v);
    sum1 += w1;
    sum2 += w2;
  }
  return "* #variable= 40 #constraint= 2\n" + objective + " ;\n" + c1 + " <= " + std::to_string(sum1 / 2) + " ;\n" +
         c2 + " <= " + std::to_string(sum2 / 2) + " ;\n";
}

// Checks the answer of an interrupted or limited knapsack run: a solution
// that meets both capacities, whose value is the last "o" line.
void CheckKnapsackAnswer(const std::string& opb, const RunAnswer& a) {
  ASSERT_EQ(a.statuses, std::vector<std::string>{"SATISFIABLE"});
  ASSERT_FALSE(a.values.empty());
  ASSERT_EQ(a.vLines.size(), 1u);
  std::istringstream lines(opb);
  std::string header, objective, c1, c2;
  std::getline(lines, header);
  std::getline(lines, objective);
  std::getline(lines, c1);
  std::getline(lines, c2);
  std::vector<bool> value(41, false);
  {
    std::istringstream in(a.vLines[0]);
    std::string lit;
    while (in >> lit)
      if (lit[0] == 'x') value[static_cast<std::size_t>(std::stoi(lit.substr(1)))] = true;
  }
  // Sum of "+c xv" terms of a statement over the true variables; its bound after "<=".
  auto sum = [&](const std::string& statement) {
    std::istringstream in(statement);
    std::string coef, var;
    long long s = 0;
    in >> coef;  // "max:" or the first coefficient
    if (coef == "max:") in >> coef;
    while (in >> var) {
      s += value[static_cast<std::size_t>(std::stoi(var.substr(1)))] ? std::stoll(coef) : 0;
      if (!(in >> coef) || coef == "<=" || coef == ";") break;
    }
    return s;
  };
  auto bound = [](const std::string& statement) { return std::stoll(statement.substr(statement.find("<=") + 2)); };
  EXPECT_LE(sum(c1), bound(c1));
  EXPECT_LE(sum(c2), bound(c2));
  EXPECT_EQ(sum(objective), a.values.back());
}

}  // namespace

// SIGINT in the middle of an optimisation: after progress lines with
// counters and some improved solutions, the run ends at once with the best
// solution found, checked here, and status 10; nothing is left running.
// A ".pb" block answers the same wherever its goal line stands: -x1 <= -1,
// written with the goal line after the terms, holds for x1 = 1.
TEST(DraxenRun, GoalLineAfterTheTermsOfThePair) {
  Scratch dir;
  const std::string path = dir.Path("goal.cnf");
  WriteFile(path, "p cnf 1 0\n");
  WriteFile(path + ".pb", "# PBType : SE\n# NumCoef : 1\nv1 c-1\n# PBGoal : -1\n");
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string(jobs) + " workers");
    const RunResult r = RunProgram(kRun, {"--quiet", "--jobs", jobs, path}, 60);
    EXPECT_EQ(r.status, 10) << r.out << r.err;
    EXPECT_NE(r.out.find("s SATISFIABLE\nv 1 0\n"), std::string::npos) << r.out;
    WriteFile(dir.Path("answer"), r.out);
    const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, {path, dir.Path("answer")}, 60);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  }
}

TEST(DraxenRun, InterruptionGivesTheBestSolutionSoFar) {
  Scratch dir;
  const std::string opb = KnapsackOpb();
  const std::string path = dir.Path("knapsack.opb");
  WriteFile(path, opb);
  OwnTmpdir tmp(dir, "runs");
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string(jobs) + " workers");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(kRun.c_str(), kRun.c_str(), "--progress", "0.2", "--jobs", jobs, path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    bool interrupted = false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      // Once a progress line with counters has come, interrupt.
      if (!interrupted && text.find(" conflicts, ") != std::string::npos && text.find("\no ") != std::string::npos) {
        kill(pid, SIGINT);
        interrupted = true;
      }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ASSERT_TRUE(interrupted) << "the run ended before it could be interrupted:\n" << text;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10) << text;
    const RunAnswer a = ParseRunAnswer(text);
    CheckKnapsackAnswer(opb, a);
    EXPECT_NE(text.find("c progress "), std::string::npos);
    EXPECT_EQ(tmp.LeftRunning(), std::vector<std::string>{});
  }
}

// --time: the wall-clock limit ends the same long optimisation with its best
// solution; --quiet leaves out the progress lines.
TEST(DraxenRun, WallClockLimit) {
  Scratch dir;
  const std::string opb = KnapsackOpb();
  const std::string path = dir.Path("knapsack.opb");
  WriteFile(path, opb);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunProgram(kRun, {"--time", "1.5", "--quiet", path}, 60);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 10) << r.out << r.err;
  EXPECT_GE(seconds, 1.4);
  EXPECT_LT(seconds, 8.0);
  const RunAnswer a = ParseRunAnswer(r.out);
  CheckKnapsackAnswer(opb, a);
  EXPECT_NE(r.out.find("c the wall-clock limit of 1.5 s was reached"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("c progress"), std::string::npos) << r.out;
}

// The counters are the solver's exact integers: the same run of draxen
// itself, under the same options, reports the same decisions and conflicts
// (backtracks) in its one-line summary.
TEST(DraxenRun, CountersAreTheSolversExactOnes) {
  Scratch dir;
  std::mt19937 rng(5);
  Problem p;
  p.numVars = 120;
  for (int k = 0; k < 510; ++k) {
    Clause c;
    while (c.size() < 3) {
      const int v = Uniform(rng, 1, p.numVars);
      if (std::find(c.begin(), c.end(), v) == c.end() && std::find(c.begin(), c.end(), -v) == c.end())
        c.push_back(Chance(rng, 0.5) ? v : -v);
    }
    p.clauses.push_back(c);
  }
  const std::string cnf = dir.Path("r.cnf");
  WriteFile(cnf, CnfText(p));
  const RunResult front = RunProgram(kRun, {"--quiet", "--jobs", "1", "--config", "fixed", cnf, "-D", "1"}, 120);
  ASSERT_TRUE(front.status == 10 || front.status == 20) << front.out << front.err;
  const RunResult direct = draxen_test::RunDraxen({"-f", cnf, "-c", "-E", "-D", "1", "-t", "2147483647"}, 120);
  std::istringstream summary(direct.out.substr(direct.out.find("\nE ") + 1));
  std::string e, file, word, build, search, decisions, implications, backtracks;
  summary >> e >> file >> word >> build >> search >> decisions >> implications >> backtracks;
  EXPECT_NE(front.out.find("c decisions " + decisions + "\n"), std::string::npos) << front.out << direct.out;
  EXPECT_NE(front.out.find("c conflicts " + backtracks + "\n"), std::string::npos) << front.out << direct.out;
}

// --proof and --binary-proof pass a DRAT proof through from the solver: on an
// unsatisfiable CNF (pigeons into too few holes) drat-trim verifies it.
TEST(DraxenRun, ProofOfAnUnsatisfiableCnf) {
  Scratch dir;
  Problem p;
  const int holes = 5, pigeons = 6;
  p.numVars = holes * pigeons;
  auto var = [&](int pigeon, int hole) { return pigeon * holes + hole + 1; };
  for (int i = 0; i < pigeons; ++i) {
    Clause some;
    for (int h = 0; h < holes; ++h) some.push_back(var(i, h));
    p.clauses.push_back(some);
  }
  for (int h = 0; h < holes; ++h)
    for (int i = 0; i < pigeons; ++i)
      for (int j = i + 1; j < pigeons; ++j) p.clauses.push_back({-var(i, h), -var(j, h)});
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, CnfText(p));
  for (const char* option : {"--proof", "--binary-proof"})
    for (const char* jobs : {"1", "2"}) {
      SCOPED_TRACE(std::string(option) + ", " + jobs + " workers");
      const std::string proof = dir.Path("php.proof");
      std::filesystem::remove(proof);
      const RunResult r = RunProgram(kRun, {"--quiet", "--jobs", jobs, option, proof, cnf}, 120);
      EXPECT_EQ(r.status, 20) << r.out << r.err;
      ASSERT_TRUE(std::filesystem::exists(proof));
      if (draxen_test::DratTrim().empty()) GTEST_SKIP() << draxen_test::DratTrimMissing();
      const draxen_test::DratVerdict v = draxen_test::CheckDrat(cnf, proof);
      EXPECT_TRUE(v.verified) << v.out;
    }
}

// ------------------------------------------------------------ the portfolio

// Several workers race on random problems of every format, and each worker
// whose best falls behind is started again at once with a tighter goal
// (--share-after 0): the answer is the brute force one, the "o" lines
// strictly improve, draxen-check agrees, the answering worker is named, and
// no worker is left running.
TEST(DraxenRun, PortfolioAnswersAgreeWithBruteForce) {
  Scratch dir;
  OwnTmpdir tmp(dir, "runs");
  std::mt19937 rng(19);
  int outcomes[3] = {0, 0, 0};  // unsatisfiable, satisfiable, optimum
  int restarted = 0;            // runs in which a worker was started again
  for (int round = 0; round < 48; ++round) {
    const std::string jobs = std::to_string(2 + round % 3);
    std::string path = dir.Path("p" + std::to_string(round));
    std::string text;
    int status = 0;
    std::function<void(const RunAnswer&)> check;
    long long best = 0;
    bool maximise = false;
    const int kind = round % 4;
    if (kind == 0) {  // OPB, with or without an objective
      const OpbInstance inst = RandomOpbInstance(rng);
      text = OpbText(inst, rng);
      path += ".opb";
      const Exhaustive all = EvaluateAll(inst.constraints, inst.objective);
      maximise = inst.maximise;
      best = all.Best(maximise);
      status = !all.Satisfiable() ? 20 : inst.hasObjective ? 30 : 10;
      check = [inst](const RunAnswer& a) {
        const Assignment m = OpbModel(a, inst.constraints.numVars);
        EXPECT_TRUE(Satisfies(inst.constraints, m));
        if (inst.hasObjective) {
          EXPECT_EQ(TermSum(inst.objective, m), a.values.back());
        }
      };
    } else if (kind == 1) {  // WCNF
      const WcnfInstance w = RandomWcnf(rng);
      text = WcnfText(w, round % 8 == 1);
      path += ".wcnf";
      best = BestCost(w);
      status = best < 0 ? 20 : 30;
      check = [w](const RunAnswer& a) { EXPECT_EQ(CostOf(w, BitsModel(a, w.numVars)), a.values.back()); };
    } else {  // CNF around the threshold of random 3-SAT
      Problem p;
      p.numVars = Uniform(rng, 8, 14);
      for (int k = 0; k < p.numVars * 43 / 10; ++k) {
        Clause c;
        while (c.size() < 3) {
          const int v = Uniform(rng, 1, p.numVars);
          if (std::find(c.begin(), c.end(), v) == c.end() && std::find(c.begin(), c.end(), -v) == c.end())
            c.push_back(Chance(rng, 0.5) ? v : -v);
        }
        p.clauses.push_back(c);
      }
      text = CnfText(p);
      path += ".cnf";
      status = EvaluateAll(p).Satisfiable() ? 10 : 20;
      check = [p](const RunAnswer& a) { EXPECT_TRUE(Satisfies(p, CnfModel(a, p.numVars))); };
    }
    WriteFile(path, text);
    const RunResult r = RunProgram(kRun, {"--quiet", "--jobs", jobs, "--share-after", "0", path}, 60);
    SCOPED_TRACE(path + " with " + jobs + " workers\n" + text + r.out + r.err);
    EXPECT_EQ(r.status, status);
    const RunAnswer a = ParseRunAnswer(r.out);
    ASSERT_EQ(a.statuses.size(), 1u);
    ++outcomes[status == 20 ? 0 : status == 10 ? 1 : 2];
    EXPECT_NE(r.out.find("c answer from worker "), std::string::npos);
    if (r.out.find("c workers started again with a tighter goal") != std::string::npos) ++restarted;
    if (status == 30) {
      ASSERT_FALSE(a.values.empty());
      EXPECT_EQ(a.values.back(), best);
      for (std::size_t k = 1; k < a.values.size(); ++k)
        EXPECT_TRUE(maximise ? a.values[k] > a.values[k - 1] : a.values[k] < a.values[k - 1]);
    }
    if (status != 20) check(a);
    WriteFile(dir.Path("answer"), r.out);
    const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, {path, dir.Path("answer")}, 60);
    EXPECT_EQ(checked.status, status == 20 ? 3 : 0) << checked.out << checked.err;
    EXPECT_EQ(tmp.LeftRunning(), std::vector<std::string>{});
  }
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
  EXPECT_GT(restarted, 0) << "no run passed a better value on to a worker";
}
