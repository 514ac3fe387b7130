// File format (scanf-style lines; other lines are ignored):
//   # PBType : GE|SE|E     starts a constraint
//   # PBObj : MAX|MIN      marks the current constraint as the objective
//   # PBGoal : <int>       right-hand side
//   # NumCoef : <N>        N term lines follow: "v<signed literal> c<coef>"
// A goal or count must be one whole integer, and a term line must be one of
// the counted ones: the reader stops at anything it would otherwise misread.
#include "pb/PbFileReader.h"

#include <climits>
#include <string_view>

#include "ground/Fatal.h"
#include "ground/InputSource.h"
#include "ground/LineReader.h"
#include "ground/Pattern.h"

namespace {

const char* RangeProblem(PbWidth width) {
  return width == PbWidth::Bits32 ? "number out of the 32-bit range" : "number out of the 64-bit range";
}

// The count or goal of a "# NumCoef" or "# PBGoal" line (header is the line's
// pattern up to its colon).  The whole rest of the line, blanks around it
// aside, must be one integer: "# PBGoal : x" or "# NumCoef : 2.5" would
// otherwise read as nothing at all, or as a part of what was written.
// False when the line is not such a header.
bool HeaderValue(std::string_view line, std::string_view header, PbWidth width, const std::string& file, long lineNo,
                 PatternValues& values, long long& value) {
  if (MatchPattern(line, header, values) != PatternResult::Match) return false;
  std::string_view text = line.substr(values.end);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  const std::string name(header.substr(0, header.find(" :")));
  if (text.empty()) InputError(file, lineNo, "\"" + name + "\" line without a value");
  if (width == PbWidth::Bits32) {
    if (ParseInteger(text, INT_MIN, INT_MAX, value)) return true;
    if (ParseInteger(text, LLONG_MIN, LLONG_MAX, value)) InputError(file, lineNo, RangeProblem(width));
  } else {
    const WideParse parsed = ParseWideInteger(text, value);
    if (parsed == WideParse::Ok) return true;
    if (parsed == WideParse::OutOfRange) InputError(file, lineNo, RangeProblem(width));
  }
  InputError(file, lineNo, "\"" + name + "\" value \"" + std::string(text.substr(0, 40)) + "\" is not a whole integer");
}

// Outside the counted term lines only the lines that begin with '#' or 'v'
// can mean something (the patterns begin with them); the others are passed
// over as they stream.
bool SkipPBLine(char first, std::size_t blanksBefore) { return blanksBefore > 0 || (first != '#' && first != 'v'); }

}  // namespace

void ReadPbFile(InputSource& source, const std::string& file, int numVars, PbWidth width, PbFileSink& sink) {
  LineReader reader(source, file);
  std::string_view line;
  PatternValues values;
  const char* const termPattern = width == PbWidth::Bits32 ? "v%d c%d" : "v%D c%D";
  bool haveConstraint = false;
  // The current constraint's last "# NumCoef" line and its count (line 0:
  // none yet): a term line outside the counted ones is named against it.
  long countLine = 0;
  long long lastCount = 0;
  long long value = 0;
  while (reader.Next(line, SkipPBLine)) {
    const long lineNo = reader.LineNumber();
    if (MatchPattern(line, "# PBType : %s", values) == PatternResult::Match) {
      countLine = 0;
      const std::string_view type = values.words[0];
      const bool isGE = type == "GE" || type == "E";
      const bool isSE = type == "SE" || type == "E";
      if (!isGE && !isSE) PBTypeUnknown(file, lineNo, std::string(type));
      sink.OpenConstraint(lineNo, isGE, isSE);
      haveConstraint = true;
      continue;
    }
    if (MatchPattern(line, "# PBObj : %s", values) == PatternResult::Match) {
      if (!haveConstraint)
        CheckFailed(file, lineNo, "readPBFile", "pbconstraint", "objective line before any \"# PBType\" line");
      // Any other word marks nothing.
      const std::string_view kind = values.words[0];
      if (kind == "MAX") sink.MarkObjective(ObjectiveKind::Max);
      if (kind == "MIN") sink.MarkObjective(ObjectiveKind::Min);
      continue;
    }
    if (HeaderValue(line, "# PBGoal :", width, file, lineNo, values, value)) {
      if (!haveConstraint)
        CheckFailed(file, lineNo, "readPBFile", "pbconstraint", "goal line before any \"# PBType\" line");
      sink.SetGoal(value, lineNo);
      continue;
    }
    if (HeaderValue(line, "# NumCoef :", width, file, lineNo, values, value)) {
      if (!haveConstraint) InputError(file, lineNo, "\"# NumCoef\" line before any \"# PBType\" line");
      const long long count = value;
      countLine = lineNo;
      lastCount = count;
      for (long long k = 0; k < count; ++k) {
        if (!reader.Next(line))
          InputError(
              file, reader.LineNumber(),
              "the file ends after " + std::to_string(k) + " of " + std::to_string(count) + " announced term lines");
        const long termLine = reader.LineNumber();
        const PatternResult r = MatchPattern(line, termPattern, values);
        if (r == PatternResult::Overflow) InputError(file, termLine, RangeProblem(width));
        if (r != PatternResult::Match) InputError(file, termLine, "expected a term line \"v<literal> c<coefficient>\"");
        const long long lit = values.ints[0];
        const long long coef = values.ints[1];
        if (lit == 0 || lit > numVars || lit < -static_cast<long long>(numVars))
          InputError(file, termLine,
                     "term variable " + std::to_string(lit) + " outside the " + std::to_string(numVars) +
                         " variables of the CNF file");
        if (coef == 0) CheckFailed(file, termLine, "readPBFile", "vCoef != 0", "zero coefficient");
        sink.AddTerm(lit, coef, termLine);
      }
      continue;
    }
    // Any other line is ignored, except a term line: outside the counted
    // ones it would be dropped without a word.
    if (MatchPattern(line, "v%d", values) != PatternResult::NoMatch) {
      if (countLine == 0) InputError(file, lineNo, "term line not announced by a \"# NumCoef\" line");
      InputError(file, lineNo,
                 "term line beyond the " + std::to_string(lastCount) + " announced by \"# NumCoef\" on line " +
                     std::to_string(countLine));
    }
  }
}

void ReadPbFile(const std::string& file, int numVars, PbWidth width, PbFileSink& sink) {
  const OpenedInput input = OpenInput(file);
  if (!input) PBOpenFailed(file);
  ReadPbFile(*input.source, file, numVars, width, sink);
}
