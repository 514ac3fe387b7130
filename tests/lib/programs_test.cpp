// Programs built against the library's archives the way a user builds them:
// the examples of examples/ (so that the README's code cannot rot), and the
// IPASIR applications of ../shared/third_party/ipasir/app linked with
// libipasirdraxen.a through their own makefiles, whose answers are checked
// against minisat's on the same formulas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using draxen_test::RunProgram;
using draxen_test::RunResult;

const std::string kSource = DRAXEN_SOURCE_DIR;

// A program on the PATH (RunProgram takes a path).
std::string Which(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
  return name;
}

// The flag a program needs to link against a sanitized library ("" in a
// plain build).
const std::string kSanitizer = DRAXEN_SANITIZER_LINK;

// Compiles and links with the C or C++ compiler, with the sanitizer's flag
// when the library has one; the compiler's words on failure.
void Build(const std::vector<std::string>& args) {
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (!kSanitizer.empty()) rest.push_back(kSanitizer);
  const RunResult r = RunProgram(Which(args[0]), rest, 300);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LibraryPrograms, TheCppExampleRunsOnTheStaticAndTheSharedLibrary) {
  const std::string dir = draxen_test::MakeTempDir();
  const fs::path shared = DRAXEN_LIB_SHARED;
  const std::vector<std::vector<std::string>> links = {
      {DRAXEN_LIB_STATIC},
      {"-L" + shared.parent_path().string(), "-ldraxen", "-Wl,-rpath," + shared.parent_path().string()}};
  for (std::size_t k = 0; k < links.size(); ++k) {
    const std::string program = dir + "/library" + std::to_string(k);
    std::vector<std::string> args = {
        "g++", "-std=c++17", "-Wall", "-Wextra", "-Werror", "-I" DRAXEN_INCLUDE_DIR, kSource + "/examples/library.cpp",
        "-o",  program};
    args.insert(args.end(), links[k].begin(), links[k].end());
    ASSERT_NO_FATAL_FAILURE(Build(args));
    const RunResult r = RunProgram(program, {});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    // Under -3 either x1 or x2 holds alone.
    EXPECT_TRUE(lines[0] == "SAT: x1=1 x2=0 x3=0" || lines[0] == "SAT: x1=0 x2=1 x3=0") << lines[0];
    EXPECT_EQ(lines[1], "UNSAT: failed 111");
    EXPECT_EQ(lines[2], "optimum 1 (proved)");
    EXPECT_EQ(lines[3], "error: assume: literal 0 is not a literal");
  }
}

TEST(LibraryPrograms, TheCExampleRunsOnTheIpasirArchive) {
  const std::string dir = draxen_test::MakeTempDir();
  ASSERT_NO_FATAL_FAILURE(Build({"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I" DRAXEN_INCLUDE_DIR, "-c",
                                 kSource + "/examples/ipasir.c", "-o", dir + "/ipasir.o"}));
  ASSERT_NO_FATAL_FAILURE(Build({"g++", dir + "/ipasir.o", DRAXEN_IPASIR_LIB, "-o", dir + "/ipasir"}));
  const RunResult r = RunProgram(dir + "/ipasir", {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "draxen: 10\nx1=1 x2=2\nunder -2: 20, failed(-2)=1\nwith (-1 -2): 20\n");
}

// The IPASIR applications, copied into a scratch tree laid out as their
// makefiles expect: app/<name> beside sat/draxen/libipasirdraxen.a.
class IpasirApps : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kApps)) GTEST_SKIP() << "no IPASIR applications at " << kApps << " (../shared is absent)";
    root = draxen_test::MakeTempDir();
    fs::create_directories(root + "/sat/draxen");
    fs::copy_file(DRAXEN_IPASIR_LIB, root + "/sat/draxen/libipasirdraxen.a");
    // The library needs the C++ runtime (and the sanitizer's, in a sanitized build).
    draxen_test::WriteFile(root + "/sat/draxen/LINK", "g++ -O1 " + kSanitizer);
    draxen_test::WriteFile(root + "/sat/draxen/LIBS", "-lpthread");
  }

  // Builds app `name` with its makefile; its path.
  std::string App(const std::string& name) {
    const std::string dir = root + "/app/" + name;
    fs::create_directories(dir);
    fs::copy(kApps + "/" + name, dir, fs::copy_options::recursive);
    const RunResult r =
        RunProgram(Which("make"),
                   {"-s", "-C", dir, "IPASIRSOLVER=draxen", "CFLAGS=-O1 -DNDEBUG -w " + kSanitizer, "CC=gcc", "CXX=g++",
                    // Some makefiles set their own LINK=g++: the command line's wins.
                    "LINK=g++ -O1 " + kSanitizer},
                   300);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return dir + "/" + name;
  }

  // minisat's answer on a CNF file: 10, 20, or 0 when minisat is absent.
  static int Minisat(const std::string& cnf) {
    if (!fs::exists("/usr/bin/minisat")) return 0;
    return RunProgram("/usr/bin/minisat", {"-verb=0", cnf}, 120).status;
  }

  const std::string kApps = std::string(DRAXEN_SHARED_IPASIR) + "/app";
  std::string root;
};

