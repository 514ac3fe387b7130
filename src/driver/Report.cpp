#include "driver/Report.h"

#include <iostream>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/SolverState.h"

void PrintAssignment() {
  std::string out = "Variable Assignments Satisfying CNF Formula: \n";
  for (int v = 1; v <= NumVars; ++v) {
    if (Vars.VarValue[v] == -1) out += '-';
    out += std::to_string(v);
    out += ' ';
  }
  out += "\n\n";
  std::cout << out << std::flush;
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
    out << "Decisions     : " << TheDecision->decisionCount << std::endl;
    out << "Implications  : " << static_cast<double>(d.implications) << std::endl;
    out << "Backtracks/NCR: " << g.backtracks << " / " << g.ncrBacktracks << std::endl;
    out << "NCRB List/PB  : " << g.ncrClause << " / " << g.ncrPB << "\n";
    out << "Max Jump L/PB : " << g.maxJumpClause << " / " << g.maxJumpPB << "\n\n";
    TheDecision->PrintHeapStats();
    TheDeduction->PrintStats();
    TheDiagnose->PrintLearnStats();
    out << "\nRestarts Num  : " << RestartCount << std::endl;
    if (UsePB) {
      out << "PB Impl       : " << ThePBConst->numPBImpl << std::endl;
      out << "PB Conflicts  : " << ThePBConst->numPBConflicts << std::endl;
      out << "Max Lits in PB Conflict: " << ThePBConst->maxLitsInPBConflict << std::endl;
    }
    out << "\nTotal time = " << buildTime + searchTime << " sec" << "\n" << std::endl;
  } else {
    const char* word =
        result == SearchResult::Sat ? "SAT " : (result == SearchResult::Unsat ? "UNS " : "RES ");
    out << "E" << " " << fileName << " " << word << buildTime << " " << searchTime << " "
        << TheDecision->decisionCount << " " << static_cast<double>(d.implications) << " " << g.backtracks << " "
        << g.ncrBacktracks << " " << static_cast<double>(d.lookups) << " " << static_cast<double>(d.pointers) << " " << PoolTop << "\n";
  }
  if (PrintAssignments && result == SearchResult::Sat) PrintAssignment();
  out.flush();
}
