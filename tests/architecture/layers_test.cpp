// The folders of src/ form floors: a folder includes only folders below it.
//
//   ground -> state -> decision -> pb -> deduce -> diagnose -> search
//          -> optimize -> fast -> driver -> lib
//
// fast, the second search core, sits beside the specified one rather than
// on it: besides its own folder it includes only ground, and of ground not
// the process's settings, control and objects (Options.h, Control.h,
// Objects.h): a fast solver is configured by data and owns its state.
//
// ground holds what every floor needs (options, fatal exits, timer, random
// draws, line reading, the object pointers); driver, the program's front end,
// is the top of the program; lib, the library's solver object and IPASIR
// functions over the fast core (include/draxen), sits above it.  Deduce
// calls into decision and pb, pb into decision, diagnose into deduce, Solve
// into the search's restarts.  The test reads the
// #include lines of every file under src/ and names each include that
// reaches up, so that a loop between folders cannot creep back in.
//
// The front end (app/) and the checker (tools/) form floors of their own,
// on the input library of src/ (ground/InputSource.h):
//
//   check -> common -> opb -> wcnf -> run -> formats -> the programs (app/*.cpp, tools/*.cpp)
//
// check is the checker's readers (tools/check), common what every part of
// the front end shares, opb the OPB reader and converter, wcnf the WCNF
// reader and converter (on opb's problem), run the runner, formats the input
// read once and the table of formats with their judges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFloors = {"ground", "state",    "decision", "pb",     "deduce", "diagnose",
                                          "search", "optimize", "fast",     "driver", "lib"};

// The front end's floors; "ground" stands for the input library, and
// "programs" for the files directly in app/ or tools/.
const std::vector<std::string> kFrontFloors = {"ground", "check", "common",  "opb",
                                               "wcnf",   "run",   "formats", "programs"};

int Floor(const std::string& folder, const std::vector<std::string>& floors = kFloors) {
  const auto it = std::find(floors.begin(), floors.end(), folder);
  return it == floors.end() ? -1 : static_cast<int>(it - floors.begin());
}

// The quoted target of an #include line ("" for any other line).
std::string IncludeTarget(const std::string& line) {
  std::size_t k = line.find_first_not_of(" \t");
  if (k == std::string::npos || line[k] != '#') return "";
  k = line.find_first_not_of(" \t", k + 1);
  if (k == std::string::npos || line.compare(k, 7, "include") != 0) return "";
  const std::size_t open = line.find('"', k + 7);
  if (open == std::string::npos) return "";  // <system> headers
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

// The layering faults of one file of folder `folder` with text `text`, one
// message per fault: "<file>: includes <target> (<folder> is below <other>)".
std::vector<std::string> Faults(const std::string& file, const std::string& folder, const std::string& text,
                                const std::vector<std::string>& floors = kFloors, const char* where = "src/") {
  std::vector<std::string> faults;
  const int own = Floor(folder, floors);
  if (own < 0) {
    faults.push_back(file + ": folder " + folder + " has no place in the order of floors");
    return faults;
  }
  const auto besideTheSpecifiedCore = [](const std::string& target) {
    if (target == "ground/Options.h" || target == "ground/Control.h" || target == "ground/Objects.h") return false;
    return target.rfind("ground/", 0) == 0 || target.rfind("fast/", 0) == 0;
  };
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string target = IncludeTarget(line);
    const std::size_t slash = target.find('/');
    if (slash == std::string::npos) continue;  // a header beside the file
    const std::string other = target.substr(0, slash);
    const int floor = Floor(other, floors);
    if (floor < 0)
      faults.push_back(file + ": includes " + target + " (folder " + other + " is not in " + where + ")");
    else if (&floors == &kFrontFloors && other == "ground" && target != "ground/InputSource.h" &&
             target != "ground/InputDecoders.h" && target != "ground/OptionNames.h")
      faults.push_back(file + ": includes " + target + " (of src/, only the input library and the option names)");
    else if (floor > own)
      faults.push_back(file + ": includes " + target + " (" + folder + " is below " + other + ")");
    else if (folder == "fast" && !besideTheSpecifiedCore(target))
      faults.push_back(file + ": includes " + target + " (fast uses only ground, without its settings and objects)");
  }
  return faults;
}

