// Creation of the global objects (ground/Objects.h) and the one reset of the
// whole process-wide state, for tests.  Both reach into every layer, so they
// live on the top floor.
#pragma once

// Creates Timer, Decision, CnfReader, Diagnose and Deduction in this order.
void CreateGlobalObjects();

// Test support: deletes every global object and puts every global of the
// program (settings, solver state, search and decision globals) back to its
// start value.
void ResetAllGlobals();
