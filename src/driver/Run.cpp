// The run sequence of the program.
#include "driver/Run.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Fatal.h"
#include "driver/Objects.h"
#include "driver/Options.h"
#include "driver/Report.h"
#include "driver/Search.h"
#include "driver/Timer.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "state/CnfReader.h"
#include "state/LineReader.h"
#include "state/SolverState.h"

int RunDraxen(int argc, char** argv) {
  std::cout << "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n" << "\n";
  const int fileIndex = ParseOptions(argc, argv);
  const std::string fileName = argv[fileIndex];

  CreateGlobalObjects();
  if (UsePiFile) TheDecision->ReadPiFile(fileName);
  TheTimer->Elapsed(1);

  FILE* in = std::fopen(fileName.c_str(), "r");
  if (in == nullptr) {
    std::cout << "Error opening file " << fileName << "\n";
    FatalExit(kExitCannotOpen);
  }
  if (!SummarizedOutput) {
    std::cout << "*=decay, !=restart, |=restart&ClDeletion, B=randomBacktrack\n";
    std::cout << "Opening file " << fileName << "\n";
  }

  {
    FileCloser closer(in);
    InitialPoolTop = TheCnfReader->ReadCnf(in, fileName) + NumClauses;
  }
  LitPool.assign(static_cast<std::size_t>(InitialPoolTop) + 5, LitNode{0, 0, false});
  if (!SummarizedOutput) std::cout << "\nInitialized " << InitialPoolTop << " Nodes (lits)\n";
  TheCnfReader->BuildLitPool();
  PoolTop = InitialPoolTop;
  if (!SummarizedOutput) std::cout << "Initial Pointers = " << static_cast<double>(TheDeduction->pointers) << "\n";

  InitSearch();

  if (UsePB) {
    ThePBConst = new PBConst();
    ThePBConst->SizeTables();
    const std::string pbName = fileName + ".pb";
    ThePBConst->readPBFile(pbName.c_str());
    ThePBConst->preparePBConstraints();
    if (DecisionHeuristic == 1) ThePBConst->addPBLiteralScores();
    if (IncrementalPB && ThePBConst->objIndex == -1) {
      std::cout << "Error - NO defined PB Objective function.. die\n";
      FatalExit(1);
    }
  }

  const double buildTime = TheTimer->Elapsed(2);
  if (!SummarizedOutput)
    std::cout << "\nFinished Building.. " << buildTime << " sec, now solving.. \n";

  double searchTime = 0.0;
  const int result = Solve(searchTime);
  PrintReport(result, fileName, buildTime, searchTime);
  std::cout.flush();
  return 1;
}
