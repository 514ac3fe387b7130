// Where the readers get their bytes.  The CNF reader, the PB reader and the
// ".pi" reader all open their files through OpenInput and read them through
// LineReader, so every reader takes what OpenInput takes: plain text, or text
// compressed with gzip, bzip2, xz or zstd.  The compression is told by the
// first bytes of the file, never by its name.
//
// This header and its sources form a library of their own (draxen_input),
// apart from the solver: decoding bytes is not solving, so the checker and
// the front ends may link it too.  It includes nothing of the solver.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Copies up to size bytes of the input, the next ones, into buffer and
  // returns how many; fewer than size is no sign of the end, 0 is.  A plain
  // file whose read fails ends as its end would: a directory opened as a
  // file reads as an empty input.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Empty while the input reads well.  When compressed data cannot be
  // decoded (truncated, corrupt, a read error), Read gives the good bytes
  // first, then returns 0 and this names the problem, e.g. "the gzip data is
  // truncated": a 0 from Read is the end of the input only while this is
  // empty.
  const std::string& Failure() const { return failure_; }
  // How many bytes remain, when the source knows it (text in memory);
  // kUnknownSize otherwise.  Readers size their buffers by it.
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);
  virtual std::size_t Remaining() const { return kUnknownSize; }

 protected:
  std::string failure_;
};

// A file opened by OpenInput, or why it could not be opened.
struct OpenedInput {
  std::unique_ptr<InputSource> source;  // null when the file could not be opened
  int error = 0;                        // errno of the failed open, 0 when opened
  explicit operator bool() const { return source != nullptr; }
};

// Opens the file at path for reading, decoding it when its first bytes are
// those of gzip (1f 8b), bzip2 ("BZh" and a block size digit), xz (fd "7zXZ"
// 00) or zstd (28 b5 2f fd) data; any other file is read as it is.  Several
// gzip members, bzip2 or xz streams, or zstd frames one after the other read
// as one input.  The caller names an open failure in its own words: each
// reader has its message.
OpenedInput OpenInput(const std::string& path);

// Standard input, decoded as OpenInput decodes a file.  It is not closed
// with the source.
std::unique_ptr<InputSource> OpenStandardInput();

// The bytes of text, copied, as an input (in-process tests, fuzzing,
// microbenchmarks).  Never decoded.
std::unique_ptr<InputSource> TextInput(std::string text);

// The bytes of text as an input decoded as OpenInput decodes a file: the
// compressed forms are told by their first bytes, anything else reads as
// TextInput reads it (fuzzing the readers without a file).
std::unique_ptr<InputSource> MemoryInput(std::string text);

// The whole decoded text of the file at path ("-": standard input), for tools
// that want it in one piece.  A plain file is read into a buffer of its own
// size; decoded text grows its buffer by doubling.  False with error set to one line naming the
// file and the problem ("x.cnf.gz: the gzip data is truncated") when the file
// cannot be opened or decoded.
bool ReadWholeInput(const std::string& path, std::string& text, std::string& error);
