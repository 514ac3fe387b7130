// The input of a run, read once and streamed: decoded as it comes in (plain,
// gzip, bzip2, xz or zstd, told by its first bytes), its format told on the
// way by the detector that draxen-check shares (formats/Checker.h), and each of
// its comment lines cut to its first character as it passes, so that a file
// of comments costs nothing however long they are.  What is kept is what the
// readers and the engine need: every other line as it is and every line end,
// so that the line numbers of messages stay those of the file.
#pragma once

#include <string>

#include "formats/Checker.h"

namespace draxen_run {

// Which lines are comments to cut.
enum class Comments {
  kKeep,    // none: every line is kept whole (the pair's PB file)
  kDimacs,  // lines whose first character is 'c' (CNF, WCNF)
  kOpb,     // lines whose first non-blank is '*', but for a header "#variable="
  kDetect,  // as kDimacs until the detector has seen OPB, then as kOpb
};

// A comment line is read no further than this: a header "#variable=" must
// begin within it.
constexpr std::size_t kCommentKept = 4096;

struct InputText {
  std::string text;                       // the input, its comments cut
  draxen_check::FormatDetector detector;  // what its lines say of its format
};

// Reads path ("-": standard input). False with a one-line message naming the
// file when it is a directory, cannot be opened or cannot be decoded.
bool ReadInput(const std::string& path, Comments comments, InputText& input, std::string& error);

}  // namespace draxen_run
