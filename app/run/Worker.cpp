#include "run/Worker.h"

#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "run/Answer.h"
#include "run/Race.h"

namespace draxen_run {

namespace {

// The solver's own warnings reach the user, each line once however many
// workers wrote it, prefixed with "draxen: ", its input named as the user
// named it.
void PassWarningsOn(const RunSettings& settings) {
  std::set<std::string> said;
  for (const Worker& w : settings.workers) {
    std::istringstream text(ReadText(w.errPath));
    for (std::string line; std::getline(text, line);) {
      if (line.empty()) continue;
      if (!settings.displayName.empty())
        for (std::size_t at; (at = line.find(w.cnfPath)) != std::string::npos;)
          line.replace(at, w.cnfPath.size(), settings.displayName);
      if (said.insert(line).second) {
        std::cout.flush();
        std::cerr << "draxen: " << line << "\n";
      }
    }
  }
}

}  // namespace

int RunAndAnswer(const Judge& judge, const RunSettings& settings) {
  if (settings.workers.empty() || settings.workers.size() > static_cast<std::size_t>(kMaxWorkers))
    throw std::runtime_error("between 1 and " + std::to_string(kMaxWorkers) + " workers can run");
  CatchStopSignals();
  if (StopSignal() != 0) {
    Verdict stopped;
    if (settings.frontEnd) stopped.comments.push_back("stopped before the solver started");
    return SayVerdict(stopped, &judge);
  }
  const Verdict verdict = Race(judge, settings);
  if (settings.frontEnd && verdict.word != Verdict::Word::kError) PassWarningsOn(settings);
  return SayVerdict(verdict, &judge);
}

}  // namespace draxen_run
