// The ".pi" side file: the variables that decisions may choose under -v.
//
//   # PI Num = N        header: the next N lines list variables
//   pi V                one listed variable (V below N)
//
// A "pi" line naming a variable outside 0..N-1 lists nothing; a warning on
// standard error names its file and line.
//
// PiVars holds bits only up to the largest listed variable, so a header that
// claims a huge N costs nothing until variables are actually listed.
#include <iostream>
#include <string>

#include "decision/Decision.h"
#include "ground/Fatal.h"
#include "ground/InputSource.h"
#include "ground/LineReader.h"
#include "ground/Pattern.h"

namespace {

// One line on standard error for a line the reader drops.
void WarnIgnored(const std::string& file, long line, const std::string& problem) {
  std::cout.flush();
  std::cerr << "draxen: warning: " << file << ":" << line << ": " << problem << "; line ignored\n";
}

// Between the lists only a header line, which begins with '#', means
// something; the others are passed over as they stream.
bool SkipPiLine(char first, std::size_t blanksBefore) { return blanksBefore > 0 || first != '#'; }

}  // namespace

void Decision::ReadPiFile(const std::string& inputName) {
  const std::string name = inputName + ".pi";
  const OpenedInput input = OpenInput(name);
  if (!input) PiOpenFailed(name);
  ReadPi(*input.source, name);
}

void Decision::ReadPi(InputSource& source, const std::string& name) {
  LineReader reader(source, name);
  std::string_view line;
  PatternValues values;
  while (reader.Next(line, SkipPiLine)) {
    PatternResult header = MatchPattern(line, "# PI Num = %d", values);
    if (header == PatternResult::Overflow)
      InputError(name, reader.LineNumber(), "number out of range in \"# PI Num\" line");
    if (header != PatternResult::Match) continue;
    const long long n = values.ints[0];
    // Bits at N and above are dropped.
    if (n <= 0) {
      PiVars.clear();
      continue;
    }
    if (PiVars.size() > static_cast<std::size_t>(n)) PiVars.resize(static_cast<std::size_t>(n));
    for (long long k = 0; k < n && reader.Next(line); ++k) {
      PatternResult entry = MatchPattern(line, "pi %d", values);
      if (entry == PatternResult::Overflow)
        InputError(name, reader.LineNumber(), "variable number out of range in \"pi\" line");
      if (entry != PatternResult::Match) continue;
      const long long v = values.ints[0];
      if (v < 0 || v >= n) {  // outside the header's range: not listed
        WarnIgnored(name, reader.LineNumber(),
                    "variable " + std::to_string(v) + (v < 0 ? " is negative" : " is not below " + std::to_string(n)));
        continue;
      }
      if (PiVars.size() <= static_cast<std::size_t>(v)) PiVars.resize(static_cast<std::size_t>(v) + 1);
      PiVars[v] = true;
    }
  }
}
