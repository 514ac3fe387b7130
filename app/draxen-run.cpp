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
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/EngineOptions.h"
#include "formats/Formats.h"
#include "formats/Goal.h"
#include "opb/Opb.h"
#include "run/Answer.h"
#include "run/Configs.h"
#include "run/Lineup.h"
#include "run/Worker.h"

namespace {

using namespace draxen_run;

const char kUsage[] =
    "usage: draxen-run [options] FILE [draxen options]\n"
    "\n"
    "Solves FILE (\"-\" for standard input) and answers in the SAT, PB and MaxSAT\n"
    "competitions' conventions. FILE may be DIMACS CNF, OPB, WCNF (classic with a\n"
    "\"p wcnf\" line, or the MaxSAT Evaluation form with \"h\" hard clauses), or\n"
    "draxen's own pair FILE + FILE.pb; each may be compressed with gzip, bzip2, xz\n"
    "or zstd. The format and the compression are recognised by content (clauses\n"
    "without a \"p\" or \"h\" line: WCNF when FILE's name ends in .wcnf, before any\n"
    "compression suffix).\n"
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

// The draxen options whose value is the next argument; any other argument
// after FILE that is not an option is a second file name.
bool TakesNext(const std::string& arg) { return EngineValueFollows(arg); }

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

// ------------------------------------------------------------ the run

[[noreturn]] void InputFail(const std::string& file, long line, const std::string& what) {
  Fail(Display(file) + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
}

int Main(int argc, char** argv) {
  CatchStopSignals();
  const FrontOptions o = ReadOptions(argc, argv);
  RefuseProofOverInput(o);
  const std::string solver = SolverPath();

  // The input, read once: its format forced or told by its content, and for
  // the pair the PB file beside it.
  InputFiles files;
  files.file = o.file;
  std::string error;
  if (!ReadInput(o.file, o.formatGiven ? EntryOf(o.format).comments : Comments::kDetect, files.input, error))
    Fail(error);
  Format format = o.format;
  try {
    format = ResolveFormat(files, o.formatGiven ? &o.format : nullptr);
  } catch (const draxen_check::InputError& e) {
    InputFail(o.file, e.line, e.problem);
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
  if (files.wcnfByName) SayComment("draxen-run: " + draxen_check::HeaderlessAsWcnfNote());
  if (format == Format::kPair && files.pbPath != o.file + ".pb")
    SayComment("draxen-run: the PB file is " + files.pbPath + " (there is no " + o.file + ".pb)");

  // Loaded once: the judge of the answers, the files the engine reads
  // (written once), the goal writer's PB file.
  LoadedInput loaded;
  try {
    loaded = EntryOf(format).load(files, cnfPath);
  } catch (const draxen_opb::InputError& e) {
    InputFail(o.file, e.line(), e.what());
  } catch (const draxen_check::InputError& e) {
    Fail(e.file + (e.line > 0 ? ":" + std::to_string(e.line) : "") + ": " + e.problem);
  }
  for (const std::string& note : loaded.notes) SayComment(note);
  if (loaded.known == KnownAnswer::kUnsatisfiable) {
    // Answered without the engine: a WCNF file with an empty hard clause.
    Verdict known;
    known.word = Verdict::Word::kUnsatisfiable;
    known.comments = {loaded.why};
    return SayVerdict(known, nullptr);
  }
  const Judge& judge = *loaded.judge;
  const ProblemKind kind = loaded.kind;

  const Config* chosen = o.config.empty() ? nullptr : FindConfig(o.config);
  // An input past the specified core's 32-bit limits runs on the fast core
  // only: that core is never handed it.
  const bool fastOnly = !loaded.pastSpecified.empty();
  if (fastOnly && chosen != nullptr && !RunsFastCore(*chosen))
    InputFail(o.file, loaded.pastSpecifiedLine,
              loaded.pastSpecified + "; the configuration " + chosen->name +
                  " runs on draxen's own core, whose limits are 32-bit (a fast-core configuration such as " +
                  FastDefaultName(kind) + " takes it)");
  if (fastOnly)
    SayComment("draxen-run: past the 32-bit limits of draxen's own core (line " +
               std::to_string(loaded.pastSpecifiedLine) + ": " + loaded.pastSpecified + "): fast-core workers only");
  const int jobs = o.jobs > 0 ? o.jobs : UsableCpus();
  if (jobs > 1 && !o.proof.empty() && !o.binaryProof.empty())
    UsageError("several workers write one proof: give --proof or --binary-proof, not both");

  // The workers: which ones, with which options (run/Lineup.h).
  LineupRequest request;
  request.kind = kind;
  request.jobs = jobs;
  request.chosen = chosen;
  request.fastOnly = fastOnly;
  request.solverOptions = o.solverOptions;
  request.proof = o.proof;
  request.binaryProof = o.binaryProof;
  request.dir = dir.path();
  request.cnfPath = cnfPath;
  Lineup lineup = LayOutWorkers(request);
  LinkWorkerFiles(lineup, request);
  for (const std::string& comment : lineup.comments) SayComment(comment);
  const bool single = jobs == 1;
  settings.workers = std::move(lineup.workers);
  std::unique_ptr<GoalFile> goals;
  // The goal writer reads the PB file within the specified core's limits:
  // a wider problem's workers do without it.
  if (kind == ProblemKind::kOpt && !single && !fastOnly) {
    goals = std::make_unique<GoalFile>(loaded.PbFile(), std::move(loaded.pbText));
    if (goals->usable())
      settings.tightenGoal = [&goals](const Assignment& best, const std::string& path) {
        return goals->Write(best, path);
      };
  }
  return RunAndAnswer(judge, settings);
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
