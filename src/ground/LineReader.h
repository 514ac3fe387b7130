// Reads an input line by line, lines of any length, through a large buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ground/InputSource.h"

class LineReader {
 public:
  // name: the input's name in the message when its data cannot be decoded.
  LineReader(InputSource& in, std::string name);
  // The next line without its newline; false at end of input.  The view stays
  // valid until the next call.  Input whose decoding fails (InputSource::
  // Failure) never ends like this: the run ends with one line naming the
  // input and the problem (ground/Fatal.h, InputUndecodable).
  bool Next(std::string_view& line);
  // Tells, from a line's first non-blank character and the number of blanks
  // before it, whether the line is of no interest to the reader (a comment).
  using SkipRule = bool (*)(char first, std::size_t blanksBefore);
  // The next line that skip keeps, from its first non-blank character on.
  // The lines skipped, and the lines that hold only blanks, are passed over
  // as they stream, never held: a comment line of any length costs no memory.
  // Their numbers count all the same.
  bool Next(std::string_view& line, SkipRule skip);
  long LineNumber() const { return lineNumber_; }

 private:
  bool Fill();
  // The rest of the current line, from pos_ on.
  bool Rest(std::string_view& line);

  InputSource& in_;
  std::string name_;
  // A megabyte, or the size of an input held in memory when that is less
  // (fuzzing and tests read many tiny inputs).
  static constexpr std::size_t kBufferSize = 1 << 20;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // uninitialised: only what Read fills is read
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string carry_;
  bool eof_ = false;
  long lineNumber_ = 0;
};

// Blanks between tokens: space, tab, carriage return, vertical tab, form feed.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// Takes the next blank-separated token of text starting at pos; empty at the end.
std::string_view NextToken(std::string_view text, std::size_t& pos);

// Parses a whole token as a decimal integer with an optional sign.  False when
// the token is not an integer or lies outside [lo, hi].
bool ParseInteger(std::string_view token, long long lo, long long hi, long long& value);

// Parses a whole token as a decimal integer with an optional sign, exactly
// over the whole 64-bit range.
enum class WideParse { Ok, NotInteger, OutOfRange };
WideParse ParseWideInteger(std::string_view token, long long& value);
