// The clausal proof of a run (DRAT), written as the search goes.
//
// A CNF-only search justifies every clause it learns by unit propagation
// from the clauses it had before (first-UIP learning: the learned clause is
// RUP, and so is every learned unit and the empty clause of a level-0
// conflict).  Writing each learned clause when it is derived, each deletion
// when a clause stops being used, and the empty clause when the formula is
// refuted gives a proof that a DRAT checker can verify against the input
// file.
//
// Two encodings: text ("1 -2 0", "d 1 -2 0", one step a line) and binary
// ('a' or 'd', each literal l as the variable-length unsigned 2|l| + (l < 0),
// 7 bits a byte, low bits first, high bit set on all bytes but the last, and
// a 0 byte).  The steps go through one large buffer (1 MiB) that is written
// out when full and when the proof is closed.
//
// At most one proof is open.  ProofOn is the one test the hot paths make;
// every other function may be called only while it is true.  A write that
// fails is reported once on standard error and the proof stops growing: the
// run goes on, and the error is not silent.
#pragma once

#include <string>

extern bool ProofOn;  // a proof file is open

// Opens (creates or truncates) path for a proof in the given encoding.
// Returns false, with the reason in error, when the file cannot be opened.
bool OpenProof(const std::string& path, bool binary, std::string& error);

// One step: the clause [begin, end) added or deleted.
void ProofAdd(const int* begin, const int* end);
void ProofDelete(const int* begin, const int* end);
// The empty clause: the formula is refuted.
void ProofEmptyClause();

// Writes out what is buffered and closes the file.  Reports a failed write
// or close on standard error (once per proof).  Does nothing when no proof
// is open; may be called on every ending of the run.
void CloseProof();
