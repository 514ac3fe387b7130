#include "ground/Fatal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "ground/Control.h"
#include "ground/Options.h"
#include "ground/Proof.h"

void FatalExit(int status) {
  std::cout.flush();
  CloseProof();
  std::cerr.flush();
#ifdef DRAXEN_FATAL_THROWS
  throw FatalExitException{status};
#else
  std::fflush(nullptr);
  std::_Exit(status);  // nothing is torn down: the objects live until the end
#endif
}

namespace {

// One line on standard output, then status.
[[noreturn]] void Say(const std::string& line, int status = 1) {
  std::cout << line << "\n";
  FatalExit(status);
}

// One line on standard error (standard output flushed first so that the two
// keep their order), then status.
[[noreturn]] void Complain(const std::string& line, int status = 1) {
  std::cout.flush();
  std::cerr << line << "\n";
  FatalExit(status);
}

}  // namespace

void UsageExit() {
  std::cout.flush();
  std::cerr << UsageText();
  std::cerr.flush();
  FatalExit(1);
}

void UsageExit(const std::string& argument) {
  WriteRecord("usage text=" + argument);
  UsageExit();
}

void OutputNameMissing(char letter, const std::string& given) {
  Complain(std::string("Error: -") + letter + " needs a file name, not \"" + given + "\"");
}

void ProofNeedsCnfOnly(char letter) {
  Complain(std::string("Error: -") + letter + " needs -c: proofs cover CNF-only runs");
}

void ProofIsInput(const std::string& file) {
  Complain("Error: the proof file " + file + " is the input file; it is left as it is");
}

void ProofOptionsClash() { Complain("Error: -P and -Q both given: a run writes one proof"); }

void ProofOpenFailed(const std::string& file, const std::string& reason) {
  Complain("Error: cannot open the proof file " + file + ": " + reason);
}

void OpenFailed(const std::string& file) { Say("Error opening file " + file, kExitCannotOpen); }

void PBOpenFailed(const std::string& file) {
  std::cout.flush();
  std::cerr << "Can't open File " << file << "\n";
  // The PB file is required unless -c: a plain CNF file given alone lands here.
  const std::string suffix = ".pb";
  if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
    std::cerr << "To solve " << file.substr(0, file.size() - suffix.size())
              << " alone, without PB constraints, add -c.\n";
  FatalExit(kExitCannotOpen);
}

void PiOpenFailed(const std::string& file) { Complain("Can't open file " + file, kExitCannotOpen); }

void InputError(const std::string& file, long line, const std::string& problem) {
  std::string text = "Error: " + file;
  if (line > 0) text += ":" + std::to_string(line);
  Say(text + ": " + problem);
}

void InputUndecodable(const std::string& file, const std::string& problem) { InputError(file, 0, problem); }

void PBTypeUnknown(const std::string& file, long line, const std::string& type) {
  InputError(file, line, "Not Defined PBType.. " + type + " .. exit!");
}

void NoObjective() { Say("Error - NO defined PB Objective function.. die"); }

namespace {

// A refutation before the search: its proof is one step, the empty clause.
[[noreturn]] void Refuted(const std::string& line) {
  if (ProofOn) ProofEmptyClause();
  WriteRecord("result status=UNS refuted=1");
  Say(line);
}

}  // namespace

void EmptyClauseInInput() { Refuted("Empty clause in the input.. UNS instance .. exit"); }

void InitialUnitConflict() { Refuted("CONFLICT... by Initial Unit Lits.. UNS instance .. exit"); }

void PBInfeasible() {
  WriteRecord("result status=UNS refuted=1");
  Say("UNS Instance. PB infeasible.. exit");
}

void ConflictOnVar(int var, int node) {
  Refuted("Conflict on var.. " + std::to_string(var) + " N[" + std::to_string(node) + "].. UNS... exiting!");
}

namespace {

// Kept aside from the start and given back when memory runs out, so that
// the last words (flushing, closing a proof) find some.
char* MemoryReserve = nullptr;

void OutOfMemoryExit() {
  std::set_new_handler(nullptr);  // a second failure inside throws, never loops
  delete[] MemoryReserve;
  MemoryReserve = nullptr;
  std::cout << "Error: out of memory\n";
  FatalExit(1);
}

}  // namespace

void InstallOutOfMemoryExit() {
  if (MemoryReserve == nullptr) MemoryReserve = new char[1 << 20];
  std::set_new_handler(OutOfMemoryExit);
}

void DecisionHeuristicUnknown(int heuristic) {
  Say("Error: Decision Heur " + std::to_string(heuristic) + " doesnt exist.. exit");
}

void TieRuleUnknown() { Say("Decision_V: Undefined Tie Type... die"); }

void PoolFull() {
  Say("Error: the literal pool is full (" + std::to_string(INT_MAX) + " nodes); no room for a learned clause");
}

void CheckFailed(const char* source, const char* operation, const char* condition) {
  Complain(std::string(source) + ": " + operation + ": Assertion `" + condition + "' failed.");
}

void CheckFailed(const std::string& file, long line, const char* operation, const char* condition,
                 const char* problem) {
  Complain("Error: " + file + ":" + std::to_string(line) + ": " + operation + ": condition `" + condition +
           "' failed: " + problem);
}

void ScanUnitWhileBlocked(bool down, int result) {
  Say(std::string(down ? "DOWN" : "UP") + ": SHOULD NEVER HAPPEN res= " + std::to_string(result) + "??");
}

void PBConflictWithoutPB() { Say("Error: FindConflictClausePB should not be called if CNF only mode .. abort!"); }
