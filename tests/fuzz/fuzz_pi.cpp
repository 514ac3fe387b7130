// The .pi reader on arbitrary bytes, read from a file: the seeds in each
// compressed form lead it into the decoders too.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "decision/Decision.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  fuzz::TempFile pi(".pi", std::string(reinterpret_cast<const char*>(data), size));
  const std::string input = pi.path().substr(0, pi.path().size() - 3);
  fuzz::Guarded([&] {
    CreateGlobalObjects();
    TheDecision->ReadPiFile(input);
    for (int v = -2; v < 70; ++v) (void)PiListed(v);
  });
  return 0;
}
