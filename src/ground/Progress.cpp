/*
 * Marks and legend are both produced by walking one table in order; a kind without a row prints
 * nothing. Each mark is flushed by itself, so it appears while the search is still running.
 */
#include "ground/Progress.h"

#include <iostream>

#include "ground/Options.h"

namespace {

struct MarkSpec {
  Progress kind;
  char mark;
  const char* meaning;  // the legend's word for it
};

// In the legend's order.
const MarkSpec kMarks[] = {
    {Progress::Decay, '*', "decay"},
    {Progress::Restart, '!', "restart"},
    {Progress::Rebuild, '|', "restart&ClDeletion"},
    {Progress::RandomBacktrack, 'B', "randomBacktrack"},
};

}  // namespace

void ProgressMark(Progress kind) {
  if (SummarizedOutput) return;
  for (const MarkSpec& spec : kMarks)
    if (spec.kind == kind) std::cout << spec.mark << std::flush;
}

std::string ProgressLegend() {
  std::string legend;
  for (const MarkSpec& spec : kMarks) {
    // The separator goes before every entry but the first.
    if (!legend.empty()) legend += ", ";
    legend += spec.mark;
    legend += '=';
    legend += spec.meaning;
  }
  return legend;
}
