// The PB reader and the preparation of the constraint store on arbitrary
// bytes, over a formula of 12 variables.  The bytes are read from memory,
// decoded as a file would be: the seeds in each compressed form lead the
// target into the decoders too.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ground/InputSource.h"
#include "pb/PBConst.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  fuzz::Guarded([&] {
    CreateGlobalObjects();
    TheCnfReader->ReadCnf(*TextInput("p cnf 12 0\n"), "fuzz.cnf");
    LevelVars.resize(13);
    const auto pb = MemoryInput(std::string(reinterpret_cast<const char*>(data), size));
    LoadPBConstraints(*pb, "fuzz.cnf.pb");
    ThePBConst->findInitUnitLits(-1);
  });
  return 0;
}
