// The ".pi" side file of decision variables (-v).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "decision/Decision.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

class PiFile : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    UsePiFile = true;
    dir = MakeTempDir();
    input = dir + "/f.cnf";
    decision = new Decision();
  }
  void TearDown() override {
    delete decision;
    std::remove((input + ".pi").c_str());
    std::remove(input.c_str());
    rmdir(dir.c_str());
    ResetForTest();
  }
  void Read(const std::string& text) {
    WriteFile(input + ".pi", text);
    decision->ReadPiFile(input);
  }
  static std::set<int> Listed(int upTo) {
    std::set<int> listed;
    for (int v = 0; v <= upTo; ++v)
      if (PiListed(v)) listed.insert(v);
    return listed;
  }

  std::string dir, input;
  Decision* decision = nullptr;
};

TEST_F(PiFile, HeaderCountsEveryFollowingLine) {
  struct Case {
    const char* name;
    const char* text;
    std::set<int> listed;
  };
  const Case cases[] = {
      {"three lines, one of them no entry", "# PI Num = 3\npi 2\nsomething else\npi 1\n", {1, 2}},
      {"a line that matches nothing still counts",
       "# PI Num = 4\npi 3\n% junk\npi 1\nc junk\npi 2\n", {1, 3}},
      {"entries outside 0..N-1 are not listed", "# PI Num = 3\npi 3\npi -1\npi 2\n", {2}},
      {"lines before any header are skipped", "pi 1\n# PI Num = 2\npi 1\n", {1}},
      {"a later header drops the bits at and above its N",
       "# PI Num = 10\npi 8\npi 2\nc\nc\nc\nc\nc\nc\nc\nc\n# PI Num = 5\npi 4\n", {2, 4}},
      {"a header inside a window is one of its lines",
       "# PI Num = 3\npi 1\n# PI Num = 5\npi 2\npi 4\n", {1, 2}},
      {"a negative header lists nothing", "# PI Num = 3\npi 1\nc\nc\n# PI Num = -2\npi 2\n", {}},
      {"blanks are free", "#PI  Num=   2\npi1\n", {1}},
      {"the file may end inside the window", "# PI Num = 50\npi 7\n", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PiVars.clear();
    Read(c.text);
    EXPECT_EQ(Listed(20), c.listed);
  }
}

TEST_F(PiFile, HugeHeaderWithOneEntryStaysSmall) {
  Read("# PI Num = 2000000000\npi 7\n");
  EXPECT_EQ(Listed(20), std::set<int>{7});
  EXPECT_LE(PiVars.size(), 64u);
  EXPECT_FALSE(PiListed(1999999999));
}

TEST_F(PiFile, MissingFileEndsTheRun) {
  const std::string name = input + ".pi";
  EXPECT_EXIT(decision->ReadPiFile(input), testing::ExitedWithCode(1),
              "^Can't open file " + name + "\n$");
}

TEST_F(PiFile, NumbersBeyond32BitsAreInputErrors) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"# PI Num = 99999999999\n", ":1: "},
      {"# PI Num = 3\npi 1\npi 4294967298\n", ":3: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(input + ".pi", c.text);
    const std::string expected = "Error: " + input + ".pi" + c.where;
    EXPECT_EXIT(
        {
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          decision->ReadPiFile(input);
        },
        testing::ExitedWithCode(1), expected);
  }
}

// Through the program: the file is looked for before the CNF file is read.
TEST_F(PiFile, ProgramReportsAMissingPiFile) {
  WriteFile(input, "p cnf 2 1\n1 2 0\n");
  RunResult r = RunDraxen({"-c", "-v", "-f", input});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't open file " + input + ".pi\n");
  EXPECT_EQ(r.out.find("Result"), std::string::npos);
}

TEST_F(PiFile, ProgramDecidesOnlyListedVariables) {
  // 1 is listed; 2 and 3 are left to propagation: (-1 2) (-2 3).
  WriteFile(input, "p cnf 3 2\n-1 2 0\n-2 3 0\n");
  WriteFile(input + ".pi", "# PI Num = 2\npi 1\n");
  RunResult r = RunDraxen({"-c", "-v", "-e", "1", "-a", "-f", input});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Result is     : SAT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Decisions     : 2"), std::string::npos) << r.out;
}

}  // namespace
