// DRAT proofs of CNF-only runs (-P text, -Q binary), checked by drat-trim
// (built from ../shared; the checks skip without it): the refutations before
// the search, the UNS instances of ../shared/bench under several option
// sets, a corrupted proof that must be rejected, and standard output that a
// proof option leaves as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

const std::string kInputs = std::string(DRAXEN_SOURCE_DIR) + "/tests/regression/inputs/cnf";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each refutation before the search is a proof of one step, the empty clause.
TEST(DratProof, RefutationsBeforeTheSearchAreOneStep) {
  struct Case {
    const char* name;
    const char* cnf;
    const char* message;
  };
  const Case cases[] = {
      {"empty clause in the input", "p cnf 2 2\n1 2 0\n0\n", "Empty clause in the input.."},
      {"contradicting unit clauses", "p cnf 2 3\n1 0\n1 2 0\n-1 0\n", "Conflict on var.. 1 "},
      {"conflict of the unit clauses' propagation", "p cnf 2 3\n1 0\n-1 2 0\n-1 -2 0\n",
       "CONFLICT... by Initial Unit Lits.."},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " (binary)" : " (text)"));
      const std::string cnf = scratch.Path("f.cnf");
      const std::string proof = scratch.Path(binary ? "f.dratb" : "f.drat");
      draxen_test::WriteFile(cnf, c.cnf);
      const RunResult r = draxen_test::RunDraxen({"-c", "-E", binary ? "-Q" : "-P", proof, "-f", cnf});
      EXPECT_EQ(1, r.status);
      EXPECT_TRUE(Contains(r.out, c.message)) << r.out;
      EXPECT_EQ("", r.err);
      EXPECT_EQ(binary ? std::string("a\0", 2) : std::string("0\n"), ReadFileText(proof));
      if (!draxen_test::DratTrim().empty()) {
        const draxen_test::DratVerdict v = draxen_test::CheckDrat(cnf, proof);
        EXPECT_TRUE(v.verified) << v.out;
      }
    }
  }
}

// The times of the report vary from run to run; nothing else may.
std::string WithoutTimes(const std::string& out) {
  static const std::regex kTimes(
      R"((Build     Time: |Search    Time: |Total time = |Finished Building\.\. )[-0-9.e+]+)");
  return std::regex_replace(out, kTimes, "$1<t>");
}

TEST(DratProof, StandardOutputIsThatOfTheRunWithoutProof) {
  const std::string files[] = {kInputs + "/uuf50/uuf50-010.cnf", kInputs + "/uf50/uf50-01.cnf",
                               kInputs + "/flat30/flat30-1.cnf"};
  const std::vector<std::string> sets[] = {
      {"-D", "1", "-a"}, {"-D", "0", "-G", "4", "-S", "30"}, {"-D", "1", "-B", "5"}};
  Scratch scratch;
  for (const std::string& file : files) {
    for (const std::vector<std::string>& set : sets) {
      std::vector<std::string> args = {"-c", "-e", "7"};
      args.insert(args.end(), set.begin(), set.end());
      const RunResult plain = draxen_test::RunDraxen([&] {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"-f", file});
        return a;
      }());
      for (const char* option : {"-P", "-Q"}) {
        std::vector<std::string> withProof = args;
        withProof.insert(withProof.end(), {option, scratch.Path("proof"), "-f", file});
        SCOPED_TRACE(CommandLine(withProof));
        const RunResult r = draxen_test::RunDraxen(withProof);
        EXPECT_EQ(plain.status, r.status);
        EXPECT_EQ(WithoutTimes(plain.out), WithoutTimes(r.out));
        EXPECT_EQ(plain.err, r.err);
      }
    }
  }
}

// A proof with a lemma that the check needs taken out must be rejected: the
// check can fail.  The lemmas dropped are learned unit clauses that
// drat-trim lists in its core (-l): a lemma outside the core is not needed.
TEST(DratProof, ProofWithoutACoreLemmaIsRejected) {
  if (draxen_test::DratTrim().empty()) GTEST_SKIP() << draxen_test::DratTrimMissing();
  Scratch scratch;
  const std::string cnf = kInputs + "/uuf50/uuf50-010.cnf";
  const std::string proof = scratch.Path("p.drat");
  const RunResult r = draxen_test::RunDraxen({"-c", "-E", "-e", "1", "-D", "1", "-P", proof, "-f", cnf});
  ASSERT_TRUE(Contains(r.out, " UNS ")) << r.out;
  const std::string core = scratch.Path("core");
  const draxen_test::DratVerdict whole = draxen_test::CheckDrat(cnf, proof, {"-l", core});
  ASSERT_TRUE(whole.verified) << whole.out;

  const std::vector<std::string> steps = Lines(ReadFileText(proof));
  int dropped = 0;
  for (const std::string& lemma : Lines(ReadFileText(core))) {
    if (!std::regex_match(lemma, std::regex("-?[1-9][0-9]* 0"))) continue;  // units only
    SCOPED_TRACE("without the lemma " + lemma);
    std::string corrupted;
    int removed = 0;
    for (const std::string& step : steps) {
      if (step == lemma)
        ++removed;
      else
        corrupted += step + "\n";
    }
    ASSERT_EQ(1, removed);
    const std::string broken = scratch.Path("broken.drat");
    draxen_test::WriteFile(broken, corrupted);
    const draxen_test::DratVerdict v = draxen_test::CheckDrat(cnf, broken);
    EXPECT_FALSE(v.verified) << v.out;
    EXPECT_TRUE(Contains(v.out, "\ns NOT VERIFIED\n")) << v.out;
    ++dropped;
  }
  EXPECT_GE(dropped, 2) << "the core holds too few learned units to show anything";
}

