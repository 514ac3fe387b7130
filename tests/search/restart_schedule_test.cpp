// The Luby restart schedule (-u).
#include <gtest/gtest.h>

#include <string>

#include "search/Search.h"

TEST(RestartSchedule, LubyTerms) {
  // The first 63 terms, written out: blocks of 1, 3, 7, 15, 31 and 63 terms.
  const std::string want =
      "1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 16 "
      "1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 16 32 ";
  std::string got;
  for (long long k = 1; k <= 63; ++k) got += std::to_string(LubyTerm(k)) + " ";
  EXPECT_EQ(want, got);
  // Far into the sequence: a block's last term, the term after it, and one
  // from the middle of a long block.
  const struct {
    long long k, term;
  } kFar[] = {
      {(1LL << 40) - 1, 1LL << 39},
      {1LL << 40, 1},
      {(1LL << 40) + (1LL << 39) - 2, 1LL << 38},
      {(1LL << 61) - 1, 1LL << 60},
  };
  for (const auto& c : kFar) EXPECT_EQ(c.term, LubyTerm(c.k)) << "term " << c.k;
}
