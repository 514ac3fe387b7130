// Helpers of the draxen-opb tests: the front end's runs, a reader of the
// converted CNF + PB pair that keeps every line as written, and the reading
// of the competition-style answer lines. The instances, their brute-force
// evaluation and the reading of draxen's own output come from the oracle.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/Oracle.h"
#include "support/TestSupport.h"

namespace opb_test {

using namespace draxen_oracle;
using draxen_test::RunProgram;
using draxen_test::RunResult;

// ---------------------------------------------------------- converted pair

// The problem of a converted pair, and what the converter records beside it.
struct Pair : Problem {
  int declaredClauses = -1;
  bool haveOffset = false, haveScale = false;
  std::int64_t offset = 0;
  int scale = 0;
};

// Reads the pair line by line as the formats define them; the PB blocks are
// kept as written (no normalisation), so that evaluating them tests the
// converter, not a shared reading.
inline Pair ReadPair(const std::string& cnfPath) {
  Pair p;
  p.numVars = -1;
  std::istringstream cnf(ReadFileText(cnfPath));
  std::string line;
  while (std::getline(cnf, line)) {
    if (line.empty() || line[0] == 'c') continue;
    std::istringstream in(line);
    if (line[0] == 'p') {
      std::string p_, fmt;
      in >> p_ >> fmt >> p.numVars >> p.declaredClauses;
      continue;
    }
    Clause clause;
    int lit;
    while (in >> lit && lit != 0) clause.push_back(lit);
    p.clauses.push_back(clause);
  }
  std::istringstream pb(ReadFileText(cnfPath + ".pb"));
  while (std::getline(pb, line)) {
    if (line.rfind("* offset ", 0) == 0) {
      p.haveOffset = true;
      p.offset = std::stoll(line.substr(9));
    } else if (line.rfind("* scale ", 0) == 0) {
      p.haveScale = true;
      p.scale = std::stoi(line.substr(8));
    } else if (line.rfind("# PBType : ", 0) == 0) {
      const std::string type = line.substr(11);
      p.blocks.emplace_back();
      if (type == "GE" || type == "SE" || type == "E")
        p.blocks.back().type = type == "GE" ? PBType::GE : type == "SE" ? PBType::SE : PBType::E;
      else
        ADD_FAILURE() << "unknown block type: " << line;
    } else if (p.blocks.empty()) {
      if (line.rfind("# ", 0) == 0) ADD_FAILURE() << "block line before the first \"# PBType\": " << line;
    } else if (line.rfind("# PBObj : ", 0) == 0) {
      const std::string kind = line.substr(10);
      if (kind == "MIN" || kind == "MAX")
        p.blocks.back().objective = kind == "MIN" ? ObjectiveKind::Min : ObjectiveKind::Max;
      else
        ADD_FAILURE() << "unknown objective: " << line;
    } else if (line.rfind("# PBGoal : ", 0) == 0) {
      p.blocks.back().goal = std::stoll(line.substr(11));
    } else if (line.rfind("# NumCoef : ", 0) == 0) {
      const int count = std::stoi(line.substr(12));
      for (int k = 0; k < count; ++k) {
        std::getline(pb, line);
        const std::size_t space = line.find(" c");
        EXPECT_EQ(line[0], 'v') << line;
        p.blocks.back().terms.push_back(Term{std::stoi(line.substr(1, space - 1)), std::stoll(line.substr(space + 2))});
      }
    }
  }
  return p;
}

// ------------------------------------------------------------------ runs

inline std::string OpbTool() { return DRAXEN_OPB_BINARY; }

inline RunResult RunOpb(const std::vector<std::string>& args) { return RunProgram(OpbTool(), args, 60); }

// The competition-style lines of a "solve" run.
struct OpbAnswer {
  std::string status;                    // text after "s "
  std::vector<std::int64_t> objectives;  // "o" lines in order
  std::vector<int> values;               // "v" literals: +v / -v
  bool haveValues = false;
  std::vector<std::string> otherLines;
};

inline OpbAnswer ParseOpbAnswer(const std::string& out) {
  OpbAnswer a;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("s ", 0) == 0) {
      a.status = line.substr(2);
    } else if (line.rfind("o ", 0) == 0) {
      a.objectives.push_back(std::stoll(line.substr(2)));
    } else if (line.rfind("v", 0) == 0) {
      a.haveValues = true;
      std::istringstream lits(line.substr(1));
      std::string lit;
      while (lits >> lit) {
        const bool negative = lit[0] == '-';
        const std::string name = lit.substr(negative ? 1 : 0);
        EXPECT_EQ(name[0], 'x') << line;
        const int v = std::stoi(name.substr(1));
        a.values.push_back(negative ? -v : v);
      }
    } else {
      a.otherLines.push_back(line);
    }
  }
  return a;
}

// The assignment of a "v" line; fails the test unless it lists x1..xn once
// each, in order.
inline Assignment MaskOf(const OpbAnswer& a, int n) {
  EXPECT_EQ(static_cast<int>(a.values.size()), n);
  Assignment mask = 0;
  for (int k = 0; k < static_cast<int>(a.values.size()); ++k) {
    const int lit = a.values[static_cast<std::size_t>(k)];
    EXPECT_EQ(lit > 0 ? lit : -lit, k + 1);
    if (lit > 0) mask |= Assignment{1} << k;
  }
  return mask;
}

}  // namespace opb_test
