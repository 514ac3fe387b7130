#include "formats/Input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ground/InputSource.h"

namespace draxen_run {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Cuts the decoded bytes into lines and keeps them as Comments says.  The
// line being read is held only while it may be needed: a comment line stops
// growing at kCommentKept characters.
class LineKeeper {
 public:
  LineKeeper(Comments comments, InputText& input) : comments_(comments), input_(input) {}

  void Feed(const char* data, std::size_t size) {
    while (size > 0) {
      const void* found = std::memchr(data, '\n', size);
      const std::size_t length =
          found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
      Append(data, length);
      if (found == nullptr) return;
      EndLine(true);
      data += length + 1;
      size -= length + 1;
    }
  }

  void Finish() {
    if (started_) EndLine(false);
  }

 private:
  // Whether a line that begins so is a comment under the rule in force.
  enum class Kind { kOpen, kComment, kData };

  bool OpbRule() const {
    return comments_ == Comments::kOpb || (comments_ == Comments::kDetect && input_.detector.Opb());
  }

  void Classify() {
    if (comments_ == Comments::kKeep) {
      kind_ = Kind::kData;
      return;
    }
    std::size_t i = 0;
    while (i < line_.size() && IsBlank(line_[i])) ++i;
    if (i == line_.size()) return;  // blanks so far
    const bool dimacs = line_[0] == 'c' &&
                        (comments_ == Comments::kDimacs || (comments_ == Comments::kDetect && !input_.detector.Opb()));
    // An undecided input whose line begins with '*' is OPB from this line on.
    const bool opb = line_[i] == '*' && (OpbRule() || (comments_ == Comments::kDetect && !input_.detector.Decided()));
    kind_ = dimacs || opb ? Kind::kComment : Kind::kData;
  }

  void Append(const char* data, std::size_t size) {
    if (size == 0) return;
    started_ = true;
    if (kind_ == Kind::kComment) {
      if (line_.size() < kCommentKept) line_.append(data, std::min(size, kCommentKept - line_.size()));
      return;
    }
    if (kind_ == Kind::kOpen) {
      // Up to the first non-blank character decides the kind.
      std::size_t k = 0;
      while (k < size && kind_ == Kind::kOpen) {
        line_ += data[k++];
        if (!IsBlank(data[k - 1])) Classify();
      }
      Append(data + k, size - k);
      return;
    }
    line_.append(data, size);
  }

  void EndLine(bool newline) {
    input_.detector.Line(line_);
    std::string& text = input_.text;
    if (kind_ != Kind::kComment) {
      text += line_;
    } else {
      std::size_t i = 0;
      while (IsBlank(line_[i])) ++i;
      // An OPB header is kept (the reader takes the first one before any
      // statement); any other comment keeps the character that marks it.
      if (line_[i] == '*' && line_.find("#variable=") != std::string::npos)
        text += line_;
      else
        text += line_[i];
    }
    if (newline) text += '\n';
    line_.clear();
    kind_ = Kind::kOpen;
    started_ = false;
  }

  const Comments comments_;
  InputText& input_;
  std::string line_;
  Kind kind_ = Kind::kOpen;
  bool started_ = false;  // the line has a character
};

}  // namespace

bool ReadInput(const std::string& path, Comments comments, InputText& input, std::string& error) {
  input = InputText();
  error.clear();
  std::unique_ptr<InputSource> source;
  std::string name = path;
  if (path == "-") {
    source = OpenStandardInput();
    name = "standard input";
  } else {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      error = path + ": is a directory, not an input file";
      return false;
    }
    OpenedInput opened = OpenInput(path);
    if (!opened) {
      error = path + ": cannot open (" + std::strerror(opened.error != 0 ? opened.error : EIO) + ")";
      return false;
    }
    source = std::move(opened.source);
  }
  LineKeeper keeper(comments, input);
  std::vector<char> buffer(std::size_t{1} << 20);
  for (std::size_t n; (n = source->Read(buffer.data(), buffer.size())) > 0;) keeper.Feed(buffer.data(), n);
  if (!source->Failure().empty()) {
    error = name + ": " + source->Failure();
    return false;
  }
  keeper.Finish();
  return true;
}

}  // namespace draxen_run
