// The CNF reader: canonical clauses, clause order, pool layout, messages and
// the refusal of malformed input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "driver/Globals.h"
#include "ground/InputSource.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;
using ClauseList = std::vector<std::vector<int>>;

namespace {

// ReadCnf on text (no pool build); returns what it wrote to standard output.
// Quiet in-process build of a formula.
void Build(const std::string& cnf) {
  // The reset comes first so that state from an earlier build is not carried into this one; the
  // settings follow it and must be in place before the build reads them. SummarizedOutput keeps
  // the count messages out of the test's output.
  ResetForTest();
  SummarizedOutput = true;
  RandomSeed = 1;
  BuildCnf(cnf);
}

// Callers reset and choose the settings beforehand, since this sets none. The flush hands over
// what std::cout still buffers before the capture is closed; without it the returned text could
// lack its end.
std::string ReadOnly(const std::string& text) {
  CreateGlobalObjects();
  testing::internal::CaptureStdout();
  TheCnfReader->ReadCnf(*TextInput(text), "test.cnf");
  std::cout.flush();
  return testing::internal::GetCapturedStdout();
}

void ExpectNode(int index, int var, int sign, bool isPointer) {
  SCOPED_TRACE(index);
  EXPECT_EQ(var, LitPool[index].var);
  EXPECT_EQ(sign, LitPool[index].sign);
  EXPECT_EQ(isPointer, LitPool[index].isPointer);
}

}  // namespace

// Two clauses of two literals make the smallest pool that shows the layout. Node 0 is a zero node,
// each clause is followed by another, and the clauses stand in the reverse of their order in
// Clauses: {1, -2} at nodes 1 and 2, {2, 3} at nodes 4 and 5.
TEST(CnfReader, ThreeLineExampleLaysOutThePoolAndPointers) {
  Build("p cnf 3 2\n1 -2 0\n2 3 0\n");
  EXPECT_EQ(3, NumVars);
  EXPECT_EQ((ClauseList{{2, 3}, {1, -2}}), Clauses);
  EXPECT_EQ(4, NumLiterals);
  EXPECT_EQ(2, NumClauses);
  EXPECT_EQ(2, NumInputClauses);
  // 4 literals plus one zero node per clause give 6, which is also the index of the zero node that
  // ends the last clause.
  EXPECT_EQ(6, InitialPoolTop);
  EXPECT_EQ(6, PoolTop);
  ASSERT_EQ(11u, LitPool.size());  // InitialPoolTop + 5
  ExpectNode(0, 0, 0, false);
  ExpectNode(1, 1, 1, true);
  ExpectNode(2, 2, -1, true);
  ExpectNode(3, 0, 0, false);
  ExpectNode(4, 2, 1, true);
  ExpectNode(5, 3, 1, true);
  for (int i = 6; i < 11; ++i) ExpectNode(i, 0, 0, false);
  // The pointer lists hold pool indexes, filed by variable and sign: node 2 holds -2, so it is in
  // NegPointers[2], while node 4 holds 2 and is in PosPointers[2].
  EXPECT_EQ((std::vector<int>{1}), Vars.PosPointers[1]);
  EXPECT_EQ((std::vector<int>{2}), Vars.NegPointers[2]);
  EXPECT_EQ((std::vector<int>{4}), Vars.PosPointers[2]);
  EXPECT_EQ((std::vector<int>{5}), Vars.PosPointers[3]);
  EXPECT_TRUE(Vars.NegPointers[1].empty());
  EXPECT_TRUE(Vars.NegPointers[3].empty());
  // Two pointers for each of the two clauses; here they cover every literal.
  EXPECT_EQ(4.0, TheDeduction->pointers);
  for (int v = 1; v <= 3; ++v) EXPECT_TRUE(Vars.VarInFormula[v]);
  ResetForTest();
}

