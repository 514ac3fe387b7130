// The ".pb" file as a parsed problem with 64-bit coefficients, goals and
// sums, handed whole to a search core that keeps its own state.
//
// The lines are those the 32-bit store reads (pb/PbFileReader.h), goal lines
// after terms included, and the normal form is the same: every coefficient > 0 (a negative one moves to
// the opposite literal, the difference going to the goal), each variable at
// most once per constraint (terms of one variable merged in the place of
// the first).  Terms whose coefficients cancel exactly are dropped, and the
// goal keeps what they moved into it.
//
// Every operation that could pass the 64-bit range is checked while the
// file is read: a coefficient, a merged coefficient, a goal after
// normalisation, and the sum of a constraint's coefficients (totalSum) that
// must fit in int64_t.  A constraint beyond that range ends the run with a
// message naming its line.  So for every constraint
//   0 < coef <= totalSum <= INT64_MAX, and any sum of its coefficients fits;
// the goal may lie anywhere in the 64-bit range: a GE side with goal <= 0,
// or an SE side with goal >= totalSum, holds under every assignment; a GE
// side with goal > totalSum, or an SE side with goal < 0, under none.
// A core that clamps the goal into [0, totalSum] first never overflows when
// it adds coefficients or subtracts the goal from such a sum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pb/PbFileReader.h"

struct PbTerm {
  int64_t coef;   // > 0
  int var;        // 1..numVars
  bool positive;  // the variable itself (true) or its negation (false)
};

struct PbConstraint {
  long line = 0;         // the line of its "# PBType"
  int64_t goal = 0;      // right-hand side
  int64_t totalSum = 0;  // sum of the coefficients
  bool isGE = false;     // sum >= goal ("GE", "E")
  bool isSE = false;     // sum <= goal ("SE", "E")
  ObjectiveKind objKind = ObjectiveKind::None;
  std::vector<PbTerm> lits;  // file order, merged
};

struct PbProblem {
  int numVars = 0;                        // the CNF file's variable count
  std::vector<PbConstraint> constraints;  // in file order
  int objIndex = -1;                      // the last constraint marked as objective, -1 without one
  ObjectiveKind objType = ObjectiveKind::None;

  // The value of constraint index under an assignment (value[v] for variable
  // v = 1..numVars): the sum of the coefficients of its true literals.
  int64_t Value(int index, const std::vector<bool>& value) const;
};

// Reads the ".pb" file for a CNF file of numVars variables.  Every fault
// ends the run with one message naming the file and the line.
PbProblem ReadPbProblem(const std::string& file, int numVars);
// The same from an input already open; file names it in messages.
PbProblem ReadPbProblem(InputSource& source, const std::string& file, int numVars);
