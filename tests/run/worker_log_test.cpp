// What the front end makes of one worker's end on its own terms (a death
// without an answer, with its last words): the message names the way it
// ended and quotes a short prefix of its last line at most, however long
// that line was (an assignment of thousands of variables).
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "run/WorkerLog.h"

namespace {

using namespace draxen_run;

class TwoVariables final : public Judge {
 public:
  int NumVars() const override { return 2; }
  bool Optimising() const override { return false; }
  std::string Violation(const Assignment&) const override { return ""; }
  std::int64_t Value(const Assignment&) const override { return 0; }
  std::int64_t FromNormalised(std::int64_t value) const override { return value; }
  std::string ValueName() const override { return "the value"; }
  void PrintValues(std::ostream&, const Assignment&) const override {}
};

TEST(WorkerEnd, ADeathQuotesAShortPrefixOfTheLastLine) {
  struct Case {
    const char* name;
    std::string last;    // the worker's last line on standard output
    std::string quoted;  // what the message says of it
  };
  const std::string longLine = "v" + std::string(5000, ' ') + "x";
  std::string eighty = "o 1185 ";
  while (eighty.size() < 80) eighty += "-1 ";
  eighty.resize(80);
  const Case cases[] = {
      {"a short line, whole", "c reading", "; its last line: c reading"},
      {"80 characters, whole", eighty, "; its last line: " + eighty},
      {"81 characters, cut", eighty + "7", "; its last line: " + eighty + "..."},
      {"an assignment of thousands, cut", longLine, "; its last line: " + longLine.substr(0, 80) + "..."},
  };
  const TwoVariables judge;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerLog log(judge, nullptr);
    log.OnOutput("c first");
    log.OnOutput(c.last);
    std::string what;
    const Outcome outcome = OnItsOwn(log, SIGKILL, false, judge, "draxen", what);
    EXPECT_EQ(outcome, Outcome::kDied);
    const std::string head = "the solver ended without an answer (signal 9)";
    EXPECT_EQ(what, head + c.quoted);
  }
}

}  // namespace
