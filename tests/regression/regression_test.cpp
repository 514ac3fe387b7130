// Fixed runs whose complete standard output, times masked, is stored: any
// change of a printed figure, decision or message shows up here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

struct Case {
  std::string name;
  std::vector<std::string> args;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The instances the cases read, kept in the tree so that the suite needs
// nothing beside the checkout.
const std::string kInputs = std::string(DRAXEN_SOURCE_DIR) + "/tests/regression/inputs";

std::vector<Case> LoadCases() {
  std::ifstream in(std::string(DRAXEN_SOURCE_DIR) + "/tests/regression/cases.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    Case c;
    c.name = line.substr(0, line.find_last_not_of(' ', bar - 1) + 1);
    std::istringstream words(line.substr(bar + 1));
    for (std::string w; words >> w;)
      c.args.push_back(Replace(Replace(w, "{inputs}", kInputs), "{src}", DRAXEN_SOURCE_DIR));
    cases.push_back(c);
  }
  return cases;
}

// CPU times and path prefixes vary from run to run and machine to machine.
std::string Mask(std::string out) {
  out = Replace(out, kInputs, "{inputs}");
  out = Replace(out, DRAXEN_SOURCE_DIR, "{src}");
  return MaskCpuTimes(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Regression, OutputsMatchTheStoredRuns) {
  const bool update = std::getenv("DRAXEN_UPDATE_GOLDEN") != nullptr;
  const std::vector<Case> cases = LoadCases();
  ASSERT_GE(cases.size(), 10u);
  for (const Case& c : cases) {
    RunResult r = RunDraxen(c.args);
    const std::string got = Mask(r.out) + "[exit " + std::to_string(r.status) + "]\n";
    const std::string path = std::string(DRAXEN_SOURCE_DIR) + "/tests/regression/expected/" + c.name + ".txt";
    if (update) {
      WriteFile(path, got);
      continue;
    }
    EXPECT_EQ(ReadFile(path), got) << "run " << c.name << " changed its output";
  }
}
