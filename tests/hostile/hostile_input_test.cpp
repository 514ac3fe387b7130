// Hostile input against the built binary: every case ends with its answer or
// with one clear "Error:" line and status 1 (2 for a file that cannot be
// opened) -- never a crash or a hang.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

enum class Expect {
  ErrorLine,  // exactly one line starting "Error: " on stdout, status 1
  Answer,     // a completed run: a "Result is" line, status 1
  Message,    // status 1 and the given text somewhere in stdout + stderr
  Exact,      // the given text is the whole of stdout after the banner
};

struct HostileCase {
  const char* name;
  std::string cnf;  // the CNF file's bytes
  const char* pb;   // the .pb file's bytes, nullptr: no .pb file
  std::vector<std::string> options;
  Expect expect;
  const char* text;           // Answer: the result word; Message, Exact: the text
  const char* err = nullptr;  // the whole of stderr; nullptr: not looked at
  int status = 1;
};

const std::string kBanner = "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n\n";

// "%c" in an expected text stands for the CNF file's name.
std::string WithName(std::string text, const std::string& cnf) {
  for (std::size_t at = text.find("%c"); at != std::string::npos; at = text.find("%c", at + cnf.size()))
    text.replace(at, 2, cnf);
  return text;
}

// Printed by name: the default printer would dump the struct's padding bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

std::string ManyConstraintsOnOneVariable() {
  std::string pb;
  for (int k = 0; k < 5000; ++k)
    pb += "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c" + std::to_string(1 + k % 7) + "\nv2 c1\n";
  return pb;
}

const char kEmptyClauseLine[] = "Empty clause in the input.. UNS instance .. exit\n";

