// Compressed input: the CNF file, its ".pb" companion and its ".pi" list are
// each read in gzip, bzip2, xz or zstd form, told by their first bytes; a
// compressed file that cannot be decoded ends the run with one line naming it.
//
// The fixtures are compressed by the command-line tools, not by the
// libraries the reader decodes with, so that the two sides stay independent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ground/InputSource.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

struct Tool {
  const char* format;  // as the messages name it
  const char* program;
};
const Tool kTools[] = {{"gzip", "gzip"}, {"bzip2", "bzip2"}, {"xz", "xz"}, {"zstd", "zstd"}};

// The program's path on PATH ("" when it is not there).
std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// text compressed by the tool, through a scratch file (no shell).
std::string Compress(const Tool& tool, const std::string& text) {
  const std::string program = Which(tool.program);
  if (program.empty()) ADD_FAILURE() << tool.program << " is not installed (tools/setup-deps.sh installs it)";
  const std::string dir = MakeTempDir();
  const std::string plain = dir + "/text";
  WriteFile(plain, text);
  const RunResult r = RunProgram(program, {"-c", plain}, 120);
  EXPECT_EQ(r.status, 0) << tool.program << ": " << r.err;
  std::remove(plain.c_str());
  rmdir(dir.c_str());
  return r.out;
}

// text in two members, streams or frames, split inside a line.
std::string CompressInTwo(const Tool& tool, const std::string& text) {
  const std::size_t half = text.size() / 2;
  EXPECT_NE(text[half - 1], '\n');
  return Compress(tool, text.substr(0, half)) + Compress(tool, text.substr(half));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A small problem whose answer and counters each of the three files changes:
// the run without the PB constraints, or without the ".pi" list, prints
// other figures (checked below), so a file misread shows.
const std::string kCnf = "c fixture\np cnf 6 5\n1 2 3 0\n-1 -2 0\n2 4 -5 0\n-3 6 0\n5 -6 4 0\n";
const std::string kPb =
    "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv-6 c1\nv-3 c1\nv2 c1\n"
    "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv4 c1\nv5 c1\n";
const std::string kPi = "# PI Num = 7\npi 6\npi 5\npi 3\n";

// Writes the fixture as cnf, cnf.pb, cnf.pi, each in the given bytes, runs
// draxen -v -a on it and returns the output, times masked and the CNF's
// name replaced by <cnf>.
RunResult RunFixture(const std::string& cnf, const std::string& cnfBytes, const std::string& pbBytes,
                     const std::string& piBytes) {
  WriteFile(cnf, cnfBytes);
  WriteFile(cnf + ".pb", pbBytes);
  WriteFile(cnf + ".pi", piBytes);
  RunResult r = RunDraxen({"-v", "-a", "-e", "1", "-f", cnf}, 60);
  r.out = Replace(MaskCpuTimes(r.out), cnf, "<cnf>");
  r.err = Replace(r.err, cnf, "<cnf>");
  std::remove((cnf + ".pb").c_str());
  std::remove((cnf + ".pi").c_str());
  std::remove(cnf.c_str());
  return r;
}

}  // namespace

// Every compression of each file, and of all three at once in two members or
// streams each, split inside a line: the run prints what the plain run
// prints, the file's name aside.  So do a plain file named ".gz" and gzip
// data followed by zero bytes, which gzip takes as padding.
TEST(CompressedInput, EachFileInEachFormReadsAsThePlainFile) {
  const std::string dir = MakeTempDir();
  const RunResult plain = RunFixture(dir + "/plain.cnf", kCnf, kPb, kPi);
  ASSERT_EQ(plain.status, 1) << plain.out << plain.err;
  ASSERT_NE(plain.out.find("Result is     : SAT"), std::string::npos) << plain.out;
  // Each file counts: without it the run prints something else.
  EXPECT_NE(RunFixture(dir + "/plain.cnf", kCnf, "", kPi).out, plain.out);
  EXPECT_NE(RunFixture(dir + "/plain.cnf", kCnf, kPb, "").out, plain.out);

  struct Case {
    std::string name;
    std::string file;  // the CNF file's name in dir
    std::string cnf, pb, pi;
  };
  std::vector<Case> cases;
  for (const Tool& tool : kTools) {
    const std::string t = tool.format;
    cases.push_back({t + " CNF", "in.cnf", Compress(tool, kCnf), kPb, kPi});
    cases.push_back({t + " .pb", "in.cnf", kCnf, Compress(tool, kPb), kPi});
    cases.push_back({t + " .pi", "in.cnf", kCnf, kPb, Compress(tool, kPi)});
    cases.push_back({t + " all three, two parts each", "in.cnf." + t, CompressInTwo(tool, kCnf),
                     CompressInTwo(tool, kPb), CompressInTwo(tool, kPi)});
  }
  cases.push_back({"plain files named .gz", "in.gz", kCnf, kPb, kPi});
  const std::string padded = Compress(kTools[0], kCnf) + std::string(13, '\0');
  cases.push_back({"gzip with zero padding", "in.cnf", padded, kPb, kPi});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunFixture(dir + "/" + c.file, c.cnf, c.pb, c.pi);
    EXPECT_EQ(r.status, plain.status);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, plain.err);
  }
  rmdir(dir.c_str());
}

