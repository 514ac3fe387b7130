/*
 * Turns the run's record into output: the readable report or its one-line summary, the assignment,
 * and key=value records for a front end. PrintReport runs at the end and calls the statistics and
 * assignment printers. CountersRecord builds its text from the same record and can be used during
 * a run, once the caller has refreshed the counters. What is shown depends on the option globals
 * as well as on the record.
 */
#include "driver/Report.h"

#include <cstdint>
#include <iostream>
#include <vector>

#include "driver/Outcome.h"
#include "ground/Control.h"
#include "ground/Options.h"
#include "search/Search.h"

namespace {

// One line of the statistics block: its label and what follows it.  The
// counters come from the run's record; only this table prints them.
struct StatLine {
  const char* label;
  // A plain function pointer suffices because the lambdas capture nothing: they reach the record
  // through R() and so print its values at the time of the call.
  void (*value)(std::ostream&);
  bool gapBefore;  // a blank line first
  bool pbOnly;     // only when PB constraints are read (not -c)
};

const Outcome& R() { return TheOutcome; }

// Some counters print as doubles (exact: they stay far below 2^53), so large
// ones come out in the stream's scientific form.
double D(int64_t counter) { return static_cast<double>(counter); }

// Row order is print order. At the stream's default precision a counter passed through D keeps six
// significant digits, so 1234567 shows as 1.23457e+06, while the integer rows show every digit.
const StatLine kStatLines[] = {
    {"Decisions     : ", [](std::ostream& o) { o << R().decisions; }, false, false},
    {"Implications  : ", [](std::ostream& o) { o << D(R().implications); }, false, false},
    {"Backtracks/NCR: ", [](std::ostream& o) { o << R().conflicts << " / " << R().ncrBacktracks; }, false, false},
    {"NCRB List/PB  : ", [](std::ostream& o) { o << R().ncrClause << " / " << R().ncrPB; }, false, false},
    {"Max Jump L/PB : ", [](std::ostream& o) { o << R().maxJumpClause << " / " << R().maxJumpPB; }, false, false},
    {"Heap Deletion : ", [](std::ostream& o) { o << R().heapDeletions; }, true, false},
    {"Insert/Rem    : ", [](std::ostream& o) { o << D(R().inserts) << " / " << D(R().removals); }, false, false},
    {"Lookups       : ", [](std::ostream& o) { o << D(R().lookups); }, false, false},
    {"Down/Ups      : ", [](std::ostream& o) { o << D(R().downs) << " / " << D(R().ups); }, false, false},
    {"# Learned CL  : ",
     [](std::ostream& o) {
       const Outcome& r = R();
       o << r.learned << "\tMin(" << r.minLearned << ") Max(" << r.maxLearned << ") ";
       // The average is left out when nothing was learned, since 0/0 would print as a NaN. With 4
       // clauses and 10 literals it prints Avg(2.5).
       if (r.learned != 0) o << "Avg(" << D(r.learnedLiterals) / D(r.learned) << ")";
     },
     false, false},
    {"# Deleted Cl  : ", [](std::ostream& o) { o << R().deleted; }, false, false},
    {"# Final CL    : ", [](std::ostream& o) { o << R().learned + R().inputClauses; }, false, false},
    {"# Total Lits  : ", [](std::ostream& o) { o << R().poolSize; }, false, false},
    {"Restarts Num  : ", [](std::ostream& o) { o << R().restarts; }, true, false},
    {"PB Impl       : ", [](std::ostream& o) { o << R().pbImplications; }, false, true},
    {"PB Conflicts  : ", [](std::ostream& o) { o << R().pbConflicts; }, false, true},
    {"Max Lits in PB Conflict: ", [](std::ostream& o) { o << R().pbLongestConflict; }, false, true},
};

}  // namespace

void PrintStatistics(std::ostream& out) {
  for (const StatLine& line : kStatLines) {
    // UsePB alone decides here, so the PB rows appear even when the record's pbCounted is false;
    // CountersRecord asks for both.
    if (line.pbOnly && !UsePB) continue;
    if (line.gapBefore) out << "\n";
    out << line.label;
    line.value(out);
    out << "\n";
  }
}

