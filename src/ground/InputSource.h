// Where the readers get their bytes.  The CNF reader, the PB reader and the
// ".pi" reader all open their files through OpenInput and read them through
// LineReader, so a source that decodes what it reads (a compressed file, say)
// is added here, in OpenInput, and every reader gets it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Copies up to size bytes of the input, the next ones, into buffer and
  // returns how many; fewer than size is no sign of the end, 0 is.  A read
  // that fails ends the input as its end would: a directory opened as a file
  // reads as an empty input.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A file opened by OpenInput, or why it could not be opened.
struct OpenedInput {
  std::unique_ptr<InputSource> source;  // null when the file could not be opened
  int error = 0;                        // errno of the failed open, 0 when opened
  explicit operator bool() const { return source != nullptr; }
};

// Opens the file at path for reading.  The caller names the failure in its
// own words: each reader has its message.
OpenedInput OpenInput(const std::string& path);

// The bytes of text, copied, as an input (in-process tests, fuzzing,
// microbenchmarks).
std::unique_ptr<InputSource> TextInput(std::string text);