// An empty stream reads as an empty file: the CNF file has no "p cnf" line,
// the ".pi" list lists nothing.
TEST(CompressedInput, AnEmptyStreamReadsAsAnEmptyFile) {
  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/in.cnf";
  const RunResult emptyCnf = RunFixture(cnf, "", kPb, kPi);
  const RunResult emptyPi = RunFixture(cnf, kCnf, kPb, "");
  EXPECT_NE(emptyCnf.out.find("Error: <cnf>:1: no \"p cnf\" line"), std::string::npos) << emptyCnf.out;
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.format);
    const std::string empty = Compress(tool, "");
    ASSERT_FALSE(empty.empty());
    const RunResult c = RunFixture(cnf, empty, kPb, kPi);
    EXPECT_EQ(c.status, emptyCnf.status);
    EXPECT_EQ(c.out, emptyCnf.out);
    const RunResult p = RunFixture(cnf, kCnf, kPb, empty);
    EXPECT_EQ(p.status, emptyPi.status);
    EXPECT_EQ(p.out, emptyPi.out);
  }
  rmdir(dir.c_str());
}

// Data that cannot be decoded is never read as a shorter or different file:
// the run ends with exactly one line naming the file and the problem, and
// status 1.  The large case cuts data that decodes to more than the readers
// take in one read, in the middle of a line, so the good text before the
// cut is read first and could pass for a whole file ending inside a clause.
TEST(CompressedInput, DataThatCannotBeDecodedEndsTheRunWithOneLine) {
  std::string large = "p cnf 900 80000\n";
  unsigned state = 12345;
  for (int k = 0; k < 80000; ++k) {
    for (int j = 0; j < 3; ++j) {
      state = state * 1103515245u + 12345u;
      const int var = 1 + static_cast<int>((state >> 8) % 900);
      large += (state & 0x10000 ? "-" : "") + std::to_string(var) + " ";
    }
    large += "0\n";
  }
  ASSERT_GT(large.size(), std::size_t{1} << 20);

  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/in.cnf";
  struct Case {
    std::string name;
    std::string cnf, pb, pi;
    std::string file;     // the file named in the message
    std::string problem;  // the message's end, or its start when it ends with "("
  };
  std::vector<Case> cases;
  for (const Tool& tool : kTools) {
    const std::string t = tool.format;
    const std::string whole = Compress(tool, kCnf);
    const std::string truncated = "the " + t + " data is truncated";
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x55;
    const std::string big = Compress(tool, large);
    cases.push_back({t + " truncated", whole.substr(0, whole.size() - 5), kPb, kPi, cnf, truncated});
    cases.push_back({t + " only the magic bytes", whole.substr(0, 6), kPb, kPi, cnf, truncated});
    cases.push_back({t + " a byte changed", flipped, kPb, kPi, cnf, "the " + t + " data is corrupt ("});
    cases.push_back({t + " large, cut in a line", big.substr(0, big.size() * 2 / 3), kPb, kPi, cnf, truncated});
    const std::string afterEnd = "unexpected bytes after the end of the " + t + " data";
    cases.push_back({t + " bytes after the end", whole + "p cnf 1 1\n1 0\n", kPb, kPi, cnf, afterEnd});
    // Fewer bytes than a header of the format: still no truncated member.
    cases.push_back({t + " a few bytes after the end", whole + "garbage", kPb, kPi, cnf, afterEnd});
  }
  const std::string pb = Compress(kTools[1], kPb);
  const std::string pi = Compress(kTools[2], kPi);
  cases.push_back(
      {"bzip2 .pb truncated", kCnf, pb.substr(0, pb.size() - 1), kPi, cnf + ".pb", "the bzip2 data is truncated"});
  cases.push_back(
      {"xz .pi truncated", kCnf, kPb, pi.substr(0, pi.size() - 1), cnf + ".pi", "the xz data is truncated"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(cnf, c.cnf);
    WriteFile(cnf + ".pb", c.pb);
    WriteFile(cnf + ".pi", c.pi);
    const RunResult r = RunDraxen({"-v", "-e", "1", "-f", cnf}, 60);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const std::size_t at = r.out.find("Error: ");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no error line:\n" << r.out;
      continue;
    }
    const std::string line = r.out.substr(at);
    const std::string expected = "Error: " + c.file + ": " + c.problem;
    if (c.problem.back() == '(') {
      EXPECT_EQ(line.substr(0, expected.size()), expected);
      EXPECT_EQ(line.substr(line.size() - 2), ")\n");
    } else {
      EXPECT_EQ(line, expected + "\n");
    }
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, the last";
    EXPECT_EQ(r.out.find("Result is"), std::string::npos);
  }
  std::remove((cnf + ".pb").c_str());
  std::remove((cnf + ".pi").c_str());
  std::remove(cnf.c_str());
  rmdir(dir.c_str());
}

