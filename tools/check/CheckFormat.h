// The format of an input, told by its content: the one detector of
// draxen-check and draxen-run, so that the two never read one file in two
// ways.  It is fed the input's lines one by one (draxen-run while it streams
// the input in) and decides by the first line that is neither blank nor a
// comment:
//
//   "p cnf ..."                       DIMACS CNF
//   "p wcnf ..."                      WCNF, classic form
//   "h ..."                           WCNF, the MaxSAT Evaluations' form
//   a "*" line, "min:", "max:", a term "x<i>" or "~x<i>", ">=" or "<="
//                                     OPB
//   a line of numbers                 no header: WCNF of the MaxSAT
//                                     Evaluations' form when an "h" line
//                                     follows (the format of a "p" line when
//                                     one follows), else headerless
//
// A line whose first non-blank is 'c' is a comment of DIMACS and WCNF.  Any
// other first line, or none, leaves the format unknown.  The content alone
// cannot tell a headerless input: a CNF file that lost its "p" line looks the
// same as a WCNF file with soft clauses only.  Only then does the name play a
// part (FormatByName): one ending in ".wcnf", before any compression suffix,
// is WCNF; any other is refused.  Also here: where the PB file of a CNF file
// (the pair) is.
#pragma once

#include <sys/stat.h>
#include <string>
#include <string_view>

namespace draxen_check {

enum class InputFormat {
  kUnknown,     // nothing recognised (an empty input, binary data, another format)
  kCnf,         // DIMACS CNF
  kOpb,         // linear OPB
  kWcnf,        // WCNF, either form
  kHeaderless,  // lines of numbers without a "p" line and without an "h" line
};

class FormatDetector {
 public:
  // The next line of the input, without its line end.
  void Line(std::string_view line) {
    ++number_;
    if (decided_) return;
    std::size_t i = 0;
    while (i < line.size() && IsSpace(line[i])) ++i;
    if (i == line.size()) return;
    const std::string_view rest = line.substr(i);
    const std::string_view first = rest.substr(0, FirstTokenEnd(rest));
    // After a line of numbers only an "h" line or a "p" line (misplaced: its
    // reader says so) still tells.
    if (clauses_ && first != "h" && first != "p") return;
    if (first[0] == '*') return Decide(InputFormat::kOpb);
    if (first[0] == 'c') return;
    if (first == "p") {
      std::string_view after = rest.substr(1);
      while (!after.empty() && IsSpace(after[0])) after.remove_prefix(1);
      const std::string_view word = after.substr(0, FirstTokenEnd(after));
      return Decide(word == "cnf" ? InputFormat::kCnf : word == "wcnf" ? InputFormat::kWcnf : InputFormat::kUnknown);
    }
    if (first.substr(0, 4) == "min:" || first.substr(0, 4) == "max:") return Decide(InputFormat::kOpb);
    if (first == "h") return Decide(InputFormat::kWcnf);
    // An OPB statement that begins with a term.
    for (std::size_t k = 0; k < rest.size(); ++k) {
      const bool tokenStart = k == 0 || IsSpace(rest[k - 1]);
      if ((tokenStart && (rest[k] == 'x' || rest[k] == '~')) ||
          ((rest[k] == '>' || rest[k] == '<') && k + 1 < rest.size() && rest[k + 1] == '='))
        return Decide(InputFormat::kOpb);
    }
    if (!IsInteger(first)) return Decide(InputFormat::kUnknown);
    clauses_ = true;
    line_ = number_;
  }

  // Whether more lines can still change the verdict.
  bool Decided() const { return decided_; }
  // What the input's lines so far say (the input has ended).
  InputFormat Format() const {
    return decided_ ? format_ : clauses_ ? InputFormat::kHeaderless : InputFormat::kUnknown;
  }
  // The line that decided: for a headerless input, its first line of numbers.
  long DecidingLine() const { return line_; }
  // Whether the input reads as OPB so far: its comments are '*' lines, not 'c' ones.
  bool Opb() const { return decided_ && format_ == InputFormat::kOpb; }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
  static std::size_t FirstTokenEnd(std::string_view s) {
    std::size_t k = 0;
    while (k < s.size() && !IsSpace(s[k])) ++k;
    return k;
  }
  static bool IsInteger(std::string_view t) {
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    if (t.empty()) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return true;
  }
  void Decide(InputFormat format) {
    decided_ = true;
    format_ = format;
    line_ = number_;
  }

  long number_ = 0;
  bool decided_ = false;
  bool clauses_ = false;  // a line of numbers came before any header
  InputFormat format_ = InputFormat::kUnknown;
  long line_ = 0;
};

// The format of a whole text.
inline FormatDetector DetectText(std::string_view text) {
  FormatDetector detector;
  std::size_t at = 0;
  while (at < text.size() && !detector.Decided()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    detector.Line(text.substr(at, end - at));
    at = end + 1;
  }
  return detector;
}

// The compression suffixes that a name may end with after its format's own
// (the compression itself is told by the content).
inline constexpr std::string_view kCompressionSuffixes[] = {".gz", ".bz2", ".xz", ".zst", ".zstd"};

// path without one compression suffix at its end (as it is without one).
inline std::string_view WithoutCompressionSuffix(std::string_view path) {
  for (const std::string_view suffix : kCompressionSuffixes)
    if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix)
      return path.substr(0, path.size() - suffix.size());
  return path;
}

// The name says WCNF: it ends in ".wcnf", before any compression suffix
// ("x.wcnf", "x.wcnf.gz"); standard input ("-") has no name to tell.
inline bool NamedWcnf(std::string_view path) {
  const std::string_view plain = WithoutCompressionSuffix(path);
  constexpr std::string_view kWcnf = ".wcnf";
  return plain.size() > kWcnf.size() && plain.substr(plain.size() - kWcnf.size()) == kWcnf;
}

// The format of the input at path whose lines told detector what they could:
// a headerless input is WCNF when its name says so (NamedWcnf), and stays
// headerless (refused) otherwise.
inline InputFormat FormatByName(const FormatDetector& detector, std::string_view path) {
  const InputFormat format = detector.Format();
  return format == InputFormat::kHeaderless && NamedWcnf(path) ? InputFormat::kWcnf : format;
}

// The "c" line (without "c ") of an input read as WCNF by its name.
inline std::string HeaderlessAsWcnfNote() {
  return "no \"p\" line and no \"h\" hard clause, and the name ends in .wcnf: read as WCNF of soft clauses only";
}

// The refusal of a headerless input, after "<file>:<line>: ".
inline std::string HeaderlessProblem() {
  return "clauses without a \"p\" line and no \"h\" hard clause: a CNF file without its \"p cnf\" line or WCNF "
         "with soft clauses only? Give the format with --format";
}

// A file that can be read as one (not a directory).
inline bool IsFileToRead(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The PB file of the CNF file at path: path + ".pb" when it exists; else,
// when path ends in a compression suffix (".gz", ".bz2", ".xz", ".zst",
// ".zstd"), the name without it + ".pb" ("x.cnf.gz": "x.cnf.pb", a companion
// left uncompressed).  Empty when there is none; standard input ("-") has
// none.
inline std::string PbCompanion(const std::string& path) {
  if (path == "-") return "";
  if (IsFileToRead(path + ".pb")) return path + ".pb";
  const std::string_view stem = WithoutCompressionSuffix(path);
  if (stem.size() == path.size()) return "";
  const std::string plain = std::string(stem) + ".pb";
  return IsFileToRead(plain) ? plain : "";
}

}  // namespace draxen_check
