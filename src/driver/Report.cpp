#include "driver/Report.h"

#include <iostream>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Control.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/SolverState.h"

namespace {

// One line of the statistics block: its label and what follows it.  The
// counters stay with the objects that count; only this table prints them.
struct StatLine {
  const char* label;
  void (*value)(std::ostream&);
  bool gapBefore;  // a blank line first
  bool pbOnly;     // only when PB constraints are read (not -c)
};

const Decision& Dec() { return *TheDecision; }
const Deduction& Ded() { return *TheDeduction; }
const Diagnose& Dia() { return *TheDiagnose; }

// The deduction counters are long long but print as doubles (exact: they stay
// far below 2^53), so large ones come out in the stream's scientific form.
double D(long long counter) { return static_cast<double>(counter); }

const StatLine kStatLines[] = {
    {"Decisions     : ", [](std::ostream& o) { o << Dec().decisionCount; }, false, false},
    {"Implications  : ", [](std::ostream& o) { o << D(Ded().implications); }, false, false},
    {"Backtracks/NCR: ", [](std::ostream& o) { o << Dia().backtracks << " / " << Dia().ncrBacktracks; }, false, false},
    {"NCRB List/PB  : ", [](std::ostream& o) { o << Dia().ncrClause << " / " << Dia().ncrPB; }, false, false},
    {"Max Jump L/PB : ", [](std::ostream& o) { o << Dia().maxJumpClause << " / " << Dia().maxJumpPB; }, false, false},
    {"Heap Deletion : ", [](std::ostream& o) { o << Dec().heapDeletions; }, true, false},
    {"Insert/Rem    : ", [](std::ostream& o) { o << D(Ded().inserts) << " / " << D(Ded().removals); }, false, false},
    {"Lookups       : ", [](std::ostream& o) { o << D(Ded().lookups); }, false, false},
    {"Down/Ups      : ", [](std::ostream& o) { o << D(Ded().downs) << " / " << D(Ded().ups); }, false, false},
    {"# Learned CL  : ",
     [](std::ostream& o) {
       const Diagnose& g = Dia();
       o << g.learnedCount << "\tMin(" << g.minLearnedSize << ") Max(" << g.maxLearnedSize << ") ";
       if (g.learnedCount != 0) o << "Avg(" << g.totalLearnedLits / static_cast<double>(g.learnedCount) << ")";
     },
     false, false},
    {"# Deleted Cl  : ", [](std::ostream& o) { o << Dia().deletedClauses; }, false, false},
    {"# Final CL    : ", [](std::ostream& o) { o << Dia().learnedCount + NumClauses; }, false, false},
    {"# Total Lits  : ", [](std::ostream& o) { o << LitPool.size(); }, false, false},
    {"Restarts Num  : ", [](std::ostream& o) { o << RestartCount; }, true, false},
    {"PB Impl       : ", [](std::ostream& o) { o << ThePBConst->numPBImpl; }, false, true},
    {"PB Conflicts  : ", [](std::ostream& o) { o << ThePBConst->numPBConflicts; }, false, true},
    {"Max Lits in PB Conflict: ", [](std::ostream& o) { o << ThePBConst->maxLitsInPBConflict; }, false, true},
};

}  // namespace

void PrintStatistics(std::ostream& out) {
  for (const StatLine& line : kStatLines) {
    if (line.pbOnly && !UsePB) continue;
    if (line.gapBefore) out << "\n";
    out << line.label;
    line.value(out);
    out << "\n";
  }
}

std::string CountersRecord(const char* kind) {
  const Decision& dec = Dec();
  const Deduction& ded = Ded();
  const Diagnose& dia = Dia();
  std::string r = kind;
  auto add = [&r](const char* key, long long value) {
    r += ' ';
    r += key;
    r += '=';
    r += std::to_string(value);
  };
  add("decisions", dec.decisionCount);
  add("conflicts", dia.backtracks);
  add("implications", ded.implications);
  add("ncr_backtracks", dia.ncrBacktracks);
  add("learned", dia.learnedCount);
  add("learned_literals", static_cast<long long>(dia.totalLearnedLits));
  add("deleted", dia.deletedClauses);
  add("restarts", RestartCount);
  add("lookups", ded.lookups);
  if (UsePB && ThePBConst != nullptr) {
    add("pb_implications", ThePBConst->numPBImpl);
    add("pb_conflicts", ThePBConst->numPBConflicts);
  }
  if (IncrementalPB) add("best", BestObjective);
  return r;
}

void PrintAssignment() {
  // Written a piece at a time: a header of millions of variables needs no
  // text of them all at once.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string out = "Variable Assignments Satisfying CNF Formula: \n";
  for (int v = 1; v <= NumVars; ++v) {
    if (Vars.VarValue[v] == -1) out += '-';
    out += std::to_string(v);
    out += ' ';
    if (out.size() >= kPiece) {
      std::cout << out;
      out.clear();
    }
  }
  out += "\n\n";
  std::cout << out << std::flush;
  if (ReportFd >= 0) {
    std::string record = "solution";
    for (int v = 1; v <= NumVars; ++v) {
      record += Vars.VarValue[v] == -1 ? " -" : " ";
      record += std::to_string(v);
      if (record.size() >= kPiece) {
        WriteRecordPiece(record);
        record.clear();
      }
    }
    WriteRecord(record);
  }
}

void PrintReport(SearchResult result, const std::string& fileName, double buildTime, double searchTime) {
  std::ostream& out = std::cout;
  if (IncrementalPB) {
    if (BestObjective == -1)
      out << "\nNo optimal solution";
    else
      out << "\nOptimal Soln  : " << BestObjective;
    if (result == SearchResult::TimeOut)
      out << "  *Search Not Complete - time out*\n";
    else
      out << std::endl;
  }
  const Deduction& d = *TheDeduction;
  const Diagnose& g = *TheDiagnose;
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
    const char* word = result == SearchResult::Sat ? "SAT " : (result == SearchResult::Unsat ? "UNS " : "RES ");
    out << "E"
        << " " << fileName << " " << word << buildTime << " " << searchTime << " " << TheDecision->decisionCount << " "
        << static_cast<double>(d.implications) << " " << g.backtracks << " " << g.ncrBacktracks << " "
        << static_cast<double>(d.lookups) << " " << static_cast<double>(d.pointers) << " " << PoolTop << "\n";
  }
  if (PrintAssignments && result == SearchResult::Sat) PrintAssignment();
  out.flush();
  std::string record = "result status=";
  record += result == SearchResult::Sat ? "SAT" : (result == SearchResult::Unsat ? "UNS" : "UNKNOWN");
  if (IncrementalPB && BestObjective != -1) record += " best=" + std::to_string(BestObjective);
  WriteRecord(record);
}
