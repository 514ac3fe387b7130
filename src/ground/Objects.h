// The global objects of a run.  The driver creates each once and never
// destroys them; every layer reaches them through these pointers.  Only the
// class names are known here: a layer that uses an object includes its
// class's header from the layer that defines it.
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
