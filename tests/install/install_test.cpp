// The installed tree: cmake --install of this build folder into a scratch
// prefix, which is then moved elsewhere (nothing installed may depend on the
// place it was installed to), and programs built and run from the installed
// files alone: a CMake project through find_package(Draxen), the same
// program and the C example through pkg-config, the installed programs
// finding each other beside themselves, and the Python module when the
// build has one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using draxen_test::RunProgram;
using draxen_test::RunResult;

// The three constants come from macros set by the build. kSanitizer is empty when the build links
// no sanitizer, and the tests below branch on that.
const std::string kSource = DRAXEN_SOURCE_DIR;
const std::string kSanitizer = DRAXEN_SANITIZER_LINK;
const std::string kVersion = DRAXEN_VERSION;

// Splits at runs of blanks, tabs and newlines, so no word is empty. Quotes get no special
// treatment: a flag holding a quoted blank would come out as two words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Blank lines inside the text are kept as empty strings, while the final newline adds no extra
// line: "a\n\nb\n" gives three lines. The line count in ExpectLibraryAnswer relies on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An empty path, as for a tool without a configured place, counts as absent, so that callers can
// skip with one test.
bool Executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// The answers of examples/library.cpp and examples/ipasir.c (as
// tests/lib/programs_test.cpp checks them on the build folder's libraries).
void ExpectLibraryAnswer(const RunResult& r) {
  // ASSERT leaves only this helper, not the calling test. The two ASSERTs come first because the
  // lines are indexed below, which needs exactly four of them.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  // Both models are accepted, as the solver is free to pick either; the remaining lines have one
  // correct form each.
  EXPECT_TRUE(lines[0] == "SAT: x1=1 x2=0 x3=0" || lines[0] == "SAT: x1=0 x2=1 x3=0") << lines[0];
  EXPECT_EQ(lines[1], "UNSAT: failed 111");
  EXPECT_EQ(lines[2], "optimum 1 (proved)");
  EXPECT_EQ(lines[3], "error: assume: literal 0 is not a literal");
}

// The whole output is compared, since nothing in it is left to the solver's choice. 10 and 20 are
// the IPASIR codes for satisfiable and unsatisfiable.
void ExpectIpasirAnswer(const RunResult& r) {
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "draxen: 10\nx1=1 x2=2\nunder -2: 20, failed(-2)=1\nwith (-1 -2): 20\n");
}

// The suite installs once and the tests share the result through two static strings: prefix_ for
// where the tree lies and failure_ for why there is none. The tests only read the tree and write
// their own files into temporary folders, so their order does not matter.
class Installed : public ::testing::Test {
 protected:
  // One installation for the tests of this process.
  static void SetUpTestSuite() {
    // A failed installation is recorded here instead of asserted, so that SetUp can report the
    // output of cmake in each test.
    const std::string dir = draxen_test::MakeTempDir();
    const RunResult r = RunProgram(DRAXEN_CMAKE, {"--install", DRAXEN_BUILD_DIR, "--prefix", dir + "/installed"}, 300);
    // Returning early leaves prefix_ empty. Path("bin/draxen") would then be "/bin/draxen", a file
    // of the system, which is why no test body may run after a failure.
    if (r.status != 0) {
      failure_ = "cmake --install failed:\n" + r.out + r.err;
      return;
    }
    // Both names lie in the same temporary folder, so a plain rename is enough. Afterwards the old
    // path no longer exists, and anything that recorded it at installation fails to find its
    // files.
    fs::rename(dir + "/installed", dir + "/moved");
    prefix_ = dir + "/moved";
  }

  // A fatal failure in SetUp keeps googletest from running the test body, so the bodies can count
  // on a filled prefix_.
  void SetUp() override { ASSERT_EQ(failure_, ""); }

  static std::string Path(const std::string& relative) { return prefix_ + "/" + relative; }
  // The library folder is taken from the build's configuration, as its name differs between
  // systems (lib, lib64 or a folder per architecture).
  static std::string Lib() { return Path(DRAXEN_INSTALL_LIBDIR); }

  // Runs program with the environment variable `setting` (NAME=VALUE).
  static RunResult RunWith(const std::string& setting, const std::string& program,
                           const std::vector<std::string>& args) {
    // env sets the variable for the started program alone; the environment of the test process,
    // and with it the other tests, stays as it was.
    std::vector<std::string> all = {setting, program};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/env", all, 300);
  }

  // Set only once the move has succeeded.
  static std::string prefix_;
  // Empty means that the installation succeeded; otherwise it holds the message with the output of
  // cmake.
  static std::string failure_;
};

