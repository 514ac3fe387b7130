// Loading the PB constraints: the one sequence from the file to a prepared
// constraint store.
#include "decision/Decision.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"

void LoadPBConstraints(const std::string& fileName) {
  ThePBConst = new PBConst();
  ThePBConst->SizeTables();
  ThePBConst->readPBFile(fileName.c_str());
  ThePBConst->preparePBConstraints();
  if (DecisionHeuristic == 1) ThePBConst->addPBLiteralScores();
}
