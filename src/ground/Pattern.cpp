/*
 * One left-to-right pass walks pattern and line together, with i as the position in the line, and
 * does not back up. Results are cleared first and filled as conversions succeed, so after NoMatch
 * or Overflow out may still hold values read earlier, while end stays 0.
 */
#include "ground/Pattern.h"

#include <climits>

#include "ground/LineReader.h"

PatternResult MatchPattern(std::string_view line, std::string_view pattern, PatternValues& out) {
  out.ints.clear();
  out.words.clear();
  out.end = 0;
  std::size_t i = 0;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const char p = pattern[k];
    if (p == ' ') {
      while (i < line.size() && IsBlank(line[i])) ++i;
      continue;
    }
    if (p == '%' && k + 1 < pattern.size()) {
      const char conv = pattern[++k];
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (conv == 's') {
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i == start) return PatternResult::NoMatch;
        out.words.push_back(line.substr(start, i - start));
        continue;
      }
      // %d or %D
      std::size_t start = i;
      if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
      std::size_t digits = i;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      // A sign without digits is no number: "+x" leaves i at digits.
      if (i == digits) return PatternResult::NoMatch;
      if (conv == 'D') {
        long long wide = 0;
        if (ParseWideInteger(line.substr(start, i - start), wide) != WideParse::Ok) return PatternResult::Overflow;
        out.ints.push_back(wide);
        continue;
      }
      long long value = 0;
      bool overflow = false;
      for (std::size_t d = digits; d < i; ++d) {
        value = value * 10 + (line[d] - '0');
        // Stopping here keeps value far from 64-bit overflow, however many digits follow.
        // 2147483648 itself passes because the sign comes later: "-2147483648" is accepted,
        // "2147483648" fails the range test below.
        if (value > 2147483648LL) {
          overflow = true;
          break;
        }
      }
      if (line[start] == '-') value = -value;
      if (overflow || value > INT_MAX || value < INT_MIN) return PatternResult::Overflow;
      out.ints.push_back(value);
      continue;
    }
    if (i >= line.size() || line[i] != p) return PatternResult::NoMatch;
    ++i;
  }
  out.end = i;
  return PatternResult::Match;
}