std::string Installed::prefix_;
std::string Installed::failure_;

TEST_F(Installed, EveryFileLandsInItsFolder) {
  const std::string lib = DRAXEN_INSTALL_LIBDIR;
  // The part before the first dot: A.B.C gives A. Without a dot, find returns npos and the whole
  // string is taken.
  const std::string major = kVersion.substr(0, kVersion.find('.'));
  for (const char* program : {"draxen", "draxen-run", "draxen-opb", "draxen-check", "draxen-campaign"})
    EXPECT_TRUE(Executable(Path(std::string("bin/") + program))) << program;
  // is_regular_file follows symbolic links, so this loop tells only that each name leads to a
  // file; which names must be links is checked below.
  for (const std::string& file :
       {lib + "/libdraxen.a", lib + "/libdraxen.so." + kVersion, lib + "/libipasirdraxen.a",
        lib + "/cmake/Draxen/DraxenConfig.cmake", lib + "/cmake/Draxen/DraxenConfigVersion.cmake",
        lib + "/cmake/Draxen/DraxenTargets.cmake", lib + "/pkgconfig/draxen.pc", lib + "/pkgconfig/ipasirdraxen.pc"})
    EXPECT_TRUE(fs::is_regular_file(Path(file))) << file;
  // The linker's name and the loader's (the SONAME) lead to the versioned file.
  for (const std::string& link : {std::string("/libdraxen.so"), "/libdraxen.so." + major}) {
    // is_symlink looks at the name itself, so a second copy of the library in place of the link
    // fails here.
    EXPECT_TRUE(fs::is_symlink(Lib() + link)) << link;
    // canonical resolves the whole chain, so the linker's name may lead to the file directly or by
    // way of the SONAME link.
    EXPECT_EQ(fs::canonical(Lib() + link), fs::canonical(Lib() + "/libdraxen.so." + kVersion)) << link;
  }
  // The public headers, and nothing of the sources' own.
  std::set<std::string> headers;
  // Paths are taken relative to include, so the set does not depend on the temporary folder.
  for (const auto& entry : fs::recursive_directory_iterator(Path("include")))
    if (entry.is_regular_file()) headers.insert(fs::relative(entry.path(), Path("include")).string());
  // Comparing whole sets catches a missing header as well as an additional one. A new public
  // header has to be entered here.
  EXPECT_EQ(headers, (std::set<std::string>{"draxen/draxen.hpp", "draxen/ipasir.h"}));
}

// Acts as a user's project would: configures, builds and runs a small project whose only knowledge
// of the library is the prefix it is given. Each step asserts the one before, as there is nothing
// to run after a failed build.
TEST_F(Installed, ACMakeProjectFindsThePackageAndLinksEachTarget) {
  if (!Executable(DRAXEN_CMAKE) || !Executable(DRAXEN_MAKE_PROGRAM))
    GTEST_SKIP() << "cmake or its build program (" DRAXEN_MAKE_PROGRAM ") is absent";
  const std::string source = draxen_test::MakeTempDir();
  const std::string build = draxen_test::MakeTempDir();
  // The examples are copied so that the project lies outside the source tree, where a quoted
  // include cannot pick up a header lying beside the original.
  fs::copy_file(kSource + "/examples/library.cpp", source + "/library.cpp");
  fs::copy_file(kSource + "/examples/ipasir.c", source + "/ipasir.c");
  // No include folder is named, so the headers have to come with the imported targets. The ${...}
  // parts are left for CMake to expand, and the STATUS line prints them for the check after the
  // configuration. library.cpp is built twice, once for each form of the library.
  draxen_test::WriteFile(source + "/CMakeLists.txt",
                         "cmake_minimum_required(VERSION 3.16)\n"
                         "project(UsesDraxen C CXX)\n"
                         "set(CMAKE_CXX_STANDARD 17)\n"
                         "find_package(Draxen " +
                             kVersion +
                             " REQUIRED)\n"
                             "message(STATUS \"Draxen_DIR=${Draxen_DIR} Draxen_VERSION=${Draxen_VERSION}\")\n"
                             "add_executable(library_shared library.cpp)\n"
                             "target_link_libraries(library_shared PRIVATE Draxen::draxen)\n"
                             "add_executable(library_static library.cpp)\n"
                             "target_link_libraries(library_static PRIVATE Draxen::draxen_static)\n"
                             "add_executable(ipasir ipasir.c)\n"
                             "target_link_libraries(ipasir PRIVATE Draxen::ipasir)\n");
  // The generator, build program and C++ compiler are those of the build under test, so that the
  // libraries meet a matching toolchain.
  const RunResult configure = RunProgram(
      DRAXEN_CMAKE,
      {"-S", source, "-B", build, "-G", DRAXEN_CMAKE_GENERATOR, "-DCMAKE_MAKE_PROGRAM=" DRAXEN_MAKE_PROGRAM,
       "-DCMAKE_CXX_COMPILER=" DRAXEN_CXX_COMPILER, "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_PREFIX_PATH=" + prefix_,
       // A sanitized library links only into a program with the sanitizer's runtime.
       "-DCMAKE_EXE_LINKER_FLAGS=" + kSanitizer},
      300);
  ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
  // The package found is the installed one, of this version.
  EXPECT_NE(configure.out.find("Draxen_DIR=" + Lib() + "/cmake/Draxen Draxen_VERSION=" + kVersion), std::string::npos)
      << configure.out;
  const RunResult built = RunProgram(DRAXEN_CMAKE, {"--build", build}, 300);
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  // No library path is set for these runs: CMake writes the folder of a linked shared library into
  // the run path of programs in a build tree.
  for (const char* program : {"library_shared", "library_static"}) {
    SCOPED_TRACE(program);
    ExpectLibraryAnswer(RunProgram(build + "/" + std::string(program), {}));
  }
  ExpectIpasirAnswer(RunProgram(build + "/ipasir", {}));
  // The shared one loads the installed libdraxen.so by its SONAME.
  const std::string major = kVersion.substr(0, kVersion.find('.'));
  // ldd prints "name => path" for each library. Matching the path as well as the name shows that
  // the loader takes the moved copy and not one from the build folder or the system.
  const RunResult ldd = RunProgram("/usr/bin/ldd", {build + "/library_shared"});
  EXPECT_NE(ldd.out.find("libdraxen.so." + major + " => " + Lib() + "/libdraxen.so." + major), std::string::npos)
      << ldd.out;
}

