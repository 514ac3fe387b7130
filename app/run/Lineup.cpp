#include "run/Lineup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace draxen_run {

namespace {

std::string Joined(const std::vector<std::string>& options) {
  std::string text;
  for (const std::string& option : options) text += " " + option;
  return text;
}

}  // namespace

Lineup LayOutWorkers(const LineupRequest& request) {
  const ProblemKind kind = request.kind;
  const int jobs = request.jobs;
  const std::string& cnfPath = request.cnfPath;
  const std::string& dir = request.dir;
  Lineup lineup;
  std::vector<std::string> common = {"-a", "-E"};
  if (kind == ProblemKind::kCnf) common.push_back("-c");
  if (kind == ProblemKind::kOpt) common.push_back("-I");
  // No CPU limit of the solver's own unless one is asked for: --time is the limit.
  common.insert(common.end(), {"-t", "2147483647"});

  const bool single = jobs == 1;
  long baseSeed = 1;
  std::vector<std::string> userOptions;
  for (std::size_t j = 0; j < request.solverOptions.size(); ++j) {
    const std::string& option = request.solverOptions[j];
    const bool separate = option == "-e" && j + 1 < request.solverOptions.size();
    if (!single && (separate || (option.size() > 2 && option.compare(0, 2, "-e") == 0))) {
      const std::string text = separate ? request.solverOptions[j + 1] : option.substr(2);
      char* end = nullptr;
      errno = 0;
      const long seed = std::strtol(text.c_str(), &end, 10);
      if (end != text.c_str() && *end == '\0' && errno == 0 && seed >= 0 && seed <= INT_MAX - kMaxWorkers) {
        baseSeed = seed;
        if (separate) ++j;
        continue;
      }
    }
    userOptions.push_back(option);
  }
  const std::string userText = Joined(userOptions);
  if (!single) lineup.comments.push_back("portfolio of " + std::to_string(jobs) + " workers");
  for (WorkerPlan plan : Portfolio(kind, jobs, request.chosen, request.fastOnly)) {
    plan.seed += static_cast<int>(baseSeed) - 1;
    const int k = static_cast<int>(lineup.workers.size()) + 1;
    Worker worker;
    std::vector<std::string> options;
    if (single) {
      worker.cnfPath = cnfPath;
      worker.errPath = dir + "/solver.err";
      options = plan.config->options;
    } else {
      const std::string wdir = dir + "/w" + std::to_string(k);
      worker.cnfPath = wdir + "/instance.cnf";
      worker.errPath = wdir + "/solver.err";
      options = WithSeed(*plan.config, plan.seed);
      options.insert(options.end(), plan.extra.begin(), plan.extra.end());
    }
    worker.args = {"-f", worker.cnfPath};
    worker.args.insert(worker.args.end(), common.begin(), common.end());
    worker.args.insert(worker.args.end(), options.begin(), options.end());
    if (single) {
      if (!request.proof.empty()) worker.args.insert(worker.args.end(), {"-P", request.proof});
      if (!request.binaryProof.empty()) worker.args.insert(worker.args.end(), {"-Q", request.binaryProof});
    } else if (!request.proof.empty() || !request.binaryProof.empty()) {
      worker.proofPath = dir + "/w" + std::to_string(k) + "/proof";
      worker.proofTarget = request.proof.empty() ? request.binaryProof : request.proof;
      worker.args.insert(worker.args.end(), {request.proof.empty() ? "-Q" : "-P", worker.proofPath});
    }
    worker.args.insert(worker.args.end(), userOptions.begin(), userOptions.end());
    const std::string shown = Joined(options) + userText;
    if (single) {
      worker.label = plan.config->name;
      lineup.comments.push_back("configuration " + plan.config->name + ":" +
                                (shown.empty() ? " (draxen's defaults)" : shown));
    } else {
      worker.label = plan.config->name + ", seed " + std::to_string(plan.seed) + ";" + shown +
                     "; one worker replays it: draxen-run --jobs 1 --config " + plan.config->name + " FILE -e " +
                     std::to_string(plan.seed) + Joined(plan.extra) + userText;
      lineup.comments.push_back("worker " + std::to_string(k) + ": " + plan.config->name + ":" + shown);
    }
    lineup.workers.push_back(worker);
  }
  return lineup;
}

