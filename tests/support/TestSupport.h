// Shared helpers of the test suite.
#pragma once

#include <string>
#include <vector>

namespace draxen_test {

// Result of running a built program.
struct RunResult {
  int status = -1;  // exit status (-1 when killed by a signal)
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs program with args (no shell), with a wall-clock limit in seconds; its
// standard input is the file stdinPath, or /dev/null when that is empty.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds = 120,
                     const std::string& stdinPath = "");
// Runs the draxen binary.
RunResult RunDraxen(const std::vector<std::string>& args, int timeoutSeconds = 120);

// A fresh temporary directory, inside the test program's scratch folder
// under $TMPDIR (else /tmp).  That folder goes, with everything in it, once
// the tests of the program have run, unless a test failed: then it stays for
// a look, and its path is printed.
std::string MakeTempDir();
// Writes text to path (overwriting).
void WriteFile(const std::string& path, const std::string& text);
// The bytes of the file at path ("" when it cannot be read).
std::string ReadFileBytes(const std::string& path);

// out with its CPU times masked by the rules of tests/regression/time-masks.txt, which
// tools/same-output.py and bench/icount apply too.
std::string MaskCpuTimes(std::string out);

// In-process set-up.  ResetAllGlobals, then the global objects as main makes
// them (the options must be set between ResetAllGlobals and these calls):
//   BuildCnf: reads the CNF text, sizes and builds the pool, InitSearch.
//   BuildPB:  creates PBConst, reads the PB text, prepares it
//             (and adds the PB literal scores under -D 1).
void ResetForTest();
// Creates the global objects and reads cnfText with the CNF reader (Clauses,
// NumVars, ...); returns the literals read.
int ReadCnfText(const std::string& cnfText);
void BuildCnf(const std::string& cnfText);
void BuildPB(const std::string& pbText);

// Path of ../shared/bench (the benchmark instances).
std::string BenchDir();

// The DRAT checker drat-trim, built from ../shared/third_party/drat-trim into
// the build folder; "" when it was not built (../shared absent).
std::string DratTrim();
// Why the proof checks are skipped when DratTrim() is "".
std::string DratTrimMissing();

// drat-trim's verdict on a proof (text or binary) of cnf: verified when it
// prints "s VERIFIED".  Its output, carriage returns removed, is kept for
// failure messages.
struct DratVerdict {
  bool verified = false;
  std::string out;
};
DratVerdict CheckDrat(const std::string& cnf, const std::string& proof, const std::vector<std::string>& extra = {},
                      int timeoutSeconds = 120);

}  // namespace draxen_test