const std::string kBinaryGarbage = std::string(
    "\x7f"
    "ELF\x02\x01\x01\0\0\0\xff\xfe\x00\x10p cnf\x00\x01",
    22);

}  // namespace

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, AnswersOrFailsCleanly) {
  const HostileCase& c = GetParam();
  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/in.cnf";
  WriteFile(cnf, c.cnf);
  if (c.pb != nullptr) WriteFile(cnf + ".pb", c.pb);
  std::vector<std::string> args = c.options;
  args.push_back("-e");
  args.push_back("1");
  args.push_back("-f");
  args.push_back(cnf);
  RunResult r = RunDraxen(args, 60);
  ASSERT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
  if (c.err != nullptr) {
    EXPECT_EQ(r.err, WithName(c.err, cnf)) << c.name;
  }
  switch (c.expect) {
    case Expect::ErrorLine: {
      // Exactly one line that starts with "Error: " and ends with a newline.
      std::size_t at = r.out.rfind("\nError: ");
      ASSERT_NE(at, std::string::npos) << c.name << "\n" << r.out;
      ++at;
      EXPECT_NE(r.out.find('\n', at), std::string::npos) << "the error line ends with a newline";
      EXPECT_EQ(r.out.find("\nError: "), at - 1) << "one error line";
      EXPECT_EQ(r.out.find("Result is"), std::string::npos);
      break;
    }
    case Expect::Answer:
      EXPECT_NE(r.out.find(std::string("Result is     : ") + c.text), std::string::npos) << c.name << "\n" << r.out;
      break;
    case Expect::Message:
      EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << c.name << "\n" << r.out << r.err;
      break;
    case Expect::Exact:
      EXPECT_EQ(r.out, kBanner + WithName(c.text, cnf)) << c.name;
      break;
  }
  std::remove((cnf + ".pb").c_str());
  std::remove(cnf.c_str());
  rmdir(dir.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileInput,
    ::testing::Values(
        HostileCase{"empty", "", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"binary", kBinaryGarbage, nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"crlf", "p cnf 2 2\r\n1 2 0\r\n-1 0\r\n", nullptr, {"-c"}, Expect::Answer, "SAT"},
        HostileCase{"vars2pow31", "p cnf 2147483648 1\n1 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"vars2pow31m1", "p cnf 2147483647 1\n1 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"literalAtLimit", "p cnf 3 1\n2147483647 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"literalPastLimit", "p cnf 3 1\n-2147483649 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"plusFive", "p cnf 5 1\n+5 0\n", nullptr, {"-c"}, Expect::Answer, "SAT"},
        HostileCase{"minusMinusFive", "p cnf 5 1\n--5 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"fiveX", "p cnf 5 1\n5x 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"leadingZeroLiteral", "p cnf 2 2\n1 02 0\n-1 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"hexZero", "p cnf 2 1\n1 2 0x0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"emptyClause", "p cnf 2 1\n0\n", nullptr, {"-c"}, Expect::Message, kEmptyClauseLine},
        HostileCase{"emptyClausePB",
                    "p cnf 2 1\n1 2 0 0",
                    "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv1 c1\n",
                    {},
                    Expect::Message,
                    kEmptyClauseLine},
        HostileCase{"hugeClauseCount", "p cnf 3 99999999999\n1 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"longToken", "p cnf 3 1\n" + Repeat("9", 100000) + " 0\n", nullptr, {"-c"}, Expect::ErrorLine, ""},
        HostileCase{"missingPb",
                    "p cnf 2 1\n1 2 0\n",
                    nullptr,
                    {},
                    Expect::Message,
                    "Can't open File ",
                    "Can't open File %c.pb\nTo solve %c alone, without PB constraints, add -c.\n",
                    2},
        // A plain CNF file given without -c: the hint names the option.
        HostileCase{"plainCnfWithoutC",
                    "p cnf 2 1\n1 2 0\n",
                    nullptr,
                    {"-E"},
                    Expect::Exact,
                    "",
                    "Can't open File %c.pb\nTo solve %c alone, without PB constraints, add -c.\n",
                    2},
        HostileCase{"coefAtLimit",
                    "p cnf 2 0\n",
                    "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv1 c2147483647\n",
                    {},
                    Expect::Answer,
                    "SAT"},
        HostileCase{"coefPastLimit",
                    "p cnf 2 0\n",
                    "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv1 c2147483648\n",
                    {},
                    Expect::ErrorLine,
                    ""},
        HostileCase{"negCoefAtLimit",
                    "p cnf 2 0\n",
                    "# PBType : GE\n# PBGoal : 0\n# NumCoef : 1\nv1 c-2147483648\n",
                    {},
                    Expect::ErrorLine,
                    ""},
        HostileCase{"sumPastLimit",
                    "p cnf 2 0\n",
                    "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c2147483647\nv2 c1\n",
                    {},
                    Expect::ErrorLine,
                    ""},
        HostileCase{"goalPastLimit",
                    "p cnf 2 0\n",
                    "# PBType : SE\n# PBGoal : 99999999999\n# NumCoef : 1\nv1 c1\n",
                    {},
                    Expect::ErrorLine,
                    ""},
        HostileCase{"hugeOptionValues",
                    "p cnf 2 1\n1 2 0\n",
                    nullptr,
                    {"-c", "-t", "99999999999999", "-S", "1e300", "-B", "99999999999", "-G", "abc", "-D", "1"},
                    Expect::Answer,
                    "SAT",
                    "draxen: warning: 99999999999999: beyond the 32-bit range, -t reads 2147483647; write -t N with N "
                    "from -2147483648 to 2147483647\n"
                    "draxen: warning: 99999999999: beyond the 32-bit range, -B reads 2147483647; write -B N with N "
                    "from -2147483648 to 2147483647\n"
                    "draxen: warning: abc: not a number, -G reads 0; write -G N with N a whole number\n"},
        // "-t ten" reads as a zero time limit, so the first decision may see a
        // millisecond tick and answer RES instead of SAT: either is an answer.
        HostileCase{"optionNotNumbers",
                    "p cnf 2 1\n1 2 0\n",
                    nullptr,
                    {"-c", "-t", "ten", "-S", "nan", "-b", "x"},
                    Expect::Answer,
                    "",
                    "draxen: warning: ten: not a number, -t reads 0; write -t N with N a whole number\n"
                    "draxen: warning: x: not a number, -b reads 0; write -b N with N a whole number\n"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Build times vary from run to run.
std::string MaskTimes(const std::string& out) {
  static const std::regex kBuildTime(R"(Finished Building\.\. [-0-9.e+]+)");
  return std::regex_replace(out, kBuildTime, "Finished Building.. <t>");
}

// The empty clause ends the run where the search would set up the unit
// clauses: everything before is what the same file without it prints, then
// one line, status 1 and no report -- also where the file without it would
// end in a clash of unit clauses, under PB constraints and under -I.
TEST(HostileInputFiles, EmptyClauseEndsTheRunWhereTheSearchWouldBegin) {
  const char* const kObjective = "# PBType : SE\n# PBObj : MIN\n# PBGoal : 2\n# NumCoef : 2\nv1 c1\nv-2 c1\n";
  const char* const kConstraint = "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n";
  struct Case {
    const char* name;
    std::string with, without;  // CNF files with and without the empty clause
    const char* pb;
    std::vector<std::string> options;
  };
  const std::string units = "p cnf 2 3\n1 2 0\n-1 0\n";
  const Case cases[] = {
      {"alone, no newline", "p cnf 2 1\n0", "p cnf 2 1\n", nullptr, {"-c"}},
      {"after a closing 0", "p cnf 2 3\n1 2 0 0\n-1 0\n", units, nullptr, {"-c"}},
      {"first on a line, summarized", "p cnf 2 3\n1 2 0\n0 -1 0\n", units, nullptr, {"-c", "-E"}},
      {"VSIDS and weights", "p cnf 2 3\n0\n1 2 0\n-1 0\n", units, nullptr, {"-c", "-D", "1", "-w", "-a"}},
      {"clashing unit clauses", "p cnf 2 3\n1 0\n-1 0 0\n", "p cnf 2 3\n1 0\n-1 0\n", nullptr, {"-c"}},
      {"PB constraints", "p cnf 2 3\n1 2 0 0\n-1 0\n", units, kConstraint, {}},
      {"optimizing", "p cnf 2 3\n1 2 0 0\n-1 0\n", units, kObjective, {"-I", "-a"}},
      {"binary search, goal bound, no restart",
       "p cnf 2 3\n1 2 0\n0\n",
       "p cnf 2 3\n1 2 0\n",
       kObjective,
       {"-I", "-H", "-N", "-C", "-D", "1"}},
  };
  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/in.cnf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pb != nullptr) WriteFile(cnf + ".pb", c.pb);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-e", "1", "-f", cnf});
    WriteFile(cnf, c.with);
    const RunResult with = RunDraxen(args, 60);
    WriteFile(cnf, c.without);
    const RunResult without = RunDraxen(args, 60);
    EXPECT_EQ(with.status, 1);
    EXPECT_EQ(with.err, "");
    const std::string out = MaskTimes(with.out);
    const std::string line = kEmptyClauseLine;
    ASSERT_GE(out.size(), line.size()) << out;
    ASSERT_EQ(out.substr(out.size() - line.size()), line) << out;
    const std::string before = out.substr(0, out.size() - line.size());
    EXPECT_EQ(MaskTimes(without.out).substr(0, before.size()), before) << "with:\n"
                                                                       << with.out << "without:\n"
                                                                       << without.out;
    EXPECT_EQ(out.find("Result is"), std::string::npos);
    EXPECT_EQ(out.find("\nE "), std::string::npos);
  }
  std::remove((cnf + ".pb").c_str());

  // The whole output of the smallest case.
  WriteFile(cnf, "p cnf 2 3\n1 2 0 0\n-1 0\n");
  const RunResult r = RunDraxen({"-c", "-e", "1", "-f", cnf}, 60);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(MaskTimes(r.out),
            "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n\n"
            "Option - CNF Only (no PB/Optimization)\n"
            "RandomSeed = 1\n"
            "*=decay, !=restart, |=restart&ClDeletion, B=randomBacktrack\n"
            "Opening file " +
                cnf +
                "\n"
                "vars num: 2\n"
                "clauses num: 3 (could be false)\n"
                "clauses num (after duplicate removal): 2\n"
                "\nInitialized 5 Nodes (lits)\n"
                "Initial Pointers = 3\n"
                "\nFinished Building.. <t> sec, now solving.. \n"
                "Empty clause in the input.. UNS instance .. exit\n");
  std::remove(cnf.c_str());
  rmdir(dir.c_str());
}

TEST(HostileInputFiles, ManyConstraintsOnOneVariable) {
  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/in.cnf";
  WriteFile(cnf, "p cnf 2 1\n-2 0\n");
  WriteFile(cnf + ".pb", ManyConstraintsOnOneVariable());
  RunResult r = RunDraxen({"-e", "1", "-f", cnf}, 60);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Result is     : SAT"), std::string::npos) << r.out;
}

// A score bucket holding more than a million literals: every literal starts
// with the same score, so positions run past any small "no slot" marker.
// Generated here because the fuzz build caps the variable count.
TEST(HostileInputFiles, ScoreBucketPastAMillionLiterals) {
  const int n = 1000010;
  std::string text = "p cnf " + std::to_string(n) + " " + std::to_string(n / 2) + "\n";
  for (int i = 1; i <= n / 2; ++i) text += std::to_string(2 * i - 1) + " " + std::to_string(2 * i) + " 0\n";
  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/big.cnf";
  WriteFile(cnf, text);
  RunResult r = RunDraxen({"-c", "-D", "1", "-b", "1", "-e", "1", "-a", "-f", cnf}, 600);
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("Result is     : SAT"), std::string::npos);
  const std::string answer = dir + "/answer.txt";
  WriteFile(answer, r.out);
  RunResult check = RunProgram(DRAXEN_CHECK_BINARY, {"--no-pb", cnf, answer}, 600);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  std::remove(answer.c_str());
  std::remove(cnf.c_str());
  rmdir(dir.c_str());
}

TEST(HostileInputFiles, DirectoryAsInput) {
  const std::string dir = MakeTempDir();
  RunResult r = RunDraxen({"-c", "-f", dir}, 60);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Error: " + dir), std::string::npos) << r.out;
  rmdir(dir.c_str());
}

TEST(HostileInputFiles, UnreadableInputIsAnOpenError) {
  // A path that cannot be opened for reading, whoever runs the test: status 2,
  // apart from the 1 of every run, and the name in the message.
  RunResult r = RunDraxen({"-c", "-E", "-f", "/nonexistent-dir/in.cnf"}, 60);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kBanner + "Option - CNF Only (no PB/Optimization)\nError opening file /nonexistent-dir/in.cnf\n");
  EXPECT_EQ(r.err, "");
}

// Running out of memory is one error line and status 1, never an abort: one
// clause of three million literals under an address-space limit of 120 MB.
TEST(HostileInputFiles, OutOfMemoryIsOneErrorLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit to set the limit";
  const std::string dir = MakeTempDir();
  const std::string file = dir + "/big.cnf";
  const int n = 3000000;
  std::string text = "p cnf " + std::to_string(n) + " 1\n";
  for (int v = 1; v <= n; ++v) text += std::to_string(v) + " ";
  WriteFile(file, text + "0\n");
  const RunResult r = RunProgram("/usr/bin/prlimit", {"--as=120000000", DRAXEN_BINARY, "-c", "-E", "-f", file});
  EXPECT_EQ(1, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("\nError: out of memory\n")) << r.out;
  EXPECT_EQ("", r.err);
  std::remove(file.c_str());
  rmdir(dir.c_str());
}
