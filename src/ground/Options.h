// Command-line settings.  Each is a plain global written only by ParseOptions,
// during its one walk over argv, and read everywhere else.  Each option (its
// letter or long name, setting, default, echo) is written once, in the tables
// of Options.cpp; the settings hold their defaults before main runs.  The
// options that read a value are named for the front ends in
// ground/OptionNames.h, which those tables are checked against.
#pragma once

#include <cstdint>
#include <string>

// The fast core (fast/FastCore.h): long options, not echoed.
extern bool FastCore;           // --fast  search with the fast core
extern bool FastLuby;           // --fast-luby  Luby restarts in place of glue restarts
extern bool FastTarget;         // --fast-target  stable phases with target phases, rephasing
extern bool FastCp;             // --fast-cp  PB conflict analysis by cutting planes
extern bool FastSimplify;       // --fast-simplify  preprocessing before the search (CNF only)
extern int FastReduceInterval;  // --fast-reduce N  conflicts before the first reduction (2000)
// --fast-opt MODE  how -I optimises on the fast core: linear search from
// above (linear), unsatisfiable cores raising a lower bound (cores), or
// cores for a while, then linear search (cores-linear)
enum class FastOptMode { Linear, Cores, CoresLinear };
extern FastOptMode FastOpt;
extern int TimeLimit;               // -t  CPU seconds of searching
extern int RandomBacktracks;        // -B  random backtrack every # backtracks (0 = off)
extern int8_t DecisionHeuristic;    // -D  0 fixed order, 1 VSIDS (low 8 bits, signed)
extern uint8_t BreakTies;           // -b  tie rule 0..5 (low 8 bits, unsigned)
extern int ConflClSizeLimit;        // -G  learned clauses above this size are dropped (-1 = off)
extern double RandomRestart;        // -S  restart after # backtracks (0 = never)
extern int RandomSeed;              // -e  seed; 0 = take it from the clock
extern int LocalLearningTries;      // -l  echoed only
extern int LocalLearningTimeLimit;  // -L  echoed only
extern bool SummarizedOutput;       // -E  one-line report, no progress output
extern bool BinarySearch;           // -H  binary search on the objective
extern bool IncrementalPB;          // -I  optimize the PB objective
extern bool UsePB;                  // -c  clears it: CNF only
extern bool RandomFlipping;         // -s  flip decision signs at random
extern bool ConflictClauseWeights;  // -w  weights on conflict clauses
extern bool PrintAssignments;       // -a  print the satisfying assignment
extern bool UsePiFile;              // -v  decide only the variables of the .pi file
extern bool VsidsZeroInit;          // -z  decide false first
extern bool NoRestartOnGoal;        // -C  backtrack instead of restarting on a new goal
extern bool GoalBoundCheck;         // -N  test the goal before every solve
extern std::string TextProof;       // -P  file of a DRAT proof in text ("" = none)
extern std::string BinaryProof;     // -Q  file of a DRAT proof in binary ("" = none)
extern int ReduceLearned;           // -R  learned clauses kept before the first reduction (0 = off)
extern bool PointerBlockers;        // -K  a blocking literal beside each pointer-list entry
extern int LubyRestarts;            // -u  backtracks per unit of the Luby restart schedule (0 = off)
extern bool SavePhases;             // -p  decide a variable with the value it last had

// Walks argv once, stores every option, echoes it (unless -E is already in
// force) and returns the position of the input file name (>= 1).  A value
// option's value is the next argument; a negative number there ("-" and a
// digit) is consumed, anything else is looked at again as an argument of its
// own.  Arguments read otherwise than they look (letters after the option
// letter, a value that is not wholly a number, a value clamped to 32 bits)
// get a warning on standard error.  Ends the process with the usage text and
// status 1 on -h, an unknown letter, a value option without a value, or no
// file name; with one error line and status 1 when the proof file name
// (-P, -Q) is empty or begins with '-'.
int ParseOptions(int argc, char** argv);

// The usage text, exactly as written to standard error.
const char* UsageText();

// Puts every setting back to its default.
void ResetOptions();
