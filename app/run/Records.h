// The engine's records: the lines it writes on --report-fd (their kinds are
// listed in src/ground/Control.h), "<kind> key=value ...", where a field
// named text comes last and runs to the line end. The front end learns the
// result, the best value and every solution from them, never from the
// engine's human text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/Conventions.h"

namespace draxen_run {

// The descriptor the solver writes its records to.
constexpr int kReportFd = 3;

struct Record {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> fields;  // in the order written
  std::string text;                                         // the text field, "" when none
  // The value of key, "" when absent.
  std::string Get(const std::string& key) const;
};

Record ParseRecord(const std::string& line);

// A "solution 1 -2 3 ..." record read into values (1..numVars, each listed
// once and in order). False when it is not that.
bool ReadSolution(const std::string& line, int numVars, Assignment& values);

}  // namespace draxen_run
