// The CNF reader and the pool build on arbitrary bytes.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "deduce/ClausePool.h"
#include "ground/InputSource.h"
#include "ground/Options.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

// Feeds the whole input to the reader as CNF text, then hands the literal count it returns to the
// pool build, all inside one guarded call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    // The input's length decides, so no byte is taken from the text: 7 bytes give 1, 8 give 0.
    DecisionHeuristic = size % 2 ? 1 : 0;
    CreateGlobalObjects();
    const int literals = TheCnfReader->ReadCnf(*TextInput(text), "fuzz.cnf");
    BuildPool(literals + NumClauses);
  });
  return 0;
}