TEST(CnfReader, ClauseLinesBecomeCanonicalClauses) {
  struct Case {
    const char* name;
    std::string body;  // after "p cnf 9 N\n"
    ClauseList clauses;
    // Counts the literal tokens read, before repeats and duplicate clauses are dropped: "2 2 1 0"
    // gives 3 although the clause kept is {1, 2}.
    int literals;
    bool emptyClause = false;  // EmptyClauseRead; the empty clause is not in Clauses
  };
  const Case cases[] = {
      {"clause over two lines", "1 2\n-3 0\n", {{1, 2, -3}}, 3},
      {"several clauses on one line are all read", "1 2 0 3 4 0\n", {{3, 4}, {1, 2}}, 4},
      {"a 0 after a closing 0 is the empty clause", "1 2 0 0\n3 0\n", {{3}, {1, 2}}, 3, true},
      {"a 0 first on a line is the empty clause", "1 0\n0\n2 0\n", {{2}, {1}}, 2, true},
      {"the rest of an empty clause's line is read", "   0 5\n1 0\n", {{1, 5}}, 2, true},
      {"a last line 0 without a newline is the empty clause", "1 0\n0", {{1}}, 1, true},
      {"only the empty clause", "0\n", {}, 0, true},
      {"a line's first 0 closes the clause of earlier lines, its second is empty",
       "1 2\n0\n3\n 0 0\n",
       {{3}, {1, 2}},
       3,
       true},
      {"a 0 closing a clause continued over lines is no empty clause", "1\n2\n0\n3 0\n", {{3}, {1, 2}}, 3},
      {"a run of zeros is a 0", "1 2 00 3 000\n", {{3}, {1, 2}}, 3},
      {"adjacent repeat removed before the sort", "2 2 1 0\n", {{1, 2}}, 3},
      {"non-adjacent repeat kept", "2 1 2 0\n", {{1, 2, 2}}, 3},
      {"literals sorted by variable", "9 -4 7 -1 0\n", {{-1, -4, 7, 9}}, 4},
      {"duplicate clauses removed, literals still counted", "1 -2 0\n-2 1 0\n", {{1, -2}}, 4},
      {"comment lines", "c 1 2 0\n1 0\nc\n", {{1}}, 1},
      {"indented comment lines between clauses", "  c 1 2 0\n1 0\n\t c\n \f\vc 3 0\n", {{1}}, 1},
      {"a comment line far longer than any read buffer", "c" + std::string(3 << 20, 'x') + " 1 0\n2 0\n", {{2}}, 1},
      {"blank lines inside a continued clause", "1\n\n   \n2\n\n0\n", {{1, 2}}, 2},
      {"CRLF line ends", "c x\r\n1 -2 0\r\n\r\n2 3 0\r\n", {{2, 3}, {1, -2}}, 4},
      {"tabs and blanks", "\t 1\t-2 \t0 \n", {{1, -2}}, 2},
      {"a '%' line ends the input", "1 0\n%\n0\n2 0\n", {{1}}, 1},
      {"a '%' line with blanks around it", "1 0\n  % \r\n0\n2 0\n", {{1}}, 1},
      {"the 0 after a '%' line is never read", "1 0\n%\n0", {{1}}, 1},
      {"a '+' sign", "+5 -6 0\n", {{5, -6}}, 2},
      {"last line without a newline", "3 0\n1 2 0", {{3}, {1, 2}}, 3},
      {"trailing blanks at the very end", "1 2 0   ", {{1, 2}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header announces 3 clauses whatever the body holds, so these cases also show that a
    // wrong clause count is accepted.
    Build("p cnf 9 3\n" + c.body);
    EXPECT_EQ(c.clauses, Clauses);
    EXPECT_EQ(c.literals, NumLiterals);
    EXPECT_EQ(static_cast<int>(c.clauses.size()), NumClauses);
    // The two counts are taken at different moments: literals before the removal of duplicates,
    // clauses after it. "1 -2 0" and "-2 1 0" thus give 4 + 1 = 5. An empty clause adds nothing to
    // either.
    EXPECT_EQ(c.literals + NumClauses, InitialPoolTop);
    EXPECT_EQ(c.emptyClause, EmptyClauseRead);
  }
  ResetForTest();
}

// The one clause kept needs nodes 1 and 2 and its closing zero node 3, but the top is computed
// from all 4 tokens read. The nodes from there up to the top, and the 5 beyond the clause area,
// must read as zero nodes.
TEST(CnfReader, DuplicateRemovalLeavesSpareZeroNodesInThePool) {
  Build("p cnf 2 2\n1 -2 0\n-2 1 0\n");
  EXPECT_EQ(5, InitialPoolTop);  // 4 literal tokens + 1 clause kept
  EXPECT_EQ(5, PoolTop);
  ExpectNode(1, 1, 1, true);
  ExpectNode(2, 2, -1, true);
  for (int i = 3; i <= 9; ++i) ExpectNode(i, 0, 0, false);
  ResetForTest();
}

TEST(CnfReader, VarInFormulaMarksOnlyTheVariablesRead) {
  Build("p cnf 6 2\n-2 5 0\n5 0\n");
  // Indexed by variable, with slot 0 unused, so 6 variables need 7 entries. Only 2 and 5 occur; a
  // variable that is declared but never read stays false.
  const std::vector<bool> expected = {false, false, true, false, false, true, false};
  EXPECT_EQ(expected, Vars.VarInFormula);
  ResetForTest();
}

// The vector parameters let the checks below pass brace lists such as {2}.
bool Before(const std::vector<int>& a, const std::vector<int>& b) { return ClauseBefore(a, b); }

TEST(CnfReader, ClauseOrder) {
  // Clauses compare literal by literal and the higher variable goes first, so {-3} precedes {2}
  // and {1, 3} precedes {1, 2}. When one clause is a prefix of the other, the shorter goes first.
  // Comparing each pair both ways, and each clause with itself, checks that the order is strict,
  // as std::sort requires.
  const ClauseList ordered = {{-3}, {2}, {1, 3}, {1, 2}, {1, 2, 4}};
  for (std::size_t a = 0; a < ordered.size(); ++a)
    for (std::size_t b = 0; b < ordered.size(); ++b)
      EXPECT_EQ(a < b, ClauseBefore(ordered[a], ordered[b])) << a << " vs " << b;
  // The sign decides for the same variable: the positive literal first.
  EXPECT_TRUE(Before({2}, {-2}));
  EXPECT_FALSE(Before({-2}, {2}));
  EXPECT_TRUE(Before({1, 2}, {1, -2}));

  // The reader sorts by that order whatever the order of the file.
  Build("p cnf 4 5\n1 2 4 0\n1 3 0\n2 0\n1 2 0\n-3 0\n");
  EXPECT_EQ(ordered, Clauses);

  // Many short clauses over few variables (shared prefixes, sign variants,
  // duplicates): the reader's list equals a plain sort by the clause order.
  std::mt19937 rng(7);
  // Only 12 + 60 + 160 + 240 = 472 different clauses of 1 to 4 literals exist over 6 variables, so
  // 3000 draws are certain to contain duplicates.
  ClauseList written;
  std::string text = "p cnf 6 3000\n";
  for (int k = 0; k < 3000; ++k) {
    std::vector<int> vars = {1, 2, 3, 4, 5, 6};
    std::shuffle(vars.begin(), vars.end(), rng);
    vars.resize(1 + rng() % 4);
    // Distinct variables in ascending order make the clause canonical already, so the reader
    // leaves its literals as written and the two lists can be compared directly.
    std::sort(vars.begin(), vars.end());
    std::vector<int> clause;
    for (int v : vars) clause.push_back(rng() % 2 ? v : -v);
    for (int lit : clause) text += std::to_string(lit) + " ";
    text += "0\n";
    written.push_back(clause);
  }
  std::sort(written.begin(), written.end(), ClauseBefore);
  // std::unique drops only adjacent equals, so it relies on the sort just before it.
  written.erase(std::unique(written.begin(), written.end()), written.end());
  Build(text);
  EXPECT_TRUE(written == Clauses);
  ResetForTest();
}

TEST(CnfReader, CountMessagesAndTheirAbsenceUnderE) {
  ResetForTest();
  // The first two numbers are copied from the "p" line, hence 5 although the file holds 3 clauses.
  // The last is counted: "2 1 0" becomes {1, 2}, which repeats the first clause, and 2 remain.
  EXPECT_EQ("vars num: 3\nclauses num: 5 (could be false)\nclauses num (after duplicate removal): 2\n",
            ReadOnly("c hello\np cnf 3 5\n1 2 0\n2 1 0\n-3 0\n"));
  ResetForTest();
  SummarizedOutput = true;
  EXPECT_EQ("", ReadOnly("p cnf 3 5\n1 2 0\n2 1 0\n-3 0\n"));
  // Only the messages are suppressed; reading and duplicate removal go on as before.
  EXPECT_EQ(2, NumClauses);
  ResetForTest();
}

TEST(CnfReader, WeightsGiveInitialScoresByClauseLength) {
  // Clauses of 3, 10 and 20 literals over distinct variables, each literal once.
  std::ostringstream text;
  text << "p cnf 33 3\n1 2 3 0\n";
  // Negated so that the middle clause scores on the negative side and the other two on the
  // positive side.
  for (int v = 4; v <= 13; ++v) text << -v << " ";
  text << "0\n";
  for (int v = 14; v <= 33; ++v) text << v << " ";
  text << "0\n";
  for (bool weights : {true, false}) {
    SCOPED_TRACE(weights);
    ResetForTest();
    SummarizedOutput = true;
    DecisionHeuristic = 1;
    ConflictClauseWeights = weights;
    RandomSeed = 1;
    BuildCnf(text.str());
    ASSERT_EQ(34u, TheDecision->varScores.size());
    for (int v = 1; v <= 33; ++v) {
      SCOPED_TRACE(v);
      // Without weights, an occurrence counts 1. With them, it counts 32 in the clause of 3
      // literals, 16 in that of 10 and 1 in that of 20. Each variable occurs once, so its score is
      // exactly the weight of its clause, and the opposite sign stays at 0.
      const unsigned expected = !weights ? 1 : v <= 3 ? 32 : v <= 13 ? 16 : 1;
      const VarScore& s = TheDecision->varScores[v];
      EXPECT_EQ(v >= 4 && v <= 13 ? 0u : expected, s.posScore);
      EXPECT_EQ(v >= 4 && v <= 13 ? expected : 0u, s.negScore);
    }
  }
  ResetForTest();
}

TEST(CnfReader, LongLinesAndLongWordsAreReadWhole) {
  // One clause of 200000 literals on one line, longer than any read buffer,
  // written from the highest variable down with alternating signs.
  const int n = 200000;
  // The descending order forces the reader to reorder the whole clause, and the sign depends on
  // the variable's parity, so a literal that lost its sign or was split at a buffer edge would
  // show up.
  std::string line;
  ClauseList expected(1);
  for (int v = n; v >= 1; --v) line += std::to_string(v % 2 ? -v : v) + " ";
  for (int v = 1; v <= n; ++v) expected[0].push_back(v % 2 ? -v : v);
  Build("p cnf " + std::to_string(n) + " 1\n" + line + "0\n");
  EXPECT_EQ(n, NumLiterals);
  EXPECT_TRUE(expected == Clauses);
  EXPECT_EQ(n + 1, InitialPoolTop);

  // The "p" line may be indented, and long: its blanks have no length limit.
  Build(" \tp cnf" + std::string(100000, ' ') + "3 1\n1 -3 0\n");
  EXPECT_EQ(3, NumVars);
  EXPECT_EQ((ClauseList{{1, -3}}), Clauses);
  ResetForTest();
}

// Messages of the program around the pool build.
TEST(CnfReader, NodeAndPointerCountsOfTheProgram) {
  const std::string dir = MakeTempDir();
  const std::string file = dir + "/f.cnf";
  WriteFile(file, "p cnf 4 3\n1 2 0\n-1 3 4 0\n2 -3 4 1 0\n");
  RunResult r = RunDraxen({"-c", "-e", "1", "-f", file});
  // No PB file is given, so the run ends with status 1 even though the CNF is well formed. The
  // messages checked below are printed before that.
  EXPECT_EQ(1, r.status);
  // 2 + 3 + 4 literals and 3 clauses give 12 nodes. The pointers number two per clause whatever
  // its length, hence 6 and not 9.
  EXPECT_NE(std::string::npos, r.out.find("clauses num (after duplicate removal): 3\n\nInitialized 12 Nodes (lits)\n"
                                          "Initial Pointers = 6\n"))
      << r.out;

  RunResult quiet = RunDraxen({"-c", "-E", "-e", "1", "-f", file});
  EXPECT_EQ(1, quiet.status);
  EXPECT_EQ(std::string::npos, quiet.out.find("Initialized"));
  EXPECT_EQ(std::string::npos, quiet.out.find("Initial Pointers"));
  EXPECT_EQ(std::string::npos, quiet.out.find("Opening file"));

  // 617283 distinct binary clauses and one unit clause: 1234567 pointers,
  // printed as a double.  The missing PB file stops the run before the search.
  std::string big = "p cnf 600 617284\n-600 0\n";
  // Each pair a < b yields four clauses: bit 0 of `signs` negates a and bit 1 negates b. The 599
  // variables have 179101 pairs, enough for 716404 clauses, so the count is reached before the
  // pairs run out. No clause repeats, so duplicate removal takes none away.
  int written = 0;
  for (int a = 1; a <= 599 && written < 617283; ++a)
    for (int b = a + 1; b <= 599 && written < 617283; ++b)
      for (int signs = 0; signs < 4 && written < 617283; ++signs, ++written)
        big += std::to_string(signs & 1 ? -a : a) + " " + std::to_string(signs & 2 ? -b : b) + " 0\n";
  ASSERT_EQ(617283, written);
  WriteFile(file, big);
  RunResult large = RunDraxen({"-e", "1", "-f", file});
  // The literals are 2 * 617283 + 1 = 1234567, and 617284 clauses bring the nodes to 1851851. The
  // unit clause has a single pointer, so the pointers also come to 1234567, which a stream prints
  // with its default six significant digits.
  EXPECT_NE(std::string::npos, large.out.find("\nInitialized 1851851 Nodes (lits)\nInitial Pointers = 1.23457e+06\n"))
      << large.out.substr(0, 2000);
  std::remove(file.c_str());
  rmdir(dir.c_str());
}

// Malformed input: one "Error: <file>:<line>: ..." line, status 1, no report.
TEST(CnfReader, MalformedFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"token with trailing letters", "p cnf 3 1\n1 5x 0\n", 2},
      {"double sign", "p cnf 3 1\n--5 0\n", 2},
      {"a lone sign", "p cnf 3 1\n1 - 0\n", 2},
      {"decimal point", "c\np cnf 3 1\n1 2.5 0\n", 3},
      {"literal beyond NumVars", "p cnf 3 1\n1 4 0\n", 2},
      {"negative literal beyond NumVars", "p cnf 3 1\n1\n-4 0\n", 3},
      {"literal beyond the int range", "p cnf 3 1\n2147483648 0\n", 2},
      {"negative literal beyond the int range", "p cnf 3 1\n-2147483649 0\n", 2},
      {"literal of variable 0", "p cnf 3 1\n-0 1 0\n", 2},
      {"literal of variable 0 with a plus sign", "p cnf 3 1\n1 +0\n", 2},
      {"a token beginning with 0 that is not all zeros", "p cnf 3 2\n1 02 0\n-1 0\n", 2},
      {"a hexadecimal zero", "p cnf 3 2\n1 0\n0x7 0\n", 3},
      {"a malformed zero ending a clause continued over lines", "p cnf 3 1\n1 2\n05\n", 3},
      {"a malformed zero after a closing 0", "p cnf 3 1\n1 2 0 0a\n", 2},
      {"the empty clause before the p line", "c x\n0\np cnf 3 1\n1 0\n", 2},
      {"clause before the p line", "c x\n1 2 0\np cnf 3 1\n", 2},
      {"empty file", "", 1},
      {"no p line", "c just a comment\n", 1},
      {"non-numeric variable count", "p cnf x 1\n1 0\n", 1},
      {"non-numeric clause count", "p cnf 3 many\n1 0\n", 1},
      {"missing clause count", "p cnf 3\n1 0\n", 1},
      {"negative variable count", "p cnf -3 1\n1 0\n", 1},
      {"negative clause count", "p cnf 3 -1\n1 0\n", 1},
      {"variable count beyond 64 bits", "p cnf 99999999999999999999999 1\n1 0\n", 1},
      {"second p line", "p cnf 3 1\np cnf 2 1\n1 0\n", 2},
      {"file ends inside a clause", "p cnf 3 1\n1 2\n", 2},
      {"file ends inside a clause continued over lines", "p cnf 3 2\n1 0\n2\n3\n", 3},
      {"variable count above the cap", "p cnf " + std::to_string(kMaxVars + 1) + " 1\n1 0\n", 1},
      // Read silently, these would drop clauses or read another format.
      {"clauses after the counts of the p line", "p cnf 1 2 1 0 -1 0\n", 1},
      {"a word after the counts of the p line", "c x\np cnf 1 2 clauses\n1 0\n-1 0\n", 2},
      {"carriage returns alone as line ends", "p cnf 1 2\r1 0\r-1 0\r", 1},
      {"carriage returns alone after a comment line", "c x\rp cnf 1 2\r1 0\r-1 0\r", 1},
      {"another format on the p line", "p foo 2 1\n1 0\n", 1},
      {"a long format word on the p line", "p " + std::string(100000, 'w') + " 3 1\n1 -3 0\n", 1},
      {"a comment line inside a clause", "p cnf 3 1\n1\nc 2\n3 0\n", 3},
      {"an indented comment line inside a clause", "p cnf 3 1\n1 2\n  c 0\n3 0\n", 3},
  };
  const std::string dir = MakeTempDir();
  const std::string file = dir + "/bad.cnf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, c.text);
    RunResult r = RunDraxen({"-c", "-e", "1", "-f", file});
    EXPECT_EQ(1, r.status);
    std::vector<std::string> errors;
    std::istringstream lines(r.out);
    // Gathers each output line that starts with "Error:", so a second message following from the
    // first would fail the count below.
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("Error:", 0) == 0) errors.push_back(l);
    // Has to be an ASSERT, because errors[0] is read next and does not exist when no error was
    // printed.
    ASSERT_EQ(1u, errors.size()) << r.out;
    const std::string prefix = "Error: " + file + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(0u, errors[0].rfind(prefix, 0)) << errors[0];
    EXPECT_GT(errors[0].size(), prefix.size()) << "the problem is named";
    EXPECT_EQ(std::string::npos, r.out.find("Result is")) << r.out;
    // The refusal goes to standard output, so standard error must stay empty.
    EXPECT_EQ("", r.err);
  }
  std::remove(file.c_str());
  rmdir(dir.c_str());
}

