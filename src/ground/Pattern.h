// scanf-style matching of one input line against a pattern such as
// "# PBGoal : %d" or "v%d c%d": a blank in the pattern matches any run of
// white space (also none), other characters match themselves, %d takes an
// optionally signed decimal integer after optional white space, %D the same
// over the 64-bit range, %s a token of
// non-blank characters after optional white space.  Text after the pattern
// is ignored, as scanf ignores it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class PatternResult { NoMatch, Match, Overflow };

struct PatternValues {
  std::vector<long long> ints;          // %d values, in order
  std::vector<std::string_view> words;  // %s tokens, in order (views into the line)
  std::size_t end = 0;                  // after a match: where the text after the pattern begins
};

// %d integers are accepted up to the 32-bit range, %D integers up to the
// 64-bit range; a larger one gives Overflow.
PatternResult MatchPattern(std::string_view line, std::string_view pattern, PatternValues& out);
