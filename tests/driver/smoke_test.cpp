/*
 * Solves one bundled formula and checks both the status and the printed verdict.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"

using namespace draxen_test;

TEST(Smoke, BundledExampleIsSatisfiable) {
  RunResult r = RunDraxen({"-c", "-e", "1", "-f", std::string(DRAXEN_SOURCE_DIR) + "/examples/small.cnf"});
  // Status 1 goes with a SAT answer, not a failure.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Result is     : SAT\n"), std::string::npos) << r.out;
}
