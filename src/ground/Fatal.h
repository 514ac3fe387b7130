// Every fatal exit of the program goes through FatalExit, so that a build for
// fuzzing (DRAXEN_FATAL_THROWS) can unwind instead of ending the process.
// Every fatal message is composed here too: a call site names what went
// wrong, this module says it and ends the run.
#pragma once

#include <string>

// Thrown instead of exiting when the library is built for fuzzing.
struct FatalExitException {
  int status;
};

// Exit statuses: 1 after every completed run and for every fatal error of a
// run (usage, malformed input, unsatisfiability proved before the search);
// 2 when an input file (CNF, ".pb" or ".pi") cannot be opened, so that a
// caller can tell a missing file from a run.
constexpr int kExitCannotOpen = 2;

// Flushes standard output and standard error, writes out and closes an open
// proof (ground/Proof.h) and ends the process with status.
[[noreturn]] void FatalExit(int status);

// ---- Usage ------------------------------------------------------------------
// The usage text (ground/Options.h) on standard error, then status 1.
[[noreturn]] void UsageExit();
// The same for the argument that could not be read; a front end is told
// which one by a "usage" record (ground/Control.h).
[[noreturn]] void UsageExit(const std::string& argument);

// ---- Proof files ------------------------------------------------------------
// Status 1 for each, message on standard error; the search has not begun.
// "-P" or "-Q" followed by an empty name or one beginning with '-'.
[[noreturn]] void OutputNameMissing(char letter, const std::string& given);
// A proof option without -c: learned clauses rest on PB explanations then.
[[noreturn]] void ProofNeedsCnfOnly(char letter);
// The proof file named is the input file, which opening it would empty.
[[noreturn]] void ProofIsInput(const std::string& file);
// Both -P and -Q given.
[[noreturn]] void ProofOptionsClash();
// The proof file cannot be opened for writing (reason: the system's words).
[[noreturn]] void ProofOpenFailed(const std::string& file, const std::string& reason);

// ---- Input that cannot be read ----------------------------------------------
// Status 2 for each.
// "Error opening file <file>" on standard output: the CNF file.
[[noreturn]] void OpenFailed(const std::string& file);
// "Can't open File <file>" on standard error, with a hint to add -c when the
// file is the ".pb" companion of an input.
[[noreturn]] void PBOpenFailed(const std::string& file);
// "Can't open file <file>" on standard error: the ".pi" list.
[[noreturn]] void PiOpenFailed(const std::string& file);

// "Error: <file>:<line>: <problem>" on standard output, then status 1.
// line 0 leaves the line number out.
[[noreturn]] void InputError(const std::string& file, long line, const std::string& problem);
// Compressed input that cannot be decoded (truncated, corrupt, a read error):
// "Error: <file>: <problem>" on standard output, then status 1.
[[noreturn]] void InputUndecodable(const std::string& file, const std::string& problem);
// A "# PBType" line naming no known type (type is the word read).
[[noreturn]] void PBTypeUnknown(const std::string& file, long line, const std::string& type);
// "Error - NO defined PB Objective function.. die": -I without "# PBObj".
[[noreturn]] void NoObjective();

// ---- Refutations before the search ------------------------------------------
// Status 1 for each, message on standard output; an open proof gets the
// empty clause.
[[noreturn]] void EmptyClauseInInput();
[[noreturn]] void InitialUnitConflict();
[[noreturn]] void PBInfeasible();
// A unit clause implies var against its pending value; node is the clause's pool node.
[[noreturn]] void ConflictOnVar(int var, int node);

// ---- Memory -----------------------------------------------------------------
// Makes running out of memory anywhere (a failed operator new) end the run
// with the line "Error: out of memory" on standard output and status 1,
// never an abort.  Called once by main.
void InstallOutOfMemoryExit();

// ---- Settings and limits ----------------------------------------------------
[[noreturn]] void DecisionHeuristicUnknown(int heuristic);
[[noreturn]] void TieRuleUnknown();
// No room in the literal pool for one more learned clause.
[[noreturn]] void PoolFull();

// ---- Internal consistency ---------------------------------------------------
// A failed internal consistency check: names the source, the operation and the
// condition on standard error, then status 1.  Active in every build.
[[noreturn]] void CheckFailed(const char* source, const char* operation, const char* condition);
// The same for a check made while reading an input file: "Error: <file>:<line>:
// <operation>: condition `<condition>' failed: <problem>" on standard error.
[[noreturn]] void CheckFailed(const std::string& file, long line, const char* operation, const char* condition,
                              const char* problem);
// A clause scan found a unit where implications are blocked (down: ScanDown).
[[noreturn]] void ScanUnitWhileBlocked(bool down, int result);
// The PB conflict analysis asked for in CNF-only mode (-c).
[[noreturn]] void PBConflictWithoutPB();

#define DRAXEN_CHECK(cond, source, operation)           \
  do {                                                  \
    if (!(cond)) CheckFailed(source, operation, #cond); \
  } while (0)
