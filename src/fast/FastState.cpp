/*
 * Holds the single global state; resetting assigns a default-constructed one over it.
 */
#include "fast/FastState.h"

FastState Fast;

void ResetFastState() { Fast = FastState(); }
