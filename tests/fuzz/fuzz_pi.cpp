// The .pi reader on arbitrary bytes, read from memory and decoded as a file
// would be: the seeds in each compressed form lead it into the decoders too.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "decision/Decision.h"
#include "ground/InputSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  fuzz::Guarded([&] {
    CreateGlobalObjects();
    const auto pi = MemoryInput(std::string(reinterpret_cast<const char*>(data), size));
    TheDecision->ReadPi(*pi, "fuzz.pi");
    for (int v = -2; v < 70; ++v) (void)PiListed(v);
  });
  return 0;
}