void LinkWorkerFiles(const Lineup& lineup, const LineupRequest& request) {
  for (const Worker& worker : lineup.workers) {
    if (worker.cnfPath == request.cnfPath) continue;  // a single worker reads the run's files
    // The files are written once; a worker whose goal is moved gets a file
    // of its own in place of its link.
    std::filesystem::create_directory(std::filesystem::path(worker.cnfPath).parent_path());
    std::filesystem::create_symlink(request.cnfPath, worker.cnfPath);
    if (request.kind != ProblemKind::kCnf)
      std::filesystem::create_symlink(request.cnfPath + ".pb", worker.cnfPath + ".pb");
  }
}

std::vector<WorkerPlan> Portfolio(ProblemKind kind, int n, const Config* chosen, bool fastOnly) {
  std::vector<WorkerPlan> plans;
  if (chosen != nullptr) {
    for (int k = 0; k < n; ++k) plans.push_back(WorkerPlan{chosen, 1 + k, {}});
    return plans;
  }
  if (fastOnly && kind != ProblemKind::kCnf) {
    // Past the specified core's limits: the fast core's configurations only,
    // the same ones again with other seeds beyond them.
    const std::vector<const char*> fast = kind == ProblemKind::kOpt
                                              ? std::vector<const char*>{"fast-linear", "fast-hybrid", "fast-luby"}
                                              : std::vector<const char*>{"fast-pb", "fast", "fast-luby"};
    for (int k = 0; k < n; ++k) plans.push_back(WorkerPlan{FindConfig(fast[k % fast.size()]), 1 + k, {}});
    return plans;
  }
  // The lineup per kind, the default first; beyond it, the configurations
  // that make random choices come again with other seeds.
  std::vector<const char*> lineup;
  switch (kind) {
    case ProblemKind::kCnf:
      lineup = {"fast-luby", "fast", "fast-target", "restarts-wb-rk", "luby-phase"};
      break;
    case ProblemKind::kPB:
      lineup = {"fast-pb", "fast", "vsids", "fast-luby", "restarts-b"};
      break;
    case ProblemKind::kOpt:
      lineup = {"fast-linear", "fast-hybrid", "vsids-w", "fast-luby", "binary"};
      break;
  }
  for (int k = 0; k < n && k < static_cast<int>(lineup.size()); ++k)
    plans.push_back(WorkerPlan{FindConfig(lineup[k]), 1 + k, {}});
  const char* random[] = {"restarts-wb", "restarts-b", "short-learn", "restarts"};
  for (int k = static_cast<int>(plans.size()); k < n; ++k)
    plans.push_back(WorkerPlan{FindConfig(random[k % 4]), 1 + k, {}});
  // Ties between equal scores broken at random, by fewest or most pointers,
  // or last first: a rule of the specified core's decisions. The fast core
  // reads none of that core's tuning options (-b -D -B -G -S -s -w -z -l -L
  // -R -K -u -p -C -N -H), so its workers get no tie rule: their "c worker"
  // lines and their runs agree. The others keep the rule of their place.
  const char* tieRules[] = {"2", "3", "4", "1"};
  for (int k = 2; k < n; ++k) {
    WorkerPlan& plan = plans[static_cast<std::size_t>(k)];
    if (!RunsFastCore(*plan.config)) plan.extra = {"-b", tieRules[(k - 2) % 4]};
  }
  return plans;
}

std::vector<std::string> WithSeed(const Config& config, int seed) {
  std::vector<std::string> options;
  for (std::size_t k = 0; k < config.options.size(); ++k) {
    if (config.options[k] == "-e" && k + 1 < config.options.size()) {
      ++k;
      continue;
    }
    options.push_back(config.options[k]);
  }
  options.push_back("-e");
  options.push_back(std::to_string(seed));
  return options;
}

}  // namespace draxen_run
