// The answer of a run, as one value: what run/Answer.h prints ("c", "o",
// "s" and "v" lines, or an error on standard error) and the exit status it
// gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Conventions.h"

namespace draxen_run {

// The answer of a run.
struct Verdict {
  enum class Word { kSatisfiable, kUnsatisfiable, kOptimum, kUnknown, kError };
  Word word = Word::kUnknown;
  std::vector<std::string> comments;  // "c" lines before the "s" line
  bool withValues = false;            // "v" lines of values follow the "s" line
  Assignment values;
  bool valueLine = false;  // an "o" line of value before the "s" line
  std::int64_t value = 0;
  std::string error;       // kError: why ("Error: <error>" on standard error)
  std::string errorTrail;  // kError: the solver's own words, written before it
};

}  // namespace draxen_run
