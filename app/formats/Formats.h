// The input formats of draxen-run, in one table.  Each format has one place,
// its own file, with its loading and the printing of its values:
//
//   cnf   DIMACS CNF                       FormatCnf.cpp   "v 1 -2 ... 0"
//   pair  DIMACS CNF + its ".pb" file      FormatCnf.cpp   "v 1 -2 ... 0"
//   opb   linear OPB (opb/Opb.h)           FormatOpb.cpp   "v x1 -x2 ..."
//   wcnf  weighted MaxSAT, both forms      FormatWcnf.cpp  "v 0110..."
//         (wcnf/Wcnf.h)
//
// The detection is the one draxen-check shares (formats/Checker.h); the table
// says which lines of each format are comments.  Loading parses the input
// once and keeps it in memory: the judge of the engine's answers and the
// goal writer of a portfolio use that, and the files the engine reads are
// written once from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/Checker.h"
#include "formats/Input.h"
#include "run/Configs.h"
#include "run/Worker.h"

namespace draxen_run {

enum class Format { kCnf, kOpb, kWcnf, kPair };

// An answer that the input gives without the engine.
enum class KnownAnswer {
  kNone,
  kUnsatisfiable,  // a WCNF file with an empty hard clause
};

// What a run needs of its input, loaded once.
struct LoadedInput {
  ProblemKind kind = ProblemKind::kCnf;
  std::unique_ptr<Judge> judge;
  std::string pbText;  // the PB file the engine reads (kept for an objective); empty: none
  // The PB file as the checker's reader parses it, for the goal writer of a
  // portfolio: the pair's own (shared with its judge), else parsed from
  // pbText when wanted (PbFile()).
  std::shared_ptr<const draxen_check::PBFile> pb;
  std::vector<std::string> notes;  // what was read, one "c" line each (without "c ")
  // An answer known without running the engine (a WCNF file with an empty
  // hard clause), and why.
  KnownAnswer known = KnownAnswer::kNone;
  std::string why;
  // Where the input passes the specified core's 32-bit limits (common/
  // Limits.h), read as it would refuse it: its line and problem; problem
  // empty when it stays within them.  Such an input runs on the fast core
  // only.
  long pastSpecifiedLine = 0;
  std::string pastSpecified;

  // The PB file parsed (pb, parsed from pbText the first time).
  const draxen_check::PBFile& PbFile();
};

// Where the input comes from: its name as given, its text as read, and, for
// the pair, the path of its PB file.
struct InputFiles {
  std::string file;
  InputText input;
  std::string pbPath;
  // Clauses without a "p" or "h" line, read as WCNF because the name ends in
  // ".wcnf" (draxen_check::FormatByName).
  bool wcnfByName = false;
};

struct FormatEntry {
  Format format;
  const char* name;
  Comments comments;  // its comment lines, cut as the input is read
  // Loads the input and writes the files the engine reads: cnfPath and, but
  // for a CNF-only run, cnfPath + ".pb".  Throws draxen_opb::InputError (a
  // line of the input) or draxen_check::InputError (a line of the file it
  // names) on a malformed input.
  LoadedInput (*load)(InputFiles& files, const std::string& cnfPath);
};

// The table: one row per format.
const std::vector<FormatEntry>& FormatTable();
const FormatEntry& EntryOf(Format format);

// The format of the input: the one given (forced), else the one its lines
// name by the detector, a CNF file with a PB file beside it being the pair
// (files.pbPath is set for the pair); clauses without a "p" or "h" line are
// WCNF when the name ends in ".wcnf" (files.wcnfByName).  Throws
// draxen_check::InputError for an input whose format cannot be told.
Format ResolveFormat(InputFiles& files, const Format* forced);

const char* FormatName(Format format);
// "cnf", "opb", "wcnf" or "pair"; false for any other name.
bool ParseFormatName(const std::string& name, Format& format);

// The loaders of the table's rows.
LoadedInput LoadCnf(InputFiles& files, const std::string& cnfPath);
LoadedInput LoadPair(InputFiles& files, const std::string& cnfPath);
LoadedInput LoadOpb(InputFiles& files, const std::string& cnfPath);
LoadedInput LoadWcnf(InputFiles& files, const std::string& cnfPath);

// The name of the input as messages show it ("(standard input)" for "-"),
// and the last part of its path.
std::string Display(const std::string& file);
std::string BaseName(const std::string& path);

// The "v" lines of a CNF model: "v 1 -2 3 ... 0", wrapped into lines of
// about 80 characters.
void PrintCnfValues(std::ostream& out, int numVars, const Assignment& values);

}  // namespace draxen_run
