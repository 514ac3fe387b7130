// The sources behind OpenInput (ground/InputSource.h): the file's raw bytes,
// the compressions told by their first bytes, and one decoding source for
// each compression.  Part of the input library: nothing of the solver here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "ground/InputSource.h"

// The raw bytes of an open file, read with large reads: a reader asks for a
// megabyte at a time, which stdio hands straight to the system.  An owned
// file is closed with this object, also when a fatal error unwinds
// (fuzzing builds) past it; standard input is not owned.  Bytes held in
// memory stand in for a file too (fuzzing: compressed inputs without a file).
class RawFile {
 public:
  RawFile(FILE* file, bool owned) : file_(file), owned_(owned) {}
  explicit RawFile(std::string bytes) : file_(nullptr), owned_(false), bytes_(std::move(bytes)) {}
  ~RawFile() {
    if (owned_) std::fclose(file_);
  }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  // Up to size bytes; 0 at the end of the file or when reading fails.
  std::size_t Read(void* buffer, std::size_t size);
  // The errno of the read that failed, 0 while none did.
  int Error() const { return error_; }
  // Bytes left to read, known for bytes in memory and for a regular file (by
  // its size when asked); 0 when it cannot be told.
  std::size_t Remaining() const;

 private:
  FILE* file_;  // null: the bytes are bytes_
  bool owned_;
  int error_ = 0;
  std::string bytes_;
  std::size_t bytesRead_ = 0;
};

enum class Compression { None, Gzip, Bzip2, Xz, Zstd };

// The most first bytes that DetectCompression looks at.
constexpr std::size_t kMagicSize = 6;

// The compression whose magic number begins head (size bytes, fewer at the
// end of a short file); None for anything else.
Compression DetectCompression(const unsigned char* head, std::size_t size);

// A source that decodes file as compressed with the given compression (not
// None); head holds the size bytes already read from the file, which come
// first.
std::unique_ptr<InputSource> MakeDecoder(Compression compression, std::unique_ptr<RawFile> file,
                                         const unsigned char* head, std::size_t size);