// The whole text for tools, from a file or from standard input, in each
// form; its failures name the file.
TEST(CompressedInput, ReadWholeInputDecodesAndNamesItsFailures) {
  std::string text;
  for (int k = 0; text.size() < (std::size_t{3} << 19); ++k) text += "line " + std::to_string(k * 7919 % 100003) + "\n";
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/in.cnf";
  std::string read, error;
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.format);
    const std::string bytes = CompressInTwo(tool, text);
    WriteFile(path, bytes);
    EXPECT_TRUE(ReadWholeInput(path, read, error)) << error;
    EXPECT_EQ(read, text);
    EXPECT_EQ(error, "");
    WriteFile(path, bytes.substr(0, bytes.size() - 7));
    EXPECT_FALSE(ReadWholeInput(path, read, error));
    EXPECT_EQ(error, path + ": the " + tool.format + " data is truncated");
  }
  WriteFile(path, text);
  EXPECT_TRUE(ReadWholeInput(path, read, error)) << error;
  EXPECT_EQ(read, text);
  EXPECT_FALSE(ReadWholeInput(dir + "/none", read, error));
  EXPECT_EQ(error, dir + "/none: cannot open (No such file or directory)");

  // "-": standard input, here a truncated zstd file.
  const std::string bytes = Compress(kTools[3], text);
  WriteFile(path, bytes.substr(0, bytes.size() / 2));
  ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
  EXPECT_FALSE(ReadWholeInput("-", read, error));
  EXPECT_EQ(error, "standard input: the zstd data is truncated");
  EXPECT_EQ(text.compare(0, read.size(), read), 0) << "the good text comes first";
  EXPECT_GT(read.size(), 0u);
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

namespace {

// All of a source's text, read step bytes at a time.
std::string Drain(InputSource& source, std::size_t step) {
  std::string text(step, '\0'), all;
  for (std::size_t n; (n = source.Read(&text[0], step)) != 0;) all.append(text, 0, n);
  return all;
}

}  // namespace

// Bytes in memory read as the same bytes in a file: decoded when they begin
// as compressed data, as they are otherwise (and then sized for the reader).
TEST(CompressedInput, MemoryInputReadsAsAFile) {
  const std::string text = "p cnf 3 2\n1 -2 0\n2 3 0\n";
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.format);
    const std::string bytes = CompressInTwo(tool, text);
    auto whole = MemoryInput(bytes);
    EXPECT_EQ(Drain(*whole, 5), text);
    EXPECT_EQ(whole->Failure(), "");
    auto cut = MemoryInput(bytes.substr(0, bytes.size() - 7));
    const std::string good = Drain(*cut, 4096);
    EXPECT_EQ(text.compare(0, good.size(), good), 0) << "the good text comes first";
    EXPECT_EQ(cut->Failure(), std::string("the ") + tool.format + " data is truncated");
  }
  for (const std::string& plain : {std::string(), std::string("BZh"), std::string("\x1f", 1), text}) {
    auto source = MemoryInput(plain);
    EXPECT_EQ(source->Remaining(), plain.size());
    EXPECT_EQ(Drain(*source, 3), plain);
    EXPECT_EQ(source->Failure(), "");
  }
  // An empty file reads as empty text.
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/empty";
  WriteFile(path, "");
  std::string read = "old", error;
  EXPECT_TRUE(ReadWholeInput(path, read, error)) << error;
  EXPECT_EQ(read, "");
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// A plain regular file knows what remains of it, so that a reader's buffer
// is sized by it; an empty file, a compressed one and a pipe do not.
TEST(CompressedInput, APlainFileKnowsItsSize) {
  const std::string text = "p cnf 3 2\n1 -2 0\n2 3 0\n";
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/plain.cnf", text);
  OpenedInput plain = OpenInput(dir + "/plain.cnf");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.source->Remaining(), text.size());
  EXPECT_EQ(Drain(*plain.source, 4), text);
  WriteFile(dir + "/empty.cnf", "");
  WriteFile(dir + "/packed.cnf.gz", CompressInTwo(kTools[0], text));
  for (const char* name : {"empty.cnf", "packed.cnf.gz"}) {
    OpenedInput other = OpenInput(dir + "/" + name);
    ASSERT_TRUE(other);
    EXPECT_EQ(other.source->Remaining(), InputSource::kUnknownSize) << name;
  }
}
