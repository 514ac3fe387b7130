// The option walk on arbitrary argument vectors (arguments split at NUL bytes).
// Its warnings and usage errors are silenced (a user sees them on standard
// error; here nearly every input has one).
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ground/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  fuzz::QuietStderrStream();
  std::vector<std::string> args{"draxen"};
  std::string current;
  for (size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[k]);
    }
  }
  args.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  fuzz::Guarded([&] { ParseOptions(static_cast<int>(args.size()), argv.data()); });
  return 0;
}
