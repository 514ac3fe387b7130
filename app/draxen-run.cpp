// draxen-run: the front end for everyday use. Reads a problem in any of the
// community formats (DIMACS CNF, OPB, WCNF, draxen's own CNF + ".pb" pair),
// compressed or not, from a file or standard input, runs draxen on it with a
// configuration chosen for its kind, and answers in the competitions'
// conventions (see kUsage).
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/CheckReaders.h"
#include "opb/Opb.h"
#include "run/Answer.h"
#include "run/Configs.h"
#include "run/Formats.h"
#include "run/Goal.h"
#include "run/Input.h"
#include "run/OpbSolve.h"
#include "run/Runner.h"

namespace {

using namespace draxen_run;

const char kUsage[] =
    "usage: draxen-run [options] FILE [draxen options]\n"
    "\n"
    "Solves FILE (\"-\" for standard input) and answers in the SAT, PB and MaxSAT\n"
    "competitions' conventions. FILE may be DIMACS CNF, OPB, WCNF (classic with a\n"
    "\"p wcnf\" line, or the MaxSAT Evaluation form with \"h\" hard clauses), or\n"
    "draxen's own pair FILE + FILE.pb; each may be compressed with gzip, bzip2, xz\n"
    "or zstd. The format and the compression are recognised by content.\n"
    "\n"
    "options:\n"
    "  --format F         cnf, opb, wcnf or pair, instead of recognising it\n"
    "  --time SECONDS     wall-clock limit; the best solution so far is the answer\n"
    "  --jobs N           a portfolio of N workers with diverse configurations and\n"
    "                     seeds; the first proved answer wins (default: the CPUs\n"
    "                     this process may use)\n"
    "  --share-after S    a worker whose best is worse than the best known starts\n"
    "                     again, asked for better, once it has run S seconds\n"
    "                     (default 1)\n"
    "  --config NAME      another configuration (--list-configs shows them); with\n"
    "                     several workers they differ in the seed\n"
    "  --list-configs     the configurations and the default of each kind\n"
    "  --proof FILE       a DRAT proof of the search (CNF input: draxen -P FILE)\n"
    "  --binary-proof FILE  the same in binary DRAT (draxen -Q FILE)\n"
    "  --progress SECONDS a progress line every SECONDS (default 5)\n"
    "  --quiet            no progress lines\n"
    "  -h, --help         this text\n"
    "Each long option may also be written --option=value.\n"
    "draxen options after FILE are passed on after the configuration's (-f, -v,\n"
    "-c, -a, -I and -E are set by draxen-run).\n"
    "\n"
    "output: \"c\" comment lines (the statistics as exact integers, progress),\n"
    "\"o <value>\" for each better solution as it is found (OPB objective, MaxSAT\n"
    "cost, or draxen's normalised objective for the pair), exactly one \"s\" line\n"
    "(SATISFIABLE, UNSATISFIABLE, OPTIMUM FOUND or UNKNOWN), and \"v\" lines:\n"
    "\"v 1 -2 ... 0\" for CNF and the pair, \"v x1 -x2 ...\" for OPB, \"v 0110...\"\n"
    "for WCNF. SIGINT or SIGTERM ends the run with the best solution so far.\n"
    "\n"
    "exit status: 10 satisfiable, 20 unsatisfiable, 30 optimum found, 0 unknown,\n"
    "1 error.\n";

// A usage error: thrown, like a failure, and said by main on one line.
struct UsageProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void UsageError(const std::string& problem) { throw UsageProblem(problem); }

// A failure of the run: thrown, so that the private folder goes on the way
// out; main says it.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// The draxen binary beside this program's own executable.
std::string SolverPath() {
  try {
    return draxen_run::SolverBeside();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

std::string Joined(const std::vector<std::string>& options) {
  std::string text;
  for (const std::string& option : options) text += " " + option;
  return text;
}

// The CPUs this process may run on (its affinity, as nproc counts them).
int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, std::min(kMaxWorkers, CPU_COUNT(&set)));
}

bool ReadSeconds(const std::string& text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && errno == 0 && seconds > 0 && seconds < 1e9;
}

struct FrontOptions {
  std::string file;
  bool formatGiven = false;
  Format format = Format::kCnf;
  double wallLimit = 0.0;
  double progressEvery = 5.0;
  std::string config;
  int jobs = 0;  // 0: the CPUs this process may use
  double shareAfter = 1.0;
  std::string proof, binaryProof;
  std::vector<std::string> solverOptions;
};

// The long options that take a value.
const char* const kValued[] = {"--format",      "--time",   "--progress", "--jobs",
                               "--share-after", "--config", "--proof",    "--binary-proof"};

bool Valued(const std::string& name) {
  for (const char* option : kValued)
    if (name == option) return true;
  return false;
}

// The draxen option letters whose value is the next argument; any other
// argument after FILE that is not an option is a second file name.
bool TakesNext(const std::string& arg) {
  return arg.size() == 2 && arg[0] == '-' && std::string("tBDbGSelLRu").find(arg[1]) != std::string::npos;
}

FrontOptions ReadOptions(int argc, char** argv) {
  FrontOptions o;
  int k = 1;
  for (; k < argc; ++k) {
    std::string arg = argv[k];
    // --option=value is --option value.
    std::string inlineValue;
    bool hasInline = false;
    const std::size_t eq = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
      if (arg == "--quiet" || arg == "--help" || arg == "--list-configs")
        UsageError("the option " + arg + " takes no value");
      if (!Valued(arg)) UsageError("unknown option " + arg);
    }
    auto value = [&](const std::string& option) -> std::string {
      if (hasInline) return inlineValue;
      if (k + 1 >= argc) UsageError(option + " needs a value");
      return argv[++k];
    };
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--list-configs") {
      PrintConfigs(std::cout);
      std::exit(0);
    } else if (arg == "--format") {
      const std::string name = value(arg);
      if (!ParseFormatName(name, o.format)) UsageError("unknown format " + name + " (cnf, opb, wcnf, pair)");
      o.formatGiven = true;
    } else if (arg == "--time") {
      const std::string text = value(arg);
      if (!ReadSeconds(text, o.wallLimit)) UsageError("--time needs a positive number of seconds, not " + text);
    } else if (arg == "--progress") {
      const std::string text = value(arg);
      if (!ReadSeconds(text, o.progressEvery)) UsageError("--progress needs a positive number of seconds, not " + text);
    } else if (arg == "--quiet") {
      o.progressEvery = 0.0;
    } else if (arg == "--jobs") {
      const std::string text = value(arg);
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(text.c_str(), &end, 10);
      if (end == text.c_str() || *end != '\0' || errno != 0 || n < 1 || n > kMaxWorkers)
        UsageError("--jobs needs a number of workers from 1 to " + std::to_string(kMaxWorkers) + ", not " + text);
      o.jobs = static_cast<int>(n);
    } else if (arg == "--share-after") {
      const std::string text = value(arg);
      if (!ReadSeconds(text, o.shareAfter) && text != "0")
        UsageError("--share-after needs a number of seconds, not " + text);
      if (text == "0") o.shareAfter = 0.0;
    } else if (arg == "--config") {
      o.config = value(arg);
      if (FindConfig(o.config) == nullptr) UsageError("unknown configuration " + o.config + " (see --list-configs)");
    } else if (arg == "--proof") {
      o.proof = value(arg);
    } else if (arg == "--binary-proof") {
      o.binaryProof = value(arg);
    } else if (arg == "-") {
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      UsageError("unknown option " + arg);
    } else {
      break;
    }
  }
  if (k >= argc) UsageError("no input file");
  o.file = argv[k];
  for (int j = k + 1; j < argc; ++j) {
    const std::string arg = argv[j];
    if (arg.size() >= 2 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
      const char letter = arg[1];
      if (letter == '-') UsageError("the option " + arg + " must come before the input file");
      if (letter == 'f' || letter == 'v' || letter == 'c')
        UsageError("the draxen option " + arg + " is not available through draxen-run");
      if (letter == 'P' || letter == 'Q') UsageError("write --proof FILE or --binary-proof FILE before the input file");
      if (letter == 'I' || letter == 'a' || letter == 'E') continue;  // set by draxen-run itself
    } else if (!(arg.size() >= 2 && arg[0] == '-') && !(j > k + 1 && TakesNext(argv[j - 1]))) {
      UsageError("a second input file " + arg + ": draxen-run solves one FILE, and draxen options follow it");
    }
    o.solverOptions.push_back(arg);
  }
  return o;
}