TEST(Layers, TheCheckerFindsIncludesThatReachUp) {
  struct Case {
    const char* folder;
    const char* text;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"driver", "#include \"ground/Fatal.h\"\n#include \"optimize/Solve.h\"\n#include <vector>\n", {}},
      {"ground", "#include \"ground/Options.h\"\n#include \"Local.h\"\n", {}},
      {"state",
       "#include \"state/SolverState.h\"\n#include \"decision/Decision.h\"\n",
       {"f.cpp: includes decision/Decision.h (state is below decision)"}},
      {"pb", "  #  include \"deduce/Deduction.h\"\n", {"f.cpp: includes deduce/Deduction.h (pb is below deduce)"}},
      {"search",
       "#include \"optimize/Solve.h\"\n#include \"driver/Report.h\"\n",
       {"f.cpp: includes optimize/Solve.h (search is below optimize)",
        "f.cpp: includes driver/Report.h (search is below driver)"}},
      {"decision",
       "// #include \"deduce/Deduction.h\"\n#include \"misc/Thing.h\"\n",
       {"f.cpp: includes misc/Thing.h (folder misc is not in src/)"}},
      {"extra", "#include \"ground/Fatal.h\"\n", {"f.cpp: folder extra has no place in the order of floors"}},
      {"fast",
       "#include \"fast/Solver.h\"\n#include \"ground/Timer.h\"\n#include \"search/Search.h\"\n"
       "#include \"state/SolverState.h\"\n#include \"ground/Options.h\"\n#include \"ground/Control.h\"\n"
       "#include \"ground/Objects.h\"\n",
       {"f.cpp: includes search/Search.h (fast uses only ground, without its settings and objects)",
        "f.cpp: includes state/SolverState.h (fast uses only ground, without its settings and objects)",
        "f.cpp: includes ground/Options.h (fast uses only ground, without its settings and objects)",
        "f.cpp: includes ground/Control.h (fast uses only ground, without its settings and objects)",
        "f.cpp: includes ground/Objects.h (fast uses only ground, without its settings and objects)"}},
      {"optimize", "#include \"fast/Solver.h\"\n", {"f.cpp: includes fast/Solver.h (optimize is below fast)"}},
      {"driver", "#include \"fast/Solver.h\"\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Faults("f.cpp", c.folder, c.text), c.faults) << c.folder << ": " << c.text;
}

TEST(Layers, TheCheckerFindsIncludesThatReachUpInTheFrontEnd) {
  struct Case {
    const char* folder;
    const char* text;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"run", "#include \"opb/Opb.h\"\n#include \"run/Judge.h\"\n#include \"ground/InputSource.h\"\n", {}},
      {"programs", "#include \"run/Worker.h\"\n#include \"check/CheckReaders.h\"\n", {}},
      // The loop run/Formats.h -> opb/Opb.h -> run/Worker.h, seen from opb.
      {"opb", "#include \"run/Worker.h\"\n", {"f.h: includes run/Worker.h (opb is below run)"}},
      {"wcnf", "#include \"opb/Opb.h\"\n#include \"common/Limits.h\"\n", {}},
      {"wcnf", "#include \"run/Worker.h\"\n", {"f.h: includes run/Worker.h (wcnf is below run)"}},
      {"opb", "#include \"wcnf/Wcnf.h\"\n", {"f.h: includes wcnf/Wcnf.h (opb is below wcnf)"}},
      {"check", "#include \"common/Conventions.h\"\n", {"f.h: includes common/Conventions.h (check is below common)"}},
      {"run",
       "#include \"ground/Fatal.h\"\n",
       {"f.h: includes ground/Fatal.h (of src/, only the input library and the option names)"}},
      {"common",
       "#include \"ground/OptionNames.h\"\n#include \"ground/Options.h\"\n",
       {"f.h: includes ground/Options.h (of src/, only the input library and the option names)"}},
      {"common",
       "#include \"search/Search.h\"\n",
       {"f.h: includes search/Search.h (folder search is not in app/ or tools/)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Faults("f.h", c.folder, c.text, kFrontFloors, "app/ or tools/"), c.faults) << c.folder << ": " << c.text;
}

// Every C++ file of app/ and tools/ against the front end's floors.
TEST(Layers, NoFolderOfTheFrontEndIncludesOneAboveIt) {
  std::vector<std::string> faults;
  int files = 0;
  for (const char* top : {"app", "tools"}) {
    const fs::path root = fs::path(DRAXEN_SOURCE_DIR) / top;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const fs::path rel = entry.path().lexically_relative(root);
      const bool direct = std::next(rel.begin()) == rel.end();
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::vector<std::string> found =
          Faults(std::string(top) + "/" + rel.string(), direct ? "programs" : rel.begin()->string(), text.str(),
                 kFrontFloors, "app/ or tools/");
      faults.insert(faults.end(), found.begin(), found.end());
      ++files;
    }
  }
  EXPECT_GT(files, 20);  // the walk did see the sources
  std::string report;
  for (const std::string& f : faults) report += "  " + f + "\n";
  EXPECT_TRUE(faults.empty()) << "includes against the order of floors:\n" << report;
}

TEST(Layers, NoFolderOfSrcIncludesOneAboveIt) {
  const fs::path src = fs::path(DRAXEN_SOURCE_DIR) / "src";
  std::vector<std::string> faults;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = entry.path().lexically_relative(src);
    if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) {
      faults.push_back(rel.string() + ": a file directly in src/ belongs to no floor");
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> found = Faults(rel.string(), rel.begin()->string(), text.str());
    faults.insert(faults.end(), found.begin(), found.end());
    ++files;
  }
  EXPECT_GT(files, 40);  // the walk did see the sources
  std::string report;
  for (const std::string& f : faults) report += "  " + f + "\n";
  EXPECT_TRUE(faults.empty()) << "includes against the order of floors:\n" << report;
}

// The input library (draxen_input) is linked by programs that share nothing
// else with the solver: its files include only each other.
TEST(Layers, TheInputLibraryIncludesNothingOfTheSolver) {
  const std::vector<std::string> files = {"InputSource.h", "InputSource.cpp", "InputDecoders.h", "InputDecoders.cpp"};
  for (const std::string& name : files) {
    std::ifstream in(fs::path(DRAXEN_SOURCE_DIR) / "src" / "ground" / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line)) {
      const std::string target = IncludeTarget(line);
      if (target.empty()) continue;
      EXPECT_TRUE(target == "ground/InputSource.h" || target == "ground/InputDecoders.h") << name << ": " << line;
    }
  }
}

