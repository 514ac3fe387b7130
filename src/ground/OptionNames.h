// The names of the engine's options that read the argument after them, for
// the programs that pass arguments on to the engine without linking it (the
// front ends of app/): they must know which argument is an option's value and
// not a file name of its own.  Header-only data and the standard library,
// nothing of the solver; the engine's tables of options (ground/Options.cpp)
// are checked against these lists when they are compiled, so the two cannot
// drift apart.
#pragma once

#include <string_view>

namespace draxen_options {

// What the argument after an option is.
enum class ValueKind {
  Number,  // a number (the one-letter options: read as Options.h says)
  Name,    // a file name (the proof written, the input)
  Choice,  // one of a few words
};

// A one-letter option whose value is the next argument.
struct ValuedLetter {
  char letter;
  ValueKind value;
};

inline constexpr ValuedLetter kValuedLetters[] = {
    {'t', ValueKind::Number}, {'B', ValueKind::Number}, {'D', ValueKind::Number}, {'b', ValueKind::Number},
    {'G', ValueKind::Number}, {'S', ValueKind::Number}, {'e', ValueKind::Number}, {'l', ValueKind::Number},
    {'L', ValueKind::Number}, {'R', ValueKind::Number}, {'u', ValueKind::Number}, {'P', ValueKind::Name},
    {'Q', ValueKind::Name},   {'f', ValueKind::Name},
};

// A long option ("--" and its name) whose value is the next argument.
struct ValuedLong {
  std::string_view name;
  ValueKind value;
};

inline constexpr ValuedLong kValuedLongs[] = {
    {"--fast-reduce", ValueKind::Number},
    {"--fast-opt", ValueKind::Choice},
    {"--report-fd", ValueKind::Number},
};

// The entry of a letter, or nullptr when the option (if there is one) reads
// no value.
constexpr const ValuedLetter* FindValuedLetter(char letter) {
  for (const ValuedLetter& entry : kValuedLetters)
    if (entry.letter == letter) return &entry;
  return nullptr;
}

// The entry of a long option's whole argument ("--fast-opt"), or nullptr.
constexpr const ValuedLong* FindValuedLong(std::string_view arg) {
  for (const ValuedLong& entry : kValuedLongs)
    if (entry.name == arg) return &entry;
  return nullptr;
}

// Whether the engine reads the argument after arg as arg's value.  Of a
// one-letter option only the letter after the dash counts, as in the engine
// ("-t60" is -t); a long option is its whole argument.
constexpr bool ValueFollows(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  if (arg[1] == '-') return FindValuedLong(arg) != nullptr;
  return FindValuedLetter(arg[1]) != nullptr;
}

}  // namespace draxen_options