// The proof would empty the input itself (or its .pb companion): the same
// file, however it is reached.
void RefuseProofOverInput(const FrontOptions& o) {
  for (const std::string& proof : {o.proof, o.binaryProof}) {
    if (proof.empty() || o.file == "-") continue;
    struct stat p, in;
    if (stat(proof.c_str(), &p) != 0) continue;
    for (const std::string& input : {o.file, o.file + ".pb"})
      if (stat(input.c_str(), &in) == 0 && p.st_dev == in.st_dev && p.st_ino == in.st_ino)
        UsageError("the proof " + proof + " is the input file " + input + ", which writing the proof would destroy");
  }
}

// ------------------------------------------------------------ judges

// DIMACS CNF, judged by draxen-check's own reader.
class CnfJudge : public Judge {
 public:
  explicit CnfJudge(draxen_check::Cnf cnf) : cnf_(std::move(cnf)) {}
  int NumVars() const override { return cnf_.numVars; }
  bool Optimising() const override { return false; }
  std::string Violation(const Assignment& values) const override {
    for (const draxen_check::Clause& c : cnf_.clauses)
      if (!draxen_check::ClauseSatisfied(c, values)) return "the clause of line " + std::to_string(c.line);
    return "";
  }
  std::int64_t Value(const Assignment&) const override { return 0; }
  std::int64_t FromNormalised(std::int64_t trueSum) const override { return trueSum; }
  std::string ValueName() const override { return "the objective"; }
  void PrintValues(std::ostream& out, const Assignment& values) const override {
    PrintCnfValues(out, cnf_.numVars, values);
  }

