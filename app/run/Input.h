// The whole text of an input file or of standard input ("-"), decompressed
// when it is compressed (recognised by its first bytes).
#pragma once

#include <string>

namespace draxen_run {

struct InputText {
  std::string text;
};

// Reads path ("-": standard input). False with a one-line message naming
// the file when it cannot be read or decoded.
bool ReadInput(const std::string& path, InputText& input, std::string& error);

}  // namespace draxen_run