// The engine's option names (ground/OptionNames.h) are compiled into the
// front ends, which link nothing of the engine: the header includes only the
// standard library, and no source file goes with it.
TEST(Layers, TheOptionNamesAreHeaderOnly) {
  std::ifstream in(fs::path(DRAXEN_SOURCE_DIR) / "src" / "ground" / "OptionNames.h", std::ios::binary);
  ASSERT_TRUE(in);
  std::string line;
  int includes = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(IncludeTarget(line), "") << line;
    includes += line.rfind("#include <", 0) == 0;
  }
  EXPECT_GT(includes, 0);  // the walk did read the file
  EXPECT_FALSE(fs::exists(fs::path(DRAXEN_SOURCE_DIR) / "src" / "ground" / "OptionNames.cpp"));
}

// The front end reaches draxen-check's readers through one door,
// formats/Checker.h; the floors above say what may include what.
TEST(Layers, TheFrontEndReachesTheCheckerThroughOneDoor) {
  const fs::path app = fs::path(DRAXEN_SOURCE_DIR) / "app";
  std::vector<std::string> faults;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(app)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = entry.path().lexically_relative(app);
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (IncludeTarget(line).rfind("check/", 0) == 0 && rel != fs::path("formats/Checker.h"))
        faults.push_back(rel.string() + ": includes " + IncludeTarget(line));
    ++files;
  }
  EXPECT_GT(files, 15);  // the walk did see the sources
  std::string report;
  for (const std::string& f : faults) report += "  " + f + "\n";
  EXPECT_TRUE(faults.empty()) << "includes past the front end's door to the checker:\n" << report;
}

}  // namespace
