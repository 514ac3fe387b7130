// The proof writer's two encodings, byte for byte, and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ground/Proof.h"
#include "support/Oracle.h"

namespace {

using Steps = std::vector<std::pair<char, std::vector<int>>>;  // 'a' or 'd', clause

std::string Written(const Steps& steps, bool binary) {
  draxen_oracle::Scratch scratch;
  const std::string path = scratch.Path("proof");
  std::string error;
  EXPECT_TRUE(OpenProof(path, binary, error)) << error;
  EXPECT_TRUE(ProofOn);
  for (const auto& [kind, clause] : steps) {
    const int* b = clause.data();
    const int* e = b + clause.size();
    if (kind == 'd')
      ProofDelete(b, e);
    else if (clause.empty())
      ProofEmptyClause();
    else
      ProofAdd(b, e);
  }
  CloseProof();
  EXPECT_FALSE(ProofOn);
  return draxen_oracle::ReadFileText(path);
}

}  // namespace

TEST(ProofWriter, TextAndBinaryEncodings) {
  // The binary example of the DRAT format's description, and literals whose
  // codes need one to five bytes (2|l| + 1 for a negative literal).
  const Steps steps = {
      {'d', {-63, -8193}}, {'a', {129, -8191}}, {'a', {1, -1, 64}}, {'a', {(1 << 27), -2147483647}}, {'a', {}}};
  EXPECT_EQ("d -63 -8193 0\n129 -8191 0\n1 -1 64 0\n134217728 -2147483647 0\n0\n", Written(steps, false));
  const std::string binary(
      "d\x7f\x83\x80\x01\x00"
      "a\x82\x02\xff\x7f\x00"
      "a\x02\x03\x80\x01\x00"
      "a\x80\x80\x80\x80\x01\xff\xff\xff\xff\x0f\x00"
      "a\x00",
      32);
  EXPECT_EQ(binary, Written(steps, true));
}

TEST(ProofWriter, LongProofsPassThroughTheBuffer) {
  // Far more than the buffer holds, with steps that straddle its end: every
  // byte arrives in order.
  Steps steps;
  std::string text;
  for (int k = 1; k <= 60000; ++k) {
    steps.push_back({'a', {k, -(k + 1), k + 1000000}});
    text += std::to_string(k) + " -" + std::to_string(k + 1) + " " + std::to_string(k + 1000000) + " 0\n";
  }
  std::vector<int> wide(300000);
  for (int k = 0; k < 300000; ++k) wide[k] = k % 2 ? k + 1 : -(k + 1);
  steps.push_back({'d', wide});
  text += "d";
  for (int lit : wide) text += " " + std::to_string(lit);
  text += " 0\n";
  EXPECT_EQ(text, Written(steps, false));
}

TEST(ProofWriter, FilesThatCannotBeWritten) {
  draxen_oracle::Scratch scratch;
  std::string error;
  EXPECT_FALSE(OpenProof(scratch.Dir(), false, error));
  EXPECT_EQ("Is a directory", error);
  EXPECT_FALSE(OpenProof(scratch.Path("missing/proof"), true, error));
  EXPECT_EQ("No such file or directory", error);
  EXPECT_FALSE(ProofOn);

  // A device that takes no data: the failure is reported when the buffer is
  // written out, once, and the proof is closed all the same.
  ASSERT_TRUE(OpenProof("/dev/full", false, error)) << error;
  const int clause[] = {1, -2};
  ProofAdd(clause, clause + 2);
  testing::internal::CaptureStderr();
  CloseProof();
  CloseProof();
  EXPECT_EQ("Error: writing the proof file /dev/full: No space left on device; the proof is incomplete\n",
            testing::internal::GetCapturedStderr());
  EXPECT_FALSE(ProofOn);
}
