// The global objects of a run.  main creates each once, in this order, and
// never destroys them; everything reaches them through these pointers.
#pragma once

class Timer;
class Decision;
class CnfReader;
class Diagnose;
class Deduction;
class PBConst;

extern Timer* TheTimer;
extern Decision* TheDecision;
extern CnfReader* TheCnfReader;
extern Diagnose* TheDiagnose;
extern Deduction* TheDeduction;
extern PBConst* ThePBConst;  // only when UsePB

// Creates Timer, Decision, CnfReader, Diagnose and Deduction in this order.
void CreateGlobalObjects();

// Test support: deletes every global object and puts every global of the
// program (settings, solver state, search and decision globals) back to its
// start value.
void ResetAllGlobals();
