// DIMACS CNF and draxen's own pair, a CNF file and its ".pb" file: both read
// and judged by draxen-check's readers (formats/Checker.h), printed as
// "v 1 -2 ... 0".  Their text goes to the engine as it was read, comments
// cut.
#include <ostream>
#include <stdexcept>

#include "formats/Formats.h"

namespace draxen_run {

namespace {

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
  PairJudge(draxen_check::Cnf cnf, std::shared_ptr<const draxen_check::PBFile> pb)
      : CnfJudge(std::move(cnf)), pb_(std::move(pb)) {}
  bool Optimising() const override { return pb_->objective >= 0; }
  bool Maximising() const override { return pb_->objectiveKind == "MAX"; }
  std::string Violation(const Assignment& values) const override {
    std::string clause = CnfJudge::Violation(values);
    if (!clause.empty()) return clause;
    for (const draxen_check::PBBlock& b : pb_->blocks)
      if (!draxen_check::BlockHolds(b, draxen_check::TrueSum(b.terms, values)))
        return "the PB constraint of line " + std::to_string(b.typeLine) + " of the .pb file";
    return "";
  }
  std::int64_t Value(const Assignment& values) const override {
    return draxen_check::NormalisedValue(pb_->blocks[static_cast<std::size_t>(pb_->objective)], values);
  }
  std::string ValueName() const override { return "the objective"; }

 private:
  std::shared_ptr<const draxen_check::PBFile> pb_;
};

// Writes the CNF text for the engine, then parses it (the text goes).
draxen_check::Cnf WriteAndRead(InputFiles& files, const std::string& cnfPath, LoadedInput& loaded) {
  WriteText(cnfPath, files.input.text);
  draxen_check::Cnf cnf = draxen_check::ReadCnfText(Display(files.file), std::move(files.input.text));
  files.input.text = std::string();
  loaded.notes.push_back(std::to_string(cnf.numVars) + " variables, " + std::to_string(cnf.clauses.size()) +
                         " clauses");
  return cnf;
}

}  // namespace

LoadedInput LoadCnf(InputFiles& files, const std::string& cnfPath) {
  LoadedInput loaded;
  loaded.judge = std::make_unique<CnfJudge>(WriteAndRead(files, cnfPath, loaded));
  return loaded;
}

LoadedInput LoadPair(InputFiles& files, const std::string& cnfPath) {
  LoadedInput loaded;
  draxen_check::Cnf cnf = WriteAndRead(files, cnfPath, loaded);
  InputText pbInput;
  std::string error;
  if (!ReadInput(files.pbPath, Comments::kKeep, pbInput, error)) throw std::runtime_error(error);
  WriteText(cnfPath + ".pb", pbInput.text);
  auto pb =
      std::make_shared<const draxen_check::PBFile>(draxen_check::ReadPBText(files.pbPath, pbInput.text, cnf.numVars));
  loaded.notes.push_back(std::to_string(pb->blocks.size()) + " PB constraints" +
                         (pb->objective >= 0 ? ", an objective" : ""));
  loaded.kind = pb->objective >= 0 ? ProblemKind::kOpt : ProblemKind::kPB;
  if (loaded.kind == ProblemKind::kOpt) loaded.pbText = std::move(pbInput.text);
  loaded.pb = pb;
  loaded.judge = std::make_unique<PairJudge>(std::move(cnf), std::move(pb));
  return loaded;
}

void PrintCnfValues(std::ostream& out, int numVars, const Assignment& values) {
  // Written a piece at a time: millions of variables need no text of them
  // all at once.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string text;
  std::string line = "v";
  for (int v = 1; v <= numVars; ++v) {
    std::string lit = " " + std::string(values[static_cast<std::size_t>(v)] == 1 ? "" : "-") + std::to_string(v);
    if (line.size() + lit.size() > 80) {
      text += line + "\n";
      line = "v";
      if (text.size() >= kPiece) {
        out << text;
        text.clear();
      }
    }
    line += lit;
  }
  text += line + " 0\n";
  out << text;
}

}  // namespace draxen_run
