// The specified core's side of the run's record (driver/Outcome.h): its
// counters and its model, copied from its objects.
#pragma once

// Copies the counters of TheDecision, TheDeduction, TheDiagnose, ThePBConst
// (when made), the restarts, the literal pool and the best value.
void RecordSpecifiedCounters();
// Copies the variables' values 1..NumVars and the best value.
void RecordSpecifiedModel();
