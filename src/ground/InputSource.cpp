#include "ground/InputSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "ground/InputDecoders.h"

namespace {

// A file read as it is: the first bytes, read to tell the compression, come
// first, then every read goes straight to the file.
class PlainSource final : public InputSource {
 public:
  PlainSource(std::unique_ptr<RawFile> file, const unsigned char* head, std::size_t size)
      : file_(std::move(file)), headSize_(size) {
    std::memcpy(head_, head, size);
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = 0;
    if (headPos_ < headSize_) {
      n = std::min(size, headSize_ - headPos_);
      std::memcpy(buffer, head_ + headPos_, n);
      headPos_ += n;
      if (n == size) return n;
    }
    return n + file_->Read(buffer + n, size - n);
  }
  // A small regular file gets a reader's buffer of its own size, not the
  // large one (a file that may grow, or is empty, is of unknown size).
  std::size_t Remaining() const override {
    const std::size_t rest = file_->Remaining();
    return rest == 0 ? kUnknownSize : rest + (headSize_ - headPos_);
  }

 private:
  std::unique_ptr<RawFile> file_;
  unsigned char head_[kMagicSize];
  std::size_t headSize_;
  std::size_t headPos_ = 0;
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
  std::size_t Remaining() const override { return text_.size() - pos_; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// The first bytes tell plain from compressed.  A file that cannot be read
// (a directory) gives none and reads as an empty plain input.
std::unique_ptr<InputSource> Open(std::unique_ptr<RawFile> file) {
  unsigned char head[kMagicSize];
  const std::size_t size = file->Read(head, sizeof head);
  const Compression compression = DetectCompression(head, size);
  if (compression == Compression::None) return std::make_unique<PlainSource>(std::move(file), head, size);
  return MakeDecoder(compression, std::move(file), head, size);
}

}  // namespace

OpenedInput OpenInput(const std::string& path) {
  OpenedInput opened;
  errno = 0;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    opened.error = errno;
    return opened;
  }
  opened.source = Open(std::make_unique<RawFile>(file, true));
  return opened;
}

std::unique_ptr<InputSource> OpenStandardInput() { return Open(std::make_unique<RawFile>(stdin, false)); }

std::unique_ptr<InputSource> TextInput(std::string text) { return std::make_unique<TextSource>(std::move(text)); }

std::unique_ptr<InputSource> MemoryInput(std::string text) {
  const std::size_t head = std::min(text.size(), kMagicSize);
  if (DetectCompression(reinterpret_cast<const unsigned char*>(text.data()), head) == Compression::None)
    return TextInput(std::move(text));
  return Open(std::make_unique<RawFile>(std::move(text)));
}

bool ReadWholeInput(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  std::unique_ptr<InputSource> source;
  std::string name = path;
  if (path == "-") {
    source = OpenStandardInput();
    name = "standard input";
  } else {
    OpenedInput opened = OpenInput(path);
    if (!opened) {
      error = path + ": cannot open (" + std::strerror(opened.error != 0 ? opened.error : EIO) + ")";
      return false;
    }
    source = std::move(opened.source);
  }
  // One byte past a plain file's size lets the first read meet its end
  // without growing the buffer.
  std::size_t capacity = 4096;
  struct stat info;
  if (path != "-" && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  text.resize(capacity);
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(2 * text.size());
    const std::size_t n = source->Read(&text[used], text.size() - used);
    if (n == 0) break;
    used += n;
  }
  text.resize(used);
  if (!source->Failure().empty()) {
    error = name + ": " + source->Failure();
    return false;
  }
  return true;
}
