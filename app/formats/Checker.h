// The front end's one door to draxen-check's readers (tools/check): the
// detector of input formats that both programs share, the PB file's companion
// rule, and the checker's own CNF and PB readers, which judge the engine's
// answers on the pair.  The checker keeps its readers independent of the
// engine's, which is its point; nothing of app/ includes tools/check but
// through here, so that what the front end takes from it is seen at once.
#pragma once

#include "check/CheckFormat.h"
#include "check/CheckReaders.h"
