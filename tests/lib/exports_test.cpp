// What libdraxen.so shows the world: its dynamic symbols are the public API
// of draxen.hpp (namespace draxen, with the type information and virtual
// tables of its classes) and nothing of the fast core, the ground code or
// the standard library's template instances; its SONAME carries the major
// version.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using draxen_test::RunProgram;
using draxen_test::RunResult;

std::string Which(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
  return "";
}

std::string Demangle(const std::string& symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && text ? std::string(text.get()) : symbol;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(LibraryExports, TheSharedLibraryExportsThePublicApiAlone) {
  const std::string nm = Which("nm");
  if (nm.empty()) GTEST_SKIP() << "nm (binutils) is absent: the exported symbols are not listed";
  const RunResult r = RunProgram(nm, {"-D", "--defined-only", DRAXEN_LIB_SHARED});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> exported;
  std::string wrong;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address, type, symbol;
    if (!(words >> address >> type >> symbol)) continue;
    symbol = symbol.substr(0, symbol.find('@'));  // a version suffix, if any
    const std::string name = Demangle(symbol);
    exported.insert(name);
    const bool api = StartsWith(name, "draxen::") || StartsWith(name, "typeinfo for draxen::") ||
                     StartsWith(name, "typeinfo name for draxen::") || StartsWith(name, "vtable for draxen::");
    // The solver's private implementation is in namespace draxen but no
    // part of the API.
    const bool internal = name.find("draxen::Solver::Impl") != std::string::npos;
    // What the toolchain adds to every shared object.
    const bool runtime =
        name == "_init" || name == "_fini" || name == "_edata" || name == "_end" || name == "__bss_start";
    if ((!api || internal) && !runtime) wrong += "  " + name + "\n";
  }
  EXPECT_TRUE(wrong.empty()) << "exported beside the public API:\n" << wrong;
  // The API itself is there: a constructor, members of each part of
  // draxen.hpp, and draxen::Error's type, which a program catches by.
  for (const char* wanted :
       {"draxen::Solver::Solver(draxen::Options const&)", "draxen::Solver::~Solver()", "draxen::Solver::add(int)",
        "draxen::Solver::solve()", "draxen::Solver::val(int) const", "draxen::Solver::interrupt()",
        "draxen::Options::Presets[abi:cxx11]()", "typeinfo for draxen::Error"})
    EXPECT_EQ(exported.count(wanted), 1u) << "not exported: " << wanted;
}

TEST(LibraryExports, TheSonameCarriesTheMajorVersion) {
  const std::string objdump = Which("objdump");
  if (objdump.empty()) GTEST_SKIP() << "objdump (binutils) is absent: the SONAME is not read";
  const RunResult r = RunProgram(objdump, {"-p", DRAXEN_LIB_SHARED});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string version = DRAXEN_VERSION;
  const std::string soname = "libdraxen.so." + version.substr(0, version.find('.'));
  std::istringstream lines(r.out);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key, value;
    if (words >> key >> value && key == "SONAME") found = value;
  }
  EXPECT_EQ(found, soname);
  // The file is libdraxen.so.VERSION; libdraxen.so (the linker's name) and
  // the SONAME (the loader's) lead to it.
  const fs::path file = DRAXEN_LIB_SHARED;
  EXPECT_EQ(file.filename(), "libdraxen.so." + version);
  for (const std::string& name : {std::string("libdraxen.so"), soname}) {
    EXPECT_TRUE(fs::is_symlink(file.parent_path() / name)) << name;
    EXPECT_EQ(fs::canonical(file.parent_path() / name), fs::canonical(file)) << name;
  }
}

}  // namespace
