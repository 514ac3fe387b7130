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

#include <cstddef>
#include <memory>
#include <string>

// One proof file.  Each fast-core solver may hold its own (a handle to one);
// the program's proof (-P, -Q) is the one below, reached through the free
// functions.
class ProofWriter {
 public:
  // Opens (creates or truncates) path for a proof in the given encoding,
  // closing what was open.  Returns false, with the reason in error, when the
  // file cannot be opened.
  bool Open(const std::string& path, bool binary, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // One step: the clause [begin, end) added or deleted.
  void Add(const int* begin, const int* end) { PutStep(false, begin, end); }
  void Delete(const int* begin, const int* end) { PutStep(true, begin, end); }
  // The empty clause: the formula is refuted.
  void EmptyClause() { PutStep(false, nullptr, nullptr); }
  // Writes out what is buffered and closes the file.  Reports a failed write
  // or close on standard error (once per proof).  Does nothing when no proof
  // is open.
  void Close();

 private:
  void ReportFailure(const char* what, int error);
  void WriteOut();
  void MakeRoom();
  void PutByte(char c) { buffer_[used_++] = c; }
  void PutLiteral(int lit);
  void PutStep(bool deletion, const int* begin, const int* end);

  std::string path_;
  int fd_ = -1;                     // -1 = closed
  bool binary_ = false;             // the binary encoding
  bool failed_ = false;             // a write failed: reported, nothing more is written
  std::unique_ptr<char[]> buffer_;  // kBufferSize bytes once opened
  std::size_t used_ = 0;            // bytes of buffer_ in use
};

// The program's proof.
extern ProofWriter TheProof;
extern bool ProofOn;  // TheProof is open: the one test the hot paths make

// TheProof's operations; every one but OpenProof and CloseProof only while
// ProofOn.
bool OpenProof(const std::string& path, bool binary, std::string& error);
void ProofAdd(const int* begin, const int* end);
void ProofDelete(const int* begin, const int* end);
void ProofEmptyClause();
// May be called on every ending of the run.
void CloseProof();
