#include "ground/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/OptionNames.h"

// The settings.  Their defaults are written once, in the table below, and set
// before main runs (and again by ResetOptions).
bool FastCore;
bool FastLuby;
bool FastTarget;
bool FastCp;
bool FastSimplify;
int FastReduceInterval;
FastOptMode FastOpt;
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
std::string TextProof;
std::string BinaryProof;
int ReduceLearned;
bool PointerBlockers;
int LubyRestarts;
bool SavePhases;

namespace {

// A setting and the value it holds until an option changes it.
template <class T>
struct Slot {
  T* target;
  T initial;
};
// A text setting's default is a literal, so that the tables are constants.
template <>
struct Slot<std::string> {
  std::string* target;
  const char* initial;
};
using Setting =
    std::variant<std::monostate, Slot<int>, Slot<int8_t>, Slot<uint8_t>, Slot<double>, Slot<bool>, Slot<std::string>>;

// Value: the next argument is a number, stored in the setting's type (int8_t
// and uint8_t keep the low 8 bits of the 32-bit number).  Flag: turns the
// setting away from its default (-c clears UsePB).  None: accepted and
// ignored.  File: the next argument is the input file.  Output: the next
// argument names a file the run writes (never echoed, not in the usage
// text).  Help: the usage text.
enum class Kind { Value, Flag, None, File, Output, Help };

// One row per option letter: its setting with its default, and what it echoes.
struct OptionSpec {
  char letter;
  Kind kind;
  Setting setting;
  const char* echo;  // value options: label; flags: whole message; nullptr: silent
};

constexpr OptionSpec kOptions[] = {
    {'t', Kind::Value, Slot<int>{&TimeLimit, 1000}, "Option - Time Limit = "},
    {'B', Kind::Value, Slot<int>{&RandomBacktracks, 0}, "Option - Random Backtracks = "},
    {'D', Kind::Value, Slot<int8_t>{&DecisionHeuristic, 0}, "Decision heuristic "},
    {'b', Kind::Value, Slot<uint8_t>{&BreakTies, 0}, "Option - BreakTies using Heur = "},
    {'G', Kind::Value, Slot<int>{&ConflClSizeLimit, -1}, "ConflCl size limit = "},
    {'S', Kind::Value, Slot<double>{&RandomRestart, 0.0}, "Random Restart after # backtracks = "},
    {'e', Kind::Value, Slot<int>{&RandomSeed, 0}, "RandomSeed = "},
    {'l', Kind::Value, Slot<int>{&LocalLearningTries, 0}, "Option - LocalLearningTries = "},
    {'L', Kind::Value, Slot<int>{&LocalLearningTimeLimit, 0}, "Option - LocalLearningTimeLimit = "},
    {'E', Kind::Flag, Slot<bool>{&SummarizedOutput, false}, nullptr},
    {'H', Kind::Flag, Slot<bool>{&BinarySearch, false}, "BinarySearch Enabled\n"},
    {'I', Kind::Flag, Slot<bool>{&IncrementalPB, false}, "Incremental PB enabled\n"},
    {'c', Kind::Flag, Slot<bool>{&UsePB, true}, "Option - CNF Only (no PB/Optimization)\n"},
    {'s', Kind::Flag, Slot<bool>{&RandomFlipping, false}, "Applying Random Flipping\n"},
    {'w', Kind::Flag, Slot<bool>{&ConflictClauseWeights, false}, "Applying Weights to Conflict Clauses\n"},
    {'a', Kind::Flag, Slot<bool>{&PrintAssignments, false}, nullptr},
    {'v', Kind::Flag, Slot<bool>{&UsePiFile, false}, nullptr},
    {'z', Kind::Flag, Slot<bool>{&VsidsZeroInit, false}, nullptr},
    {'C', Kind::Flag, Slot<bool>{&NoRestartOnGoal, false}, nullptr},
    {'N', Kind::Flag, Slot<bool>{&GoalBoundCheck, false}, nullptr},
    {'R', Kind::Value, Slot<int>{&ReduceLearned, 0}, nullptr},
    {'K', Kind::Flag, Slot<bool>{&PointerBlockers, false}, nullptr},
    {'u', Kind::Value, Slot<int>{&LubyRestarts, 0}, nullptr},
    {'p', Kind::Flag, Slot<bool>{&SavePhases, false}, nullptr},
    {'V', Kind::None, {}, nullptr},
    {'A', Kind::None, {}, nullptr},
    {'P', Kind::Output, Slot<std::string>{&TextProof, ""}, nullptr},
    {'Q', Kind::Output, Slot<std::string>{&BinaryProof, ""}, nullptr},
    {'f', Kind::File, {}, nullptr},
    {'h', Kind::Help, {}, nullptr},
};

// Whether a letter of this kind reads the argument after it, and what that
// argument is, as the front ends are told by ground/OptionNames.h.
struct ReadsValue {
  bool reads;
  draxen_options::ValueKind value;
};

constexpr ReadsValue ValueOf(Kind kind) {
  if (kind == Kind::Value) return {true, draxen_options::ValueKind::Number};
  if (kind == Kind::File || kind == Kind::Output) return {true, draxen_options::ValueKind::Name};
  return {false, draxen_options::ValueKind::Number};
}

// The rows of ground/OptionNames.h by position, -1 when absent: unlike a
// pointer compared with null, a constant expression under the sanitizers too.
constexpr int LetterRow(char letter) {
  int row = 0;
  for (const draxen_options::ValuedLetter& named : draxen_options::kValuedLetters) {
    if (named.letter == letter) return row;
    ++row;
  }
  return -1;
}
constexpr int LongRow(std::string_view name) {
  int row = 0;
  for (const draxen_options::ValuedLong& named : draxen_options::kValuedLongs) {
    if (named.name == name) return row;
    ++row;
  }
  return -1;
}

// Each letter once, and ground/OptionNames.h names exactly the letters above
// that read a value, each with the same kind of value.
constexpr bool LettersAgreeWithTheirNames() {
  for (const OptionSpec& spec : kOptions) {
    int rows = 0;
    for (const OptionSpec& other : kOptions) rows += other.letter == spec.letter;
    if (rows != 1) return false;
    const int named = LetterRow(spec.letter);
    const ReadsValue value = ValueOf(spec.kind);
    if ((named >= 0) != value.reads || (named >= 0 && draxen_options::kValuedLetters[named].value != value.value))
      return false;
  }
  for (const draxen_options::ValuedLetter& named : draxen_options::kValuedLetters) {
    bool found = false;
    for (const OptionSpec& spec : kOptions) found = found || spec.letter == named.letter;
    if (!found) return false;
  }
  return true;
}
static_assert(LettersAgreeWithTheirNames(),
              "kOptions and ground/OptionNames.h disagree on the letters that read a value");

// ---- The long options --------------------------------------------------------
// Not echoed and not in the usage text.  Flag: turns its setting on.  Integer:
// the next argument, wholly a decimal number from min to max.  Choice: the
// next argument, one of the names of the setting's values.  A value that is
// missing or not so is a usage error naming the option.

enum class LongKind { Flag, Integer, Choice };

using LongSetting = std::variant<Slot<bool>, Slot<int>, Slot<FastOptMode>>;

struct NamedMode {
  std::string_view name;
  FastOptMode mode;
};

constexpr NamedMode kFastOptModes[] = {
    {"linear", FastOptMode::Linear},
    {"cores", FastOptMode::Cores},
    {"cores-linear", FastOptMode::CoresLinear},
};

// One row per long option: its setting with its default, what it accepts,
// and the switch it turns on besides (every --fast* option selects the fast
// core).
struct LongSpec {
  std::string_view name;  // with its "--"
  LongKind kind;
  LongSetting setting;
  long min, max;                          // Integer
  const NamedMode* choices = nullptr;     // Choice: from choices
  const NamedMode* choicesEnd = nullptr;  //   to choicesEnd
  bool* selects = nullptr;                // also turned on, or nullptr
};

constexpr LongSpec Flag(std::string_view name, bool* target, bool* selects) {
  return {name, LongKind::Flag, Slot<bool>{target, false}, 0, 0, nullptr, nullptr, selects};
}
constexpr LongSpec Integer(std::string_view name, int* target, int initial, long min, long max, bool* selects) {
  return {name, LongKind::Integer, Slot<int>{target, initial}, min, max, nullptr, nullptr, selects};
}
template <std::size_t N>
constexpr LongSpec Choice(std::string_view name, FastOptMode* target, FastOptMode initial,
                          const NamedMode (&choices)[N], bool* selects) {
  return {name, LongKind::Choice, Slot<FastOptMode>{target, initial}, 0, 0, choices, choices + N, selects};
}

constexpr LongSpec kLongOptions[] = {
    Flag("--fast", &FastCore, &FastCore),
    Flag("--fast-luby", &FastLuby, &FastCore),
    Flag("--fast-target", &FastTarget, &FastCore),
    Flag("--fast-cp", &FastCp, &FastCore),
    Flag("--fast-simplify", &FastSimplify, &FastCore),
    Integer("--fast-reduce", &FastReduceInterval, 2000, 1, INT_MAX, &FastCore),
    Choice("--fast-opt", &FastOpt, FastOptMode::Linear, kFastOptModes, &FastCore),
    // For front ends (ground/Control.h): -1 is none.
    Integer("--report-fd", &ReportFd, -1, 0, INT_MAX, nullptr),
};

// Each name once; ground/OptionNames.h names exactly the long options above
// that read a value, each with the same kind of value; and what an option
// selects besides is the setting of a flag, whose row gives its default.
constexpr bool LongOptionsAgreeWithTheirNames() {
  for (const LongSpec& spec : kLongOptions) {
    int rows = 0;
    for (const LongSpec& other : kLongOptions) rows += other.name == spec.name;
    if (rows != 1 || spec.name.substr(0, 2) != "--") return false;
    const int named = LongRow(spec.name);
    switch (spec.kind) {
      case LongKind::Flag:
        if (named >= 0) return false;
        break;
      case LongKind::Integer:
        if (named < 0 || draxen_options::kValuedLongs[named].value != draxen_options::ValueKind::Number ||
            spec.min > spec.max)
          return false;
        break;
      case LongKind::Choice:
        if (named < 0 || draxen_options::kValuedLongs[named].value != draxen_options::ValueKind::Choice ||
            spec.choices == spec.choicesEnd)
          return false;
        break;
    }
    if (spec.selects != nullptr) {
      bool flag = false;
      for (const LongSpec& other : kLongOptions)
        flag = flag || (other.kind == LongKind::Flag && std::get<Slot<bool>>(other.setting).target == spec.selects);
      if (!flag) return false;
    }
  }
  for (const draxen_options::ValuedLong& named : draxen_options::kValuedLongs) {
    bool found = false;
    for (const LongSpec& spec : kLongOptions) found = found || spec.name == named.name;
    if (!found) return false;
  }
  return true;
}
static_assert(LongOptionsAgreeWithTheirNames(),
              "kLongOptions and ground/OptionNames.h disagree on the long options that read a value");

bool IsReal(const OptionSpec& spec) { return std::holds_alternative<Slot<double>>(spec.setting); }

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
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Only the letter after the dash counts: "-t60" is -t, its value is the next
// argument, and "-ca" is -c alone.
void WarnLongOption(const char* arg, const OptionSpec& spec) {
  const std::string rest = arg + 2;
  const std::string option = std::string("-") + spec.letter;
  std::string suggestion;
  if (spec.kind == Kind::Flag || spec.kind == Kind::None) {
    // "-ca" was most likely meant as -c -a: suggest that when every letter is an option.
    suggestion = option;
    bool letters = true;
    for (char c : rest) letters = letters && Find(c) != nullptr;
    if (letters)
      for (char c : rest) suggestion += std::string(" -") + c;
  } else {
    const std::string value = rest[0] == '=' ? rest.substr(1) : rest;
    suggestion =
        option + " " + (value.empty() ? (spec.kind == Kind::File || spec.kind == Kind::Output ? "NAME" : "N") : value);
  }
  Warn(arg, "only the letter after the dash counts, \"" + rest + "\" is ignored; write " + suggestion);
}

// The value text of a value option: no number at its start, or characters
// after the number that the conversion leaves unread (trailing blanks aside).
void WarnValue(const char* text, const char* end, const OptionSpec& spec, const std::string& read) {
  const std::string option = std::string("-") + spec.letter;
  const char* wanted = IsReal(spec) ? "a number" : "a whole number";
  if (end == text) {
    if (text[0] == '-')
      Warn(text, "taken as an option, not as the value of " + option + ", which reads " + read + "; write " + option +
                     " N " + text);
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
  if (!IsReal(spec)) number = read;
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

const LongSpec* FindLong(std::string_view arg) {
  for (const LongSpec& spec : kLongOptions)
    if (spec.name == arg) return &spec;
  return nullptr;
}

// The long option at argv[i] and its value, if it reads one (i is left on
// the value).  Any other "--" argument, and a value that is missing or not
// accepted, is a usage error naming the option.
void ParseLongOption(int argc, char** argv, int& i) {
  const std::string arg = argv[i];
  const LongSpec* spec = FindLong(arg);
  if (spec == nullptr) UsageExit(arg);
  switch (spec->kind) {
    case LongKind::Flag:
      *std::get<Slot<bool>>(spec->setting).target = true;
      break;
    case LongKind::Integer: {
      if (i + 1 >= argc) UsageExit(arg);
      const char* text = argv[i + 1];
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(text, &end, 10);
      if (end == text || *end != '\0' || errno == ERANGE || n < spec->min || n > spec->max) UsageExit(arg);
      *std::get<Slot<int>>(spec->setting).target = static_cast<int>(n);
      ++i;
      break;
    }
    case LongKind::Choice: {
      if (i + 1 >= argc) UsageExit(arg);
      const std::string_view word = argv[i + 1];
      const NamedMode* choice = spec->choices;
      while (choice != spec->choicesEnd && choice->name != word) ++choice;
      if (choice == spec->choicesEnd) UsageExit(arg);
      *std::get<Slot<FastOptMode>>(spec->setting).target = choice->mode;
      ++i;
      break;
    }
  }
  if (spec->selects != nullptr) *spec->selects = true;
}

// A setting back to its default.
struct ResetSlot {
  void operator()(std::monostate) const {}
  template <class T>
  void operator()(const Slot<T>& slot) const {
    *slot.target = slot.initial;
  }
};

}  // namespace

const char* UsageText() { return kUsage; }

void ResetOptions() {
  ResetControl();
  for (const LongSpec& spec : kLongOptions) std::visit(ResetSlot{}, spec.setting);
  for (const OptionSpec& spec : kOptions) std::visit(ResetSlot{}, spec.setting);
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
    if (arg[1] == '-') {
      // The long options (kLongOptions): the fast core's switches, and
      // --report-fd N for front ends (ground/Control.h).
      ParseLongOption(argc, argv, i);
      continue;
    }
    const OptionSpec* spec = Find(arg[1]);
    if (spec == nullptr || spec->kind == Kind::Help) UsageExit(arg);
    if (arg[2] != '\0') WarnLongOption(arg, *spec);
    const bool echo = !SummarizedOutput && spec->echo != nullptr;
    switch (spec->kind) {
      case Kind::Value: {
        // The value is the next argument.  It is not consumed, the walk looks
        // at it next like at any other argument, except a negative number:
        // "-" and a digit is the value and is consumed (no option letter is
        // a digit), so a printed seed or -G -1 can be given back.
        if (i + 1 >= argc) UsageExit(arg);
        const char* text = argv[i + 1];
        const bool negativeNumber = text[0] == '-' && IsDigit(text[1]);
        if (const auto* real = std::get_if<Slot<double>>(&spec->setting)) {
          const double value = ToDouble(text, *spec);
          *real->target = value;
          if (echo) std::cout << spec->echo << value << std::endl;
        } else {
          int value = ToInt(text, *spec);
          if (const auto* low8 = std::get_if<Slot<int8_t>>(&spec->setting)) {
            *low8->target = static_cast<int8_t>(static_cast<uint8_t>(value & 0xff));
            value = *low8->target;
          } else if (const auto* ulow8 = std::get_if<Slot<uint8_t>>(&spec->setting)) {
            *ulow8->target = static_cast<uint8_t>(value & 0xff);
            value = *ulow8->target;
          } else {
            *std::get<Slot<int>>(spec->setting).target = value;
          }
          if (echo) std::cout << spec->echo << value << std::endl;
        }
        if (negativeNumber) ++i;
        break;
      }
      case Kind::Flag: {
        const Slot<bool>& flag = std::get<Slot<bool>>(spec->setting);
        *flag.target = !flag.initial;
        if (echo) std::cout << spec->echo << std::flush;
        break;
      }
      case Kind::File:
        if (i + 1 >= argc) UsageExit(arg);
        fileIndex = i + 1;
        break;
      case Kind::Output: {
        // Unlike the input file's name, this one cannot begin with '-': "-P -c"
        // would otherwise write a file named "-c" and also apply -c.
        if (i + 1 >= argc) UsageExit(arg);
        const char* name = argv[i + 1];
        if (name[0] == '\0' || name[0] == '-') OutputNameMissing(spec->letter, name);
        *std::get<Slot<std::string>>(spec->setting).target = name;
        ++i;
        break;
      }
      case Kind::None:
      case Kind::Help:
        break;
    }
  }
  if (fileIndex < 0) UsageExit();
  return fileIndex;
}
