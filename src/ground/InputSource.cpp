#include "ground/InputSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// A file read with large reads: the line reader asks for a megabyte at a
// time, which stdio hands straight to the system.  The file is closed with
// the source, also when a fatal error unwinds (fuzzing builds) past it.
class FileSource final : public InputSource {
 public:
  explicit FileSource(FILE* file) : file_(file) {}
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::size_t Read(char* buffer, std::size_t size) override { return std::fread(buffer, 1, size, file_); }

 private:
  FILE* file_;
};

class TextSource final : public InputSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size() - pos_);
    std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace

OpenedInput OpenInput(const std::string& path) {
  OpenedInput opened;
  errno = 0;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    opened.error = errno;
    return opened;
  }
  opened.source = std::make_unique<FileSource>(file);
  return opened;
}

std::unique_ptr<InputSource> TextInput(std::string text) { return std::make_unique<TextSource>(std::move(text)); }
