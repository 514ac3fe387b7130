// The lines of a ".pb" file, read once for every store built from them.
//
// The reader recognises the four header lines and the counted term lines,
// checks what every store needs (a current constraint, whole integers in
// range, term lines where they were announced, variables of the CNF file,
// no zero coefficient) and hands each piece to a sink.  The sink keeps the
// constraints in its own form: PBConst with 32-bit sums for the search of
// the solver's own engine, PbProblem (pb/PbProblem.h) with 64-bit ones.
//
// The width picks the range of the goals, counts and coefficients: 32 bits
// ("number out of the 32-bit range" beyond it) or 64 bits.  Variables are
// those of the CNF file either way.
#pragma once

#include <cstdint>
#include <string>

class InputSource;

// The objective mark of a constraint ("# PBObj : MAX" or "MIN").
enum class ObjectiveKind : int8_t { None = 0, Max = 1, Min = 2 };

enum class PbWidth { Bits32, Bits64 };

class PbFileSink {
 public:
  virtual ~PbFileSink() = default;
  // A "# PBType" line with a known type opens a constraint (line: its line).
  virtual void OpenConstraint(long line, bool isGE, bool isSE) = 0;
  // "# PBObj : MAX" or "MIN" for the current constraint.
  virtual void MarkObjective(ObjectiveKind kind) = 0;
  // "# PBGoal" for the current constraint: the right-hand side as written.
  // The line may stand after some of the constraint's terms: the constants
  // those terms moved to the goal (a negative coefficient, a literal and its
  // negation merged) stay moved, so the goal becomes goal plus those moves.
  // A later goal line replaces an earlier one the same way.
  virtual void SetGoal(long long goal, long line) = 0;
  // One term of the current constraint: lit is a signed literal of the CNF
  // file's variables, coef is not 0; line is the term's line, for errors.
  virtual void AddTerm(long long lit, long long coef, long line) = 0;
};

// Reads the input source, named file in messages; the first constraint
// opens on its first type line; numVars is the CNF file's variable count.
// Every fault ends the run with one message naming the file and the line.
void ReadPbFile(InputSource& source, const std::string& file, int numVars, PbWidth width, PbFileSink& sink);
// The same from the file at that path ("cannot open" when it is not there).
void ReadPbFile(const std::string& file, int numVars, PbWidth width, PbFileSink& sink);
