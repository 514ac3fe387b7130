#include "formats/Formats.h"

namespace draxen_run {

const std::vector<FormatEntry>& FormatTable() {
  static const std::vector<FormatEntry> table = {
      {Format::kCnf, "cnf", Comments::kDimacs, LoadCnf},
      {Format::kOpb, "opb", Comments::kOpb, LoadOpb},
      {Format::kWcnf, "wcnf", Comments::kDimacs, LoadWcnf},
      {Format::kPair, "pair", Comments::kDimacs, LoadPair},
  };
  return table;
}

const FormatEntry& EntryOf(Format format) {
  for (const FormatEntry& entry : FormatTable())
    if (entry.format == format) return entry;
  return FormatTable().front();  // every format has its row
}

const char* FormatName(Format format) { return EntryOf(format).name; }

bool ParseFormatName(const std::string& name, Format& format) {
  for (const FormatEntry& entry : FormatTable())
    if (name == entry.name) {
      format = entry.format;
      return true;
    }
  return false;
}

Format ResolveFormat(InputFiles& files, const Format* forced) {
  const std::string& file = files.file;
  Format format = forced != nullptr ? *forced : Format::kCnf;
  if (forced == nullptr) {
    const draxen_check::FormatDetector& detector = files.input.detector;
    // Headerless clauses: the name may tell (".wcnf"); standard input's "-" never does.
    const draxen_check::InputFormat told = draxen_check::FormatByName(detector, file);
    files.wcnfByName = told != detector.Format();
    switch (told) {
      case draxen_check::InputFormat::kCnf:
        format = Format::kCnf;
        break;
      case draxen_check::InputFormat::kOpb:
        format = Format::kOpb;
        break;
      case draxen_check::InputFormat::kWcnf:
        format = Format::kWcnf;
        break;
      case draxen_check::InputFormat::kHeaderless:
        throw draxen_check::InputError{Display(file), detector.DecidingLine(), draxen_check::HeaderlessProblem()};
      case draxen_check::InputFormat::kUnknown:
        throw draxen_check::InputError{Display(file), 0,
                                       "cannot tell the format (not DIMACS CNF, OPB or WCNF); give it with --format"};
    }
  }
  // "--format cnf" leaves the PB file aside; "--format pair" needs it.
  if (format == Format::kPair || (format == Format::kCnf && forced == nullptr)) {
    files.pbPath = draxen_check::PbCompanion(file);
    if (!files.pbPath.empty()) format = Format::kPair;
    if (format == Format::kPair && files.pbPath.empty()) files.pbPath = file + ".pb";
  }
  return format;
}

const draxen_check::PBFile& LoadedInput::PbFile() {
  if (!pb)
    pb = std::make_shared<const draxen_check::PBFile>(
        draxen_check::ReadPBText("instance.cnf.pb", pbText, judge->NumVars()));
  return *pb;
}

std::string Display(const std::string& file) { return file == "-" ? "(standard input)" : file; }

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace draxen_run