// The messages quote the file as written: a number is never shortened.
TEST(CnfReader, MessagesQuoteTheTokensAsWritten) {
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. A message that
  // printed the parsed value instead of the token would show another number.
  const struct {
    std::string text, message;
  } cases[] = {
      {"p cnf 9223372036854775808 1\n", "variable count 9223372036854775808 exceeds the limit of"},
      {"p cnf 99999999999999999999999 1\n", "variable count 99999999999999999999999 exceeds the limit of"},
      {"p cnf 3 9223372036854775808\n", "clause count 9223372036854775808 out of range"},
      {"p foo 2 1\n", "the \"p\" line names the format \"foo\", expected \"p cnf\""},
      {"p cnf 1 2\r1 0\r-1 0\r",
       "text after the counts of the \"p\" line, from \"1\" (a carriage return alone ends no line)"},
  };
  const std::string dir = MakeTempDir();
  const std::string file = dir + "/m.cnf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(file, c.text);
    const RunResult r = RunDraxen({"-c", "-f", file});
    EXPECT_EQ(1, r.status);
    // The text is searched for as a part of the output, and the variable count cases stop just
    // before the limit's value, so a change of the cap does not break them.
    EXPECT_NE(std::string::npos, r.out.find("Error: " + file + ":1: " + c.message + "")) << r.out;
  }
  std::remove(file.c_str());
  rmdir(dir.c_str());
}

// The cap is checked before anything is sized: a huge count is refused fast.
TEST(CnfReader, HugeVariableCountIsRefusedBeforeAllocating) {
  ResetForTest();
  // EXPECT_EXIT runs the statement in a child process, so the reader's exit does not end the test
  // program. The count still fits a 32-bit int, so it is the cap that must refuse it and not a
  // failed number conversion. The empty pattern accepts whatever is on standard error.
  EXPECT_EXIT(ReadOnly("p cnf 2000000000 1\n1 0\n"), testing::ExitedWithCode(1), "");
  ResetForTest();
}
