// The run sequence of the program.
#include "driver/Run.h"

#include <iostream>
#include <string>

#include "decision/Decision.h"
#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Globals.h"
#include "driver/Report.h"
#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/InputSource.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Timer.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

int RunDraxen(int argc, char** argv) {
  std::cout << "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n"
            << "\n";
  const int fileIndex = ParseOptions(argc, argv);
  const std::string fileName = argv[fileIndex];
  if (ReportFd >= 0) {
    InstallStopHandlers();
    Heartbeat = [] { WriteRecord(CountersRecord("progress")); };
  }

  CreateGlobalObjects();
  if (UsePiFile) TheDecision->ReadPiFile(fileName);
  TheTimer->Elapsed(Timer::Mode::Start);

  OpenedInput input = OpenInput(fileName);
  if (!input) OpenFailed(fileName);
  if (!SummarizedOutput) {
    std::cout << ProgressLegend() << "\n";
    std::cout << "Opening file " << fileName << "\n";
  }

  const int literals = TheCnfReader->ReadCnf(*input.source, fileName);
  input.source.reset();  // closed before the pool is built
  BuildPool(literals + NumClauses);
  if (!SummarizedOutput) std::cout << "\nInitialized " << InitialPoolTop << " Nodes (lits)\n";
  if (!SummarizedOutput) std::cout << "Initial Pointers = " << static_cast<double>(TheDeduction->pointers) << "\n";

  InitSearch();

  if (UsePB) {
    LoadPBConstraints(fileName + ".pb");
    if (IncrementalPB && ThePBConst->objIndex == -1) NoObjective();
  }

  const double buildTime = TheTimer->Elapsed(Timer::Mode::Lap);
  if (!SummarizedOutput) std::cout << "\nFinished Building.. " << buildTime << " sec, now solving.. \n";

  double searchTime = 0.0;
  const SearchResult result = Solve(searchTime, PrintAssignment);
  PrintReport(result, fileName, buildTime, searchTime);
  std::cout.flush();
  WriteRecord(CountersRecord("stats"));
  return 1;
}
