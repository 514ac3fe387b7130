/*
 * Builds the five long-lived objects the specified core works through, and takes the whole process
 * back to its start state so that another run can follow in it.
 */
#include "driver/Globals.h"

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/FastSeam.h"
#include "driver/Outcome.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "ground/Timer.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

void CreateGlobalObjects() {
  TheTimer = new Timer();
  TheDecision = new Decision();
  TheCnfReader = new CnfReader();
  TheDiagnose = new Diagnose();
  TheDeduction = new Deduction();
}

void ResetAllGlobals() {
  CloseProof();
  delete TheTimer;
  delete TheDecision;
  delete TheCnfReader;
  delete TheDiagnose;
  delete TheDeduction;
  // CreateGlobalObjects doesn't make this one; without PB constraints it may be null, and deleting
  // null does nothing.
  delete ThePBConst;
  TheTimer = nullptr;
  TheDecision = nullptr;
  TheCnfReader = nullptr;
  TheDiagnose = nullptr;
  TheDeduction = nullptr;
  ThePBConst = nullptr;
  ResetOptions();
  ResetSolverState();
  ResetSearchState();
  ResetOptimizeState();
  ResetFastSeam();
  TheOutcome = Outcome();
  fixedStartVar = 1;
  // Swapping with an empty temporary gives the storage back, which clear() need not do.
  std::vector<bool>().swap(PiVars);
}
