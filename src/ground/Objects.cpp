#include "ground/Objects.h"

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Options.h"
#include "ground/Timer.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

Timer* TheTimer = nullptr;
Decision* TheDecision = nullptr;
CnfReader* TheCnfReader = nullptr;
Diagnose* TheDiagnose = nullptr;
Deduction* TheDeduction = nullptr;
PBConst* ThePBConst = nullptr;

void CreateGlobalObjects() {
  TheTimer = new Timer();
  TheDecision = new Decision();
  TheCnfReader = new CnfReader();
  TheDiagnose = new Diagnose();
  TheDeduction = new Deduction();
}

void ResetAllGlobals() {
  delete TheTimer;
  delete TheDecision;
  delete TheCnfReader;
  delete TheDiagnose;
  delete TheDeduction;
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
  fixedStartVar = 1;
  std::vector<bool>().swap(PiVars);
}
