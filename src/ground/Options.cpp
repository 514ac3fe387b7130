#include "ground/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

#include "ground/Fatal.h"

int TimeLimit;
int RandomBacktracks;
int8_t DecisionHeuristic;
uint8_t BreakTies;
int ConflClSizeLimit;
double RandomRestart;
int RandomSeed;
int LocalLearningTries;
int LocalLearningTimeLimit;
bool SummarizedOutput;
bool BinarySearch;
bool IncrementalPB;
bool UsePB;
bool RandomFlipping;
bool ConflictClauseWeights;
bool PrintAssignments;
bool UsePiFile;
bool VsidsZeroInit;
bool NoRestartOnGoal;
bool GoalBoundCheck;

namespace {

enum class Kind { Int, Int8, UInt8, Double, Flag, ClearFlag, None, File, Help };

// One row per option letter: how its value is stored and what it echoes.
struct OptionSpec {
  char letter;
  Kind kind;
  void* setting;
  const char* echo;  // value options: label; flags: whole message; nullptr: silent
};

const OptionSpec kOptions[] = {
    {'t', Kind::Int, &TimeLimit, "Option - Time Limit = "},
    {'B', Kind::Int, &RandomBacktracks, "Option - Random Backtracks = "},
    {'D', Kind::Int8, &DecisionHeuristic, "Decision heuristic "},
    {'b', Kind::UInt8, &BreakTies, "Option - BreakTies using Heur = "},
    {'G', Kind::Int, &ConflClSizeLimit, "ConflCl size limit = "},
    {'S', Kind::Double, &RandomRestart, "Random Restart after # backtracks = "},
    {'e', Kind::Int, &RandomSeed, "RandomSeed = "},
    {'l', Kind::Int, &LocalLearningTries, "Option - LocalLearningTries = "},
    {'L', Kind::Int, &LocalLearningTimeLimit, "Option - LocalLearningTimeLimit = "},
    {'E', Kind::Flag, &SummarizedOutput, nullptr},
    {'H', Kind::Flag, &BinarySearch, "BinarySearch Enabled\n"},
    {'I', Kind::Flag, &IncrementalPB, "Incremental PB enabled\n"},
    {'c', Kind::ClearFlag, &UsePB, "Option - CNF Only (no PB/Optimization)\n"},
    {'s', Kind::Flag, &RandomFlipping, "Applying Random Flipping\n"},
    {'w', Kind::Flag, &ConflictClauseWeights, "Applying Weights to Conflict Clauses\n"},
    {'a', Kind::Flag, &PrintAssignments, nullptr},
    {'v', Kind::Flag, &UsePiFile, nullptr},
    {'z', Kind::Flag, &VsidsZeroInit, nullptr},
    {'C', Kind::Flag, &NoRestartOnGoal, nullptr},
    {'N', Kind::Flag, &GoalBoundCheck, nullptr},
    {'V', Kind::None, nullptr, nullptr},
    {'A', Kind::None, nullptr, nullptr},
    {'f', Kind::File, nullptr, nullptr},
    {'h', Kind::Help, nullptr, nullptr},
};

const char kUsage[] =
    "flags: \n"
    "    --------- Decision options -------- \n"
    "    -b# (0:Fix-first, 1:Fix-last, 2:Random, \n"
    "         3:MinPointers, 4:MaxPointers, 5: index) [def 0]\n"
    "    -D# Decision heuristic (0:Fixed, 1:VSIDS) [def 0]\n"
    "    -z  Initialize VSIDS decisions to 0 first [def off]\n"
    "    -s  Flip Decision signs randomly [def off]\n"
    "\n"
    "    --------- PB options -------- \n"
    "    -I  Optimization PB (default 0) [def off]\n"
    "\n"
    "    --------- Diagnose options -------- \n"
    "    -G# Throw away Confl Cl after x sizes [def off]\n"
    "    -B# Random Backtracks after # backtracks [def off]\n"
    "\n"
    "    --------- Random Restarts options -------- \n"
    "    -S# Random Restart after n backtracks [def off]\n"
    "\n"
    "    --------- MISC options -------- \n"
    "    -t# Time limit [def 1000]\n"
    "    -c  CNF only, no PB/Optimization constraints [def off]\n"
    "    -E  Summarized Output [def off]\n"
    "    -e# Random Seed [def off]\n"
    "    -a  Print Assignments [def off]\n"
    "    -f  filename <required> specify file to read\n\n";

[[noreturn]] void Usage() {
  std::cout.flush();
  std::cerr << kUsage;
  std::cerr.flush();
  FatalExit(1);
}

// strtol in base 10, clamped to the 32-bit range.
int ToInt(const char* text) {
  errno = 0;
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

const OptionSpec* Find(char letter) {
  if (letter == '\0') return nullptr;
  for (const OptionSpec& spec : kOptions)
    if (spec.letter == letter) return &spec;
  return nullptr;
}

}  // namespace

const char* UsageText() { return kUsage; }

void ResetOptions() {
  TimeLimit = 1000;
  RandomBacktracks = 0;
  DecisionHeuristic = 0;
  BreakTies = 0;
  ConflClSizeLimit = -1;
  RandomRestart = 0.0;
  RandomSeed = 0;
  LocalLearningTries = 0;
  LocalLearningTimeLimit = 0;
  SummarizedOutput = false;
  BinarySearch = false;
  IncrementalPB = false;
  UsePB = true;
  RandomFlipping = false;
  ConflictClauseWeights = false;
  PrintAssignments = false;
  UsePiFile = false;
  VsidsZeroInit = false;
  NoRestartOnGoal = false;
  GoalBoundCheck = false;
}

namespace {
// Static defaults: the settings hold them before ParseOptions runs.
struct DefaultsAtStart {
  DefaultsAtStart() { ResetOptions(); }
} defaultsAtStart;
}  // namespace

int ParseOptions(int argc, char** argv) {
  int fileIndex = -1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    const OptionSpec* spec = Find(arg[1]);
    if (spec == nullptr || spec->kind == Kind::Help) Usage();
    const bool echo = !SummarizedOutput && spec->echo != nullptr;
    switch (spec->kind) {
      case Kind::Int:
      case Kind::Int8:
      case Kind::UInt8:
      case Kind::Double: {
        // The value is the next argument; it is not consumed, the walk
        // looks at it next like at any other argument.
        if (i + 1 >= argc) Usage();
        const char* text = argv[i + 1];
        if (spec->kind == Kind::Double) {
          double value = std::strtod(text, nullptr);
          *static_cast<double*>(spec->setting) = value;
          if (echo) std::cout << spec->echo << value << std::endl;
          break;
        }
        int value = ToInt(text);
        if (spec->kind == Kind::Int8) {
          int8_t low = static_cast<int8_t>(static_cast<uint8_t>(value & 0xff));
          *static_cast<int8_t*>(spec->setting) = low;
          value = low;
        } else if (spec->kind == Kind::UInt8) {
          uint8_t low = static_cast<uint8_t>(value & 0xff);
          *static_cast<uint8_t*>(spec->setting) = low;
          value = low;
        } else {
          *static_cast<int*>(spec->setting) = value;
        }
        if (echo) std::cout << spec->echo << value << std::endl;
        break;
      }
      case Kind::Flag:
        *static_cast<bool*>(spec->setting) = true;
        if (echo) std::cout << spec->echo << std::flush;
        break;
      case Kind::ClearFlag:
        *static_cast<bool*>(spec->setting) = false;
        if (echo) std::cout << spec->echo << std::flush;
        break;
      case Kind::File:
        if (i + 1 >= argc) Usage();
        fileIndex = i + 1;
        break;
      case Kind::None:
      case Kind::Help:
        break;
    }
  }
  if (fileIndex < 0) Usage();
  return fileIndex;
}