TEST_F(IpasirApps, GenipasatAgreesWithMinisat) {
  const std::string app = App("genipasat");
  // Its satisfiable input of 100 variables (those of 250 take seconds) and
  // 7 pigeons in 6 holes, unsatisfiable.
  std::string pigeons = "p cnf 42 133\n";
  for (int p = 0; p < 7; ++p) {
    for (int h = 0; h < 6; ++h) pigeons += std::to_string(p * 6 + h + 1) + " ";
    pigeons += "0\n";
  }
  for (int h = 0; h < 6; ++h)
    for (int p = 0; p < 7; ++p)
      for (int q = p + 1; q < 7; ++q)
        pigeons += std::to_string(-(p * 6 + h + 1)) + " " + std::to_string(-(q * 6 + h + 1)) + " 0\n";
  draxen_test::WriteFile(root + "/pigeons.cnf", pigeons);
  for (const std::string& cnf : {kApps + "/genipasat/inputs/sat100.cnf", root + "/pigeons.cnf"}) {
    SCOPED_TRACE(cnf);
    const RunResult r = RunProgram(app, {cnf}, 120);
    const bool sat = r.out.find("s SATISFIABLE") != std::string::npos;
    const bool unsat = r.out.find("s UNSATISFIABLE") != std::string::npos;
    ASSERT_TRUE(sat != unsat) << r.out << r.err;
    const int expected = Minisat(cnf);
    if (expected == 0) GTEST_SKIP() << "minisat is absent: the answers are not compared";
    EXPECT_EQ(sat ? 10 : 20, expected);
  }
}

TEST_F(IpasirApps, GenipabonesFindsBackbonesThatMinisatConfirms) {
  const std::string app = App("genipabones");
  const std::string cnf = kApps + "/genipabones/inputs/sat100.cnf";
  const RunResult r = RunProgram(app, {cnf}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<int> backbones;
  for (const std::string& line : Lines(r.out)) {
    int lit = 0;
    char rest[8] = {0};
    if (line.empty() || line[0] == 'c') continue;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %7s", &lit, rest), 2) << line;
    EXPECT_STREQ(rest, "0");
    backbones.push_back(lit);
  }
  EXPECT_NE(r.out.find("c Found " + std::to_string(backbones.size()) + " backbones"), std::string::npos) << r.out;
  if (Minisat(cnf) == 0) GTEST_SKIP() << "minisat is absent: the backbones are not confirmed";
  ASSERT_EQ(Minisat(cnf), 10);
  // A backbone's negation added to the formula leaves it unsatisfiable; a
  // few of them are checked.
  std::ifstream in(cnf);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t k = 0; k < backbones.size() && k < 4; ++k) {
    const std::string file = root + "/backbone.cnf";
    std::string body;
    int vars = 0, clauses = 0;
    for (const std::string& line : Lines(text)) {
      if (line.rfind("p cnf", 0) == 0) {
        std::sscanf(line.c_str(), "p cnf %d %d", &vars, &clauses);
        continue;
      }
      if (!line.empty() && line[0] != 'c') body += line + "\n";
    }
    draxen_test::WriteFile(file, "p cnf " + std::to_string(vars) + " " + std::to_string(clauses + 1) + "\n" + body +
                                     std::to_string(-backbones[k]) + " 0\n");
    EXPECT_EQ(Minisat(file), 20) << "not a backbone: " << backbones[k];
  }
}

TEST_F(IpasirApps, GenipaessentialsRunsToItsSummary) {
  const std::string app = App("genipaessentials");
  const RunResult r = RunProgram(app, {kApps + "/genipaessentials/inputs/sat100.cnf"}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Using the incremental SAT solver draxen."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SUMMARY:"), std::string::npos) << r.out;
}

TEST_F(IpasirApps, TheCheckersPass) {
  struct Case {
    const char* app;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"ipasir-check-conflict", {"1", "2"}},           {"ipasir-check-conflict", {"2", "1"}},
      {"ipasir-check-conflict", {"10", "30"}},         {"ipasir-check-iterative", {"300", "3", "3000"}},
      {"ipasir-check-satunsat", {"300", "3", "3000"}}, {"ipasir-check-satunsat", {"200000", "2", "30"}},
  };
  std::string built;
  std::string app;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.app) + " " + c.args[0]);
    if (built != c.app) {
      app = App(c.app);
      built = c.app;
    }
    const RunResult r = RunProgram(app, c.args, 120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  }
}

}  // namespace