TEST_F(Installed, PkgConfigGivesTheFlagsOfEachLibrary) {
  const std::string pkgConfig = DRAXEN_PKG_CONFIG;
  if (!Executable(pkgConfig)) GTEST_SKIP() << "pkg-config is absent";
  // pkg-config searches this folder before its default ones, so a draxen installed on the system
  // does not get in front.
  const std::string path = "PKG_CONFIG_PATH=" + Lib() + "/pkgconfig";
  // One call for both packages prints a line for each, hence the version twice in the expected
  // text.
  const RunResult version = RunWith(path, pkgConfig, {"--modversion", "draxen", "ipasirdraxen"});
  EXPECT_EQ(version.out, kVersion + "\n" + kVersion + "\n") << version.err;
  const std::string dir = draxen_test::MakeTempDir();
  struct Case {
    const char* package;
    const char* compiler;  // the C example links with gcc: the .pc file names the C++ runtime
    std::vector<std::string> compile;
    void (*expect)(const RunResult&);
  };
  // Each row pairs a package with its example and the check of that example's output. The language
  // standards differ because the second example is compiled as C.
  const Case cases[] = {
      {"draxen", "/usr/bin/g++", {"-std=c++17", kSource + "/examples/library.cpp"}, ExpectLibraryAnswer},
      {"ipasirdraxen", "/usr/bin/gcc", {"-std=c99", kSource + "/examples/ipasir.c"}, ExpectIpasirAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    const RunResult flags = RunWith(path, pkgConfig, {"--cflags", "--libs", c.package});
    ASSERT_EQ(flags.status, 0) << flags.err;
    std::vector<std::string> args = c.compile;
    const std::vector<std::string> words = Words(flags.out);
    // The flags go after the source file: a linker takes from a static archive only what earlier
    // inputs still need, so libraries named first could leave symbols unresolved.
    args.insert(args.end(), words.begin(), words.end());
    // The shared library is found at run time through the program's run path.
    args.insert(args.end(), {"-Wl,-rpath," + Lib(), "-o", dir + "/" + c.package});
    // An empty string must not be passed on, as the compiler would take it for the name of an
    // input file.
    if (!kSanitizer.empty()) args.push_back(kSanitizer);
    const RunResult built = RunProgram(c.compiler, args, 300);
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    c.expect(RunProgram(dir + "/" + c.package, {}));
  }
}

TEST_F(Installed, TheProgramsFindEachOtherBesideThemselves) {
  const std::string cnf = kSource + "/examples/small.cnf";
  // draxen-run runs the draxen beside it.
  const RunResult run = RunProgram(Path("bin/draxen-run"), {"--jobs", "1", cnf});
  // 10 is the customary exit status of SAT solvers for a satisfiable formula.
  ASSERT_EQ(run.status, 10) << run.out << run.err;
  EXPECT_NE(run.out.find("\ns SATISFIABLE\n"), std::string::npos) << run.out;
  // Its model satisfies every clause, as the installed checker finds.
  std::set<int> model;
  // The "v" lines together give the model as signed literals. The 0 that ends them lands in the
  // set too, which the clause check has to allow for.
  for (const std::string& line : Lines(run.out))
    if (line.rfind("v ", 0) == 0)
      for (const std::string& word : Words(line.substr(2))) model.insert(std::stoi(word));
  // Takes each line of the example to be one whole clause; a clause spread over two lines would be
  // judged in halves.
  for (const std::string& line : Lines(draxen_test::ReadFileBytes(cnf))) {
    if (line.empty() || line[0] == 'c' || line[0] == 'p') continue;
    bool satisfied = false;
    // The closing 0 of the clause is passed over, since it would match the 0 in the set and make
    // every clause look satisfied. For the line "1 -2 0", a model with -2 is enough.
    for (const std::string& word : Words(line)) satisfied |= word != "0" && model.count(std::stoi(word)) > 0;
    EXPECT_TRUE(satisfied) << "falsified: " << line;
  }
  const std::string dir = draxen_test::MakeTempDir();
  draxen_test::WriteFile(dir + "/answer", run.out);
  const RunResult check = RunProgram(Path("bin/draxen-check"), {cnf, dir + "/answer"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // draxen-opb too.
  draxen_test::WriteFile(dir + "/small.opb", "* #variable= 2 #constraint= 1\nmin: +1 x1 +1 x2 ;\n+1 x1 +1 x2 >= 1 ;\n");
  // At least one of x1 and x2 must be true and each costs 1, so the minimum is 1. Status 30 is the
  // customary one for a proved optimum.
  const RunResult opb = RunProgram(Path("bin/draxen-opb"), {"solve", dir + "/small.opb"});
  EXPECT_EQ(opb.status, 30) << opb.out << opb.err;
  // The two lines are searched as one text, so the last value reported before the answer must be
  // 1.
  EXPECT_NE(opb.out.find("o 1\ns OPTIMUM FOUND\n"), std::string::npos) << opb.out;
  // draxen-campaign runs the draxen-run and draxen-check beside it.
  const std::string python = DRAXEN_PYTHON3;
  // Only the campaign is left out: everything above has been checked by now, and a failure there
  // still fails the test.
  if (!Executable(python)) GTEST_SKIP() << "python3 is absent: draxen-campaign is not run";
  std::vector<std::string> args = {
      Path("bin/draxen-campaign"), "run", "--results", dir + "/r.jsonl", "--cpu", "20", "--mem", "0", cnf};
  const RunResult campaign = RunProgram(python, args, 120);
  ASSERT_EQ(campaign.status, 0) << campaign.out << campaign.err;
  // The results are searched as text, so the blank after each colon is part of what is expected.
  const std::string results = draxen_test::ReadFileBytes(dir + "/r.jsonl");
  EXPECT_NE(results.find("\"answer\": \"SATISFIABLE\""), std::string::npos) << results;
  EXPECT_NE(results.find("\"verified\": true"), std::string::npos) << results;
}

TEST_F(Installed, ThePythonModuleImportsAndSolves) {
#ifndef DRAXEN_PYTHON_INSTALL_DIR
  // The macro for the module's folder exists only in builds that have the module, so the code
  // using it must not even be compiled otherwise.
  GTEST_SKIP() << "the build has no Python module (target draxen_python)";
#else
  if (!kSanitizer.empty())
    GTEST_SKIP() << "a sanitized extension module loads only into a python3 started with the sanitizer's runtime";
  const std::string python = DRAXEN_PYTHON3;
  if (!Executable(python)) GTEST_SKIP() << "python3 is absent";
  // The clauses (1 or 2) and (not 1) leave 2 true in every model. A failed Python assert ends the
  // interpreter with a nonzero status and its traceback in r.err. The path of the module is
  // printed for the check that follows.
  const RunResult r = RunWith("PYTHONPATH=" + Path(DRAXEN_PYTHON_INSTALL_DIR), python,
                              {"-c",
                               "import draxen\n"
                               "s = draxen.Solver()\n"
                               "s.add_clause([1, 2])\n"
                               "s.add_clause([-1])\n"
                               "assert s.solve() is True\n"
                               "assert 2 in s.get_model()\n"
                               "print(draxen.__file__)\n"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The module imported is the installed one.
  EXPECT_EQ(r.out.rfind(Path(DRAXEN_PYTHON_INSTALL_DIR) + "/", 0), 0u) << r.out;
#endif
}

}  // namespace
