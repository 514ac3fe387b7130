#include "driver/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/Fatal.h"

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

const OptionSpec* Find(char letter) {
  if (letter == '\0') return nullptr;
  for (const OptionSpec& spec : kOptions)
    if (spec.letter == letter) return &spec;
  return nullptr;
}

// Warnings for arguments that the walk reads otherwise than they look: the
// run goes on as before, standard output is unchanged, and standard error
// says what was ignored and how to write it.
void Warn(const char* arg, const std::string& what) {
  std::cout.flush();
  std::cerr << "draxen: warning: " << arg << ": " << what << "\n";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Only the letter after the dash counts: "-t60" is -t, its value is the next
// argument, and "-ca" is -c alone.
void WarnLongOption(const char* arg, const OptionSpec& spec) {
  const std::string rest = arg + 2;
  const std::string option = std::string("-") + spec.letter;
  std::string suggestion;
  if (spec.kind == Kind::Flag || spec.kind == Kind::ClearFlag || spec.kind == Kind::None) {
    // "-ca" was most likely meant as -c -a: suggest that when every letter is an option.
    suggestion = option;
    bool letters = true;
    for (char c : rest) letters = letters && IsAsciiLetter(c) && Find(c) != nullptr;
    if (letters)
      for (char c : rest) suggestion += std::string(" -") + c;
  } else {
    const std::string value = rest[0] == '=' ? rest.substr(1) : rest;
    suggestion = option + " " + (value.empty() ? (spec.kind == Kind::File ? "NAME" : "N") : value);
  }
  Warn(arg, "only the letter after the dash counts, \"" + rest + "\" is ignored; write " + suggestion);
}

// The value text of a value option: no number at its start, or characters
// after the number that the conversion leaves unread (trailing blanks aside).
void WarnValue(const char* text, const char* end, const OptionSpec& spec, const std::string& read) {
  const std::string option = std::string("-") + spec.letter;
  const char* wanted = spec.kind == Kind::Double ? "a number" : "a whole number";
  if (end == text) {
    if (text[0] == '-')
      Warn(text, "taken as an option, not as the value of " + option + ", which reads " + read + "; write " +
                     option + " N " + text);
    else
      Warn(text, "not a number, " + option + " reads " + read + "; write " + option + " N with N " + wanted);
    return;
  }
  std::string ignored(end);
  while (!ignored.empty() && IsSpace(ignored.back())) ignored.pop_back();
  if (ignored.empty()) return;
  // The suggestion repeats what was read: the integer as stored, the real
  // number as written (its echo rounds to six digits).
  std::string number(text, end);
  while (IsSpace(number.front())) number.erase(0, 1);
  if (spec.kind != Kind::Double) number = read;
  Warn(text, "\"" + ignored + "\" is ignored, " + option + " reads " + read + "; write " + option + " " + number);
}

// strtol in base 10, clamped to the 32-bit range.
int ToInt(const char* text, const OptionSpec& spec) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  int clamped = static_cast<int>(value);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
    clamped = value > 0 ? INT_MAX : INT_MIN;
    Warn(text, std::string("beyond the 32-bit range, -") + spec.letter + " reads " + std::to_string(clamped) +
                   "; write -" + spec.letter + " N with N from -2147483648 to 2147483647");
  }
  WarnValue(text, end, spec, std::to_string(clamped));
  return clamped;
}

double ToDouble(const char* text, const OptionSpec& spec) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  std::ostringstream read;
  read << value;
  WarnValue(text, end, spec, read.str());
  return value;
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
    if (arg[2] != '\0') WarnLongOption(arg, *spec);
    const bool echo = !SummarizedOutput && spec->echo != nullptr;
    switch (spec->kind) {
      case Kind::Int:
      case Kind::Int8:
      case Kind::UInt8:
      case Kind::Double: {
        // The value is the next argument.  It is not consumed, the walk looks
        // at it next like at any other argument, except a negative number:
        // "-" and a digit is the value and is consumed (no option letter is
        // a digit), so a printed seed or -G -1 can be given back.
        if (i + 1 >= argc) Usage();
        const char* text = argv[i + 1];
        const bool negativeNumber = text[0] == '-' && IsDigit(text[1]);
        if (spec->kind == Kind::Double) {
          double value = ToDouble(text, *spec);
          *static_cast<double*>(spec->setting) = value;
          if (echo) std::cout << spec->echo << value << std::endl;
        } else {
          int value = ToInt(text, *spec);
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
        }
        if (negativeNumber) ++i;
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
