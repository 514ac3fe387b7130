// The engine's options as the front end passes them on: which of them read
// the argument after them as their value.  The names come from the engine's
// own list (ground/OptionNames.h, header-only), which the engine's tables of
// options are checked against when it is compiled, so that a value option
// added to the engine is known here too.
#pragma once

#include <string_view>

#include "ground/OptionNames.h"

namespace draxen_run {

// Whether draxen reads the argument after arg as arg's value (so that it is
// not a file name of its own): a value option's letter ("-e"; only the
// letter after the dash counts, as in draxen: "-e4" is -e too) or a long
// option that reads a value ("--fast-reduce").
constexpr bool EngineValueFollows(std::string_view arg) { return draxen_options::ValueFollows(arg); }

}  // namespace draxen_run