// ------------------------------------------------------------------ bench

struct UnsRow {
  std::string path;
  std::string family;
};

// The UNSAT CNF rows of ../shared/bench/manifest.tsv outside the hard tier.
std::vector<UnsRow> UnsRows() {
  std::ifstream in(draxen_test::BenchDir() + "/manifest.tsv");
  std::vector<UnsRow> rows;
  std::string line;
  std::getline(in, line);  // header: path, family, kind, expected, ...
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string path, family, kind, expected;
    if (!std::getline(fields, path, '\t') || !std::getline(fields, family, '\t') || !std::getline(fields, kind, '\t') ||
        !std::getline(fields, expected, '\t'))
      continue;
    const bool hard = family.size() >= 5 && family.compare(family.size() - 5, 5, "-hard") == 0;
    if (kind == "cnf" && expected == "UNSAT" && !hard) rows.push_back({path, family});
  }
  return rows;
}

struct ProofOptionSet {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const ProofOptionSet& set, std::ostream* os) { *os << set.name << " (" << Joined(set.options) << ")"; }

const ProofOptionSet kProofSets[] = {
    {"FixedOrder", {"-D", "0"}},
    {"Vsids", {"-D", "1"}},
    {"VsidsShortLearned", {"-D", "1", "-G", "8"}},
    {"FixedRandomBacktracks", {"-D", "0", "-B", "5"}},
    {"VsidsRestarts", {"-D", "1", "-S", "100"}},
    {"VsidsWeights", {"-D", "1", "-w"}},
    {"VsidsReduce", {"-D", "1", "-R", "100"}},
    {"FixedReduceRestarts", {"-D", "0", "-R", "100", "-S", "100"}},
    {"VsidsBlockers", {"-D", "1", "-K"}},
    {"VsidsLuby", {"-D", "1", "-u", "50"}},
    {"VsidsPhasesRestarts", {"-D", "1", "-p", "-S", "100"}},
    {"VsidsExtensions", {"-D", "1", "-K", "-u", "50", "-p", "-R", "100"}},
};

// The sanitizer build checks memory safety, not the breadth of the sweep:
// it takes every third row, so that its test run stays short.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kRowStride = 3;
#else
constexpr std::size_t kRowStride = 1;
#endif

class DratBench : public ::testing::TestWithParam<ProofOptionSet> {};

// Every UNS answer on the quick UNSAT families comes with a proof that
// drat-trim verifies, text and binary proofs by turns.  A run that reaches
// its CPU-time limit proves nothing and is only counted.
TEST_P(DratBench, UnsAnswersComeWithVerifiedProofs) {
  if (draxen_test::DratTrim().empty()) GTEST_SKIP() << draxen_test::DratTrimMissing();
  const std::vector<UnsRow> rows = UnsRows();
  if (rows.empty()) GTEST_SKIP() << "no benchmark manifest at " << draxen_test::BenchDir();
  const ProofOptionSet& set = GetParam();
  Scratch scratch;
  int verified = 0, timedOut = 0, tried = 0;
  for (std::size_t k = 0; k < rows.size(); k += kRowStride) {
    ++tried;
    const std::string cnf = draxen_test::BenchDir() + "/" + rows[k].path;
    const std::string proof = scratch.Path("proof");
    std::vector<std::string> args = {"-c", "-E", "-e", "1", "-t", "2", k % 2 == 0 ? "-P" : "-Q", proof};
    args.insert(args.end(), set.options.begin(), set.options.end());
    args.insert(args.end(), {"-f", cnf});
    const RunResult r = draxen_test::RunDraxen(args, 120);
    const Answer a = ParseAnswer(r, 1 << 30);
    if (a.verdict == Verdict::Res) {
      ++timedOut;
      continue;
    }
    if (a.verdict != Verdict::Uns) {
      ADD_FAILURE() << rows[k].path << ": no UNS answer\ncommand: " << CommandLine(args) << "\n" << r.out << r.err;
      continue;
    }
    const draxen_test::DratVerdict v = draxen_test::CheckDrat(cnf, proof, {"-t", "120"}, 180);
    if (v.verified)
      ++verified;
    else
      ADD_FAILURE() << rows[k].path << ": drat-trim does not verify the proof\ncommand: " << CommandLine(args) << "\n"
                    << v.out;
  }
  EXPECT_GT(verified, tried / 2);
  RecordProperty("verified", verified);
  RecordProperty("timeouts", timedOut);
  std::cout << verified << " of " << tried << " proofs verified, " << timedOut << " runs timed out (-t 2)\n";
}

INSTANTIATE_TEST_SUITE_P(OptionSets, DratBench, ::testing::ValuesIn(kProofSets),
                         [](const ::testing::TestParamInfo<ProofOptionSet>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace draxen_correctness