 protected:
  draxen_check::Cnf cnf_;
};

// The pair: the clauses, then every PB block as written; the objective in
// draxen's normalised terms.
class PairJudge final : public CnfJudge {
 public:
  PairJudge(draxen_check::Cnf cnf, draxen_check::PBFile pb) : CnfJudge(std::move(cnf)), pb_(std::move(pb)) {}
  bool Optimising() const override { return pb_.objective >= 0; }
  bool Maximising() const override { return pb_.objectiveKind == "MAX"; }
  std::string Violation(const Assignment& values) const override {
    std::string clause = CnfJudge::Violation(values);
    if (!clause.empty()) return clause;
    for (const draxen_check::PBBlock& b : pb_.blocks)
      if (!draxen_check::BlockHolds(b, draxen_check::TrueSum(b.terms, values)))
        return "the PB constraint of line " + std::to_string(b.typeLine) + " of the .pb file";
    return "";
  }
  std::int64_t Value(const Assignment& values) const override {
    return draxen_check::NormalisedValue(pb_.blocks[static_cast<std::size_t>(pb_.objective)], values);
  }
  std::string ValueName() const override { return "the objective"; }

 private:
  draxen_check::PBFile pb_;
};

class MaxSatJudge final : public Judge {
 public:
  MaxSatJudge(const MaxSat& maxsat, const draxen_opb::Problem& problem, const draxen_opb::Conversion& conv)
      : maxsat_(maxsat), problem_(problem), conv_(conv) {}
  int NumVars() const override { return problem_.numVars; }
  bool Optimising() const override { return problem_.objective.present; }
  bool SolutionIsOptimum() const override { return !problem_.objective.present; }
  std::string Violation(const Assignment& values) const override {
    const long line = FirstFalsifiedHard(maxsat_, values);
    return line == 0 ? "" : "the hard clause of line " + std::to_string(line);
  }
  std::int64_t Value(const Assignment& values) const override {
    return static_cast<std::int64_t>(Cost(maxsat_, values));
  }
  std::int64_t FromNormalised(std::int64_t trueSum) const override {
    return conv_.valueMap.ToOpb(trueSum) + static_cast<std::int64_t>(maxsat_.constantCost);
  }
  std::string ValueName() const override { return "the MaxSAT cost"; }
  void PrintValues(std::ostream& out, const Assignment& values) const override {
    PrintMaxSatValues(out, maxsat_.numVars, values);
  }
  // A soft clause of more than one literal has its relaxation variable, in
  // the order of the soft clauses, after the input's variables: one whose
  // clause holds is set false, so that the solution's normalised value is
  // its cost and a goal set past it asks for better than that cost.
  void Tidy(Assignment& values) const override {
    int relax = maxsat_.numVars;
    for (const WeightedClause& soft : maxsat_.soft) {
      if (soft.lits.size() == 1) continue;
      ++relax;
      if (relax >= static_cast<int>(values.size())) return;
      for (int lit : soft.lits)
        if (values[static_cast<std::size_t>(std::abs(lit))] == (lit > 0 ? 1 : -1)) {
          values[static_cast<std::size_t>(relax)] = -1;
          break;
        }
    }
  }

