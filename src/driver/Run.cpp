// The run sequence of the program.
#include "driver/Run.h"

#include <sys/stat.h>

#include <iostream>
#include <string>

#include "decision/Decision.h"
#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/FastSeam.h"
#include "driver/Globals.h"
#include "driver/Outcome.h"
#include "driver/Report.h"
#include "driver/SpecifiedOutcome.h"
#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/InputSource.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Proof.h"
#include "ground/Timer.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

namespace {

// -P or -Q: refused unless the run is CNF-only, and the file opened before
// anything is read, so that a path that cannot be written ends the run at
// once.
void StartProof(const std::string& input) {
  const bool text = !TextProof.empty();
  const bool binary = !BinaryProof.empty();
  if (!text && !binary) return;
  if (text && binary) ProofOptionsClash();
  if (UsePB) ProofNeedsCnfOnly(text ? 'P' : 'Q');
  const std::string& path = text ? TextProof : BinaryProof;
  // Opening the proof empties its file: never the input's.
  struct stat proofFile, inputFile;
  if (stat(path.c_str(), &proofFile) == 0 && stat(input.c_str(), &inputFile) == 0 &&
      proofFile.st_dev == inputFile.st_dev && proofFile.st_ino == inputFile.st_ino)
    ProofIsInput(path);
  std::string error;
  if (!OpenProof(path, binary, error)) ProofOpenFailed(path, error);
}

// The specified core's answers in the run's record, the assignment printed
// from there.
void PrintSpecifiedAssignment() {
  RecordSpecifiedModel();
  PrintAssignment();
}

// The end of every completed run, on either core (whose record is filled).
int Finish(SearchResult result, const std::string& fileName, double buildTime, double searchTime) {
  PrintReport(result, fileName, buildTime, searchTime);
  std::cout.flush();
  CloseProof();
  WriteRecord(CountersRecord("stats"));
  return 1;
}

}  // namespace

int RunDraxen(int argc, char** argv) {
  std::cout << "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n"
            << "\n";
  const int fileIndex = ParseOptions(argc, argv);
  const std::string fileName = argv[fileIndex];
  if (ReportFd >= 0) {
    InstallStopHandlers();
    Heartbeat = [] {
      RecordSpecifiedCounters();
      WriteRecord(CountersRecord("progress"));
    };
  }
  StartProof(fileName);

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
  if (FastCore) {
    double buildTime = 0.0;
    double searchTime = 0.0;
    const SearchResult result = RunFastCore(fileName, buildTime, searchTime);
    return Finish(result, fileName, buildTime, searchTime);
  }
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
  const SearchResult result = Solve(searchTime, PrintSpecifiedAssignment);
  RecordSpecifiedCounters();
  // The model is read only to be printed: no copy of millions of values else.
  if (result == SearchResult::Sat && PrintAssignments) RecordSpecifiedModel();
  return Finish(result, fileName, buildTime, searchTime);
}