// Gives kind followed by space-separated pairs, such as "progress decisions=12 conflicts=3", with
// no line end. Values are written as exact integers, never in the scientific form of the
// statistics block.
std::string CountersRecord(const char* kind) {
  const Outcome& o = R();
  std::string r = kind;
  auto add = [&r](const char* key, int64_t value) {
    r += ' ';
    r += key;
    r += '=';
    r += std::to_string(value);
  };
  add("decisions", o.decisions);
  add("conflicts", o.conflicts);
  add("implications", o.implications);
  add("ncr_backtracks", o.ncrBacktracks);
  add("learned", o.learned);
  add("learned_literals", o.learnedLiterals);
  add("deleted", o.deleted);
  add("restarts", o.restarts);
  add("lookups", o.lookups);
  if (UsePB && o.pbCounted) {
    add("pb_implications", o.pbImplications);
    add("pb_conflicts", o.pbConflicts);
  }
  // Before a first solution this reports best=-1, whereas the final result record leaves the key
  // out.
  if (IncrementalPB) add("best", o.best);
  return r;
}

void PrintAssignment() {
  // Written a piece at a time: a header of millions of variables needs no
  // text of them all at once.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const std::vector<signed char>& model = R().model;
  // Entry 0 is not a variable, so a model of size 4 has 3. The empty case is tested first because
  // size() is unsigned and 0 - 1 would wrap.
  const int vars = model.empty() ? 0 : static_cast<int>(model.size() - 1);
  std::string out = "Variable Assignments Satisfying CNF Formula: \n";
  for (int v = 1; v <= vars; ++v) {
    // Only -1 counts as false; any other value, 0 included, prints as true. Values -1, 1, 1 for
    // variables 1 to 3 give "-1 2 3 ".
    if (model[v] == -1) out += '-';
    out += std::to_string(v);
    out += ' ';
    // Tested after a whole literal, so no number is split between pieces and a piece can run
    // slightly past kPiece.
    if (out.size() >= kPiece) {
      std::cout << out;
      out.clear();
    }
  }
  out += "\n\n";
  std::cout << out << std::flush;
  if (ReportFd >= 0) {
    std::string record = "solution";
    for (int v = 1; v <= vars; ++v) {
      // The blank goes before each literal here, since the record opens with the bare word
      // "solution".
      record += model[v] == -1 ? " -" : " ";
      record += std::to_string(v);
      if (record.size() >= kPiece) {
        WriteRecordPiece(record);
        record.clear();
      }
    }
    // Sends what is left after the last full piece, or the whole record if it stayed below kPiece.
    WriteRecord(record);
  }
}

void PrintReport(SearchResult result, const std::string& fileName, double buildTime, double searchTime) {
  std::ostream& out = std::cout;
  const Outcome& o = R();
  if (IncrementalPB) {
    // -1 stands for no solution found. After a time out the value printed is the best so far, not
    // a proven optimum, hence the mark added below.
    if (o.best == -1)
      out << "\nNo optimal solution";
    else
      out << "\nOptimal Soln  : " << o.best;
    if (result == SearchResult::TimeOut)
      out << "  *Search Not Complete - time out*\n";
    else
      out << std::endl;
  }
  if (!SummarizedOutput) {
    out << std::endl;
    out << "File Name     : " << fileName << "\n";
    if (result == SearchResult::Sat)
      out << "Result is     : SAT\n";
    else if (result == SearchResult::Unsat)
      out << "Result is     : UNS\n";
    else
      out << "Result is     : RES - Time out\n";
    out << "Build     Time: " << buildTime << std::endl;
    out << "Search    Time: " << searchTime << "\n\n";
    PrintStatistics(out);
    out << "\nTotal time = " << buildTime + searchTime << " sec"
        << "\n"
        << std::endl;
  } else {
    // A time out reads RES here and in the full report, but UNKNOWN in the front end's record.
    const char* word = result == SearchResult::Sat ? "SAT " : (result == SearchResult::Unsat ? "UNS " : "RES ");
    // The fields carry no labels, so a reader can tell them apart only by position; keep their
    // order when changing this line.
    out << "E"
        << " " << fileName << " " << word << buildTime << " " << searchTime << " " << o.decisions << " "
        << D(o.implications) << " " << o.conflicts << " " << o.ncrBacktracks << " " << D(o.lookups) << " "
        << D(o.pointers) << " " << o.poolTop << "\n";
  }
  if (PrintAssignments && result == SearchResult::Sat) PrintAssignment();
  // Pushes the readable text out before the result record is written.
  out.flush();
  std::string record = "result status=";
  record += result == SearchResult::Sat ? "SAT" : (result == SearchResult::Unsat ? "UNS" : "UNKNOWN");
  if (IncrementalPB && o.best != -1) record += " best=" + std::to_string(o.best);
  WriteRecord(record);
}
