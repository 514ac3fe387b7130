/*
 * Defines the run's shared pointers, each null until it is assigned.
 */
#include "ground/Objects.h"

Timer* TheTimer = nullptr;
Decision* TheDecision = nullptr;
CnfReader* TheCnfReader = nullptr;
Diagnose* TheDiagnose = nullptr;
Deduction* TheDeduction = nullptr;
PBConst* ThePBConst = nullptr;