 private:
  const MaxSat& maxsat_;
  const draxen_opb::Problem& problem_;
  const draxen_opb::Conversion& conv_;
};

// ------------------------------------------------------------ the run

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Display(const std::string& file) { return file == "-" ? "(standard input)" : file; }

[[noreturn]] void InputFail(const std::string& file, long line, const std::string& what) {
  Fail(Display(file) + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
}

int Main(int argc, char** argv) {
  CatchStopSignals();
  const FrontOptions o = ReadOptions(argc, argv);
  RefuseProofOverInput(o);
  const std::string solver = SolverPath();

  InputText input;
  std::string error;
  if (!ReadInput(o.file, input, error)) Fail(error);
  Format format;
  if (o.formatGiven) {
    format = o.format;
  } else {
    const std::optional<Format> found = DetectFormat(input.text);
    if (!found) Fail(Display(o.file) + ": cannot tell the format (not DIMACS CNF, OPB or WCNF); give it with --format");
    format = *found;
    if (format == Format::kCnf && o.file != "-" && std::filesystem::exists(o.file + ".pb")) format = Format::kPair;
  }
  if (format == Format::kPair && o.file == "-")
    Fail("the CNF + .pb pair is read from files, not from standard input: give the CNF file's name");
  if ((!o.proof.empty() || !o.binaryProof.empty()) && format != Format::kCnf)
    Fail(Display(o.file) + ": --proof needs a CNF input: proofs cover CNF-only runs, and this input is " +
         FormatName(format));

  TempDir dir("draxen-run-");
  const std::string cnfPath = dir.path() + "/instance.cnf";
  RunSettings settings;
  settings.solverPath = solver;
  settings.frontEnd = true;
  settings.displayName = Display(o.file);
  settings.wallLimit = o.wallLimit;
  settings.progressEvery = o.progressEvery;
  settings.shareAfter = o.shareAfter;

  SayComment("draxen-run: " + Display(o.file) + ": " + FormatName(format));

  // Each format gives the pair of files the solver reads, the kind of run
  // and the judge of its answers.
  std::unique_ptr<Judge> judge;
  draxen_opb::Problem problem;
  draxen_opb::Conversion conv;
  MaxSat maxsat;
  ProblemKind kind = ProblemKind::kCnf;
  try {
    switch (format) {
      case Format::kCnf:
      case Format::kPair: {
        WriteText(cnfPath, input.text);
        draxen_check::Cnf cnf = draxen_check::ReadCnf(cnfPath);
        SayComment(std::to_string(cnf.numVars) + " variables, " + std::to_string(cnf.clauses.size()) + " clauses");
        if (format == Format::kCnf) {
          judge = std::make_unique<CnfJudge>(std::move(cnf));
          break;
        }
        InputText pbText;
        if (!ReadInput(o.file + ".pb", pbText, error)) Fail(error);
        WriteText(cnfPath + ".pb", pbText.text);
        draxen_check::PBFile pb = draxen_check::ReadPB(cnfPath + ".pb", cnf.numVars);
        SayComment(std::to_string(pb.blocks.size()) + " PB constraints" + (pb.objective >= 0 ? ", an objective" : ""));
        kind = pb.objective >= 0 ? ProblemKind::kOpt : ProblemKind::kPB;
        judge = std::make_unique<PairJudge>(std::move(cnf), std::move(pb));
        break;
      }
      case Format::kOpb:
        problem = draxen_opb::ParseOpb(input.text);
        conv = draxen_opb::Convert(problem, draxen_opb::ConvertOptions(), BaseName(o.file));
        SayComment(std::to_string(problem.numVars) + " variables, " + std::to_string(problem.constraints.size()) +
                   " constraints" + (problem.objective.present ? ", an objective" : ""));
        kind = conv.hasObjective ? ProblemKind::kOpt : ProblemKind::kPB;
        judge = draxen_opb::MakeOpbJudge(problem, conv);
        break;
      case Format::kWcnf:
        maxsat = ParseWcnf(input.text);
        SayComment(std::to_string(maxsat.numVars) + " variables, " + std::to_string(maxsat.hard.size()) +
                   " hard clauses, " + std::to_string(maxsat.soft.size()) + " soft clauses" +
                   (maxsat.classic ? " (classic form)" : ""));
        if (maxsat.emptyHardLine != 0) {
          Verdict empty;
          empty.word = Verdict::Word::kUnsatisfiable;
          empty.comments = {"the hard clause of line " + std::to_string(maxsat.emptyHardLine) + " is empty"};
          return SayVerdict(empty, nullptr);
        }
        problem = MaxSatProblem(maxsat);
        conv = draxen_opb::Convert(problem, draxen_opb::ConvertOptions(), BaseName(o.file));
        kind = conv.hasObjective ? ProblemKind::kOpt : ProblemKind::kPB;
        judge = std::make_unique<MaxSatJudge>(maxsat, problem, conv);
        break;
    }
  } catch (const draxen_opb::InputError& e) {
    InputFail(o.file, e.line(), e.what());
  } catch (const draxen_check::InputError& e) {
    InputFail(e.file == cnfPath ? o.file : o.file + ".pb", e.line, e.problem);
  }
  if (format == Format::kOpb || format == Format::kWcnf) {
    WriteText(cnfPath, conv.cnfText);
    WriteText(cnfPath + ".pb", conv.pbText);
  }

  const Config* chosen = o.config.empty() ? nullptr : FindConfig(o.config);
  const int jobs = o.jobs > 0 ? o.jobs : UsableCpus();
  std::vector<std::string> common = {"-a", "-E"};
  if (kind == ProblemKind::kCnf) common.push_back("-c");
  if (kind == ProblemKind::kOpt) common.push_back("-I");
  // No CPU limit of the solver's own unless one is asked for: --time is the limit.
  common.insert(common.end(), {"-t", "2147483647"});
  if (jobs > 1 && !o.proof.empty() && !o.binaryProof.empty())
    UsageError("several workers write one proof: give --proof or --binary-proof, not both");

  // A portfolio of one or more workers. One runs its configuration as
  // listed, with the options after FILE as given, and writes the proof
  // itself. With more, a seed given after FILE is the first worker's and the
  // others count on from it; each reads its own copy of the PB file, whose
  // goal may be moved while the others run, and writes its own proof, the
  // winner's being copied to the user's file at the end.
  const bool single = jobs == 1;
  long baseSeed = 1;
  std::vector<std::string> userOptions;
  for (std::size_t j = 0; j < o.solverOptions.size(); ++j) {
    const std::string& option = o.solverOptions[j];
    const bool separate = option == "-e" && j + 1 < o.solverOptions.size();
    if (!single && (separate || (option.size() > 2 && option.compare(0, 2, "-e") == 0))) {
      const std::string text = separate ? o.solverOptions[j + 1] : option.substr(2);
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
  if (!single) SayComment("portfolio of " + std::to_string(jobs) + " workers");
  for (Slot slot : Portfolio(kind, jobs, chosen)) {
    slot.seed += static_cast<int>(baseSeed) - 1;
    const int k = static_cast<int>(settings.workers.size()) + 1;
    Worker worker;
    std::vector<std::string> options;
    if (single) {
      worker.cnfPath = cnfPath;
      worker.errPath = dir.path() + "/solver.err";
      options = slot.config->options;
    } else {
      const std::string wdir = dir.path() + "/w" + std::to_string(k);
      std::filesystem::create_directory(wdir);
      worker.cnfPath = wdir + "/instance.cnf";
      worker.errPath = wdir + "/solver.err";
      std::filesystem::create_symlink(cnfPath, worker.cnfPath);
      if (kind != ProblemKind::kCnf) std::filesystem::copy_file(cnfPath + ".pb", worker.cnfPath + ".pb");
      options = WithSeed(*slot.config, slot.seed);
      options.insert(options.end(), slot.extra.begin(), slot.extra.end());
    }
    worker.args = {"-f", worker.cnfPath};
    worker.args.insert(worker.args.end(), common.begin(), common.end());
    worker.args.insert(worker.args.end(), options.begin(), options.end());
    if (single) {
      if (!o.proof.empty()) worker.args.insert(worker.args.end(), {"-P", o.proof});
      if (!o.binaryProof.empty()) worker.args.insert(worker.args.end(), {"-Q", o.binaryProof});
    } else if (!o.proof.empty() || !o.binaryProof.empty()) {
      worker.proofPath = dir.path() + "/w" + std::to_string(k) + "/proof";
      worker.proofTarget = o.proof.empty() ? o.binaryProof : o.proof;
      worker.args.insert(worker.args.end(), {o.proof.empty() ? "-Q" : "-P", worker.proofPath});
    }
    worker.args.insert(worker.args.end(), userOptions.begin(), userOptions.end());
    const std::string shown = Joined(options) + userText;
    if (single) {
      worker.label = slot.config->name;
      SayComment("configuration " + slot.config->name + ":" + (shown.empty() ? " (draxen's defaults)" : shown));
    } else {
      worker.label = slot.config->name + ", seed " + std::to_string(slot.seed) + ";" + shown +
                     "; one worker replays it: draxen-run --jobs 1 --config " + slot.config->name + " FILE -e " +
                     std::to_string(slot.seed) + Joined(slot.extra) + userText;
      SayComment("worker " + std::to_string(k) + ": " + slot.config->name + ":" + shown);
    }
    settings.workers.push_back(worker);
  }
  std::unique_ptr<GoalFile> goals;
  if (kind == ProblemKind::kOpt && !single) {
    goals = std::make_unique<GoalFile>(cnfPath + ".pb", judge->NumVars());
    if (goals->usable())
      settings.tightenGoal = [&goals](const Assignment& best, const std::string& path) {
        return goals->Write(best, path);
      };
  }
  return RunAndAnswer(*judge, settings);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const UsageProblem& e) {
    std::cerr << "draxen-run: " << e.what() << " (draxen-run --help shows the usage)\n";
    return kExitError;
  } catch (const std::bad_alloc&) {
    return SayError("out of memory");
  } catch (const std::exception& e) {
    return SayError(e.what());
  }
}
