// The engine's option walk run in this process on "draxen ARGS", with what
// it writes to the standard output and error captured.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "ground/Options.h"

namespace draxen_test {

// Returns ParseOptions' result (the position of the file name in argv); out
// and err receive the captured streams.
inline int WalkOptions(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::vector<std::string> storage = {"draxen"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int index = ParseOptions(static_cast<int>(storage.size()), argv.data());
  std::cout.flush();
  std::cerr.flush();
  err = testing::internal::GetCapturedStderr();
  out = testing::internal::GetCapturedStdout();
  return index;
}

// The same, the streams dropped.
inline int WalkOptions(const std::vector<std::string>& args) {
  std::string out, err;
  return WalkOptions(args, out, err);
}

}  // namespace draxen_test
