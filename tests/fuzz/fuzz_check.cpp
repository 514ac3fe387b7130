// draxen-check's readers on arbitrary bytes: the first byte picks the reader
// (the CNF, OPB or WCNF input, or an answer in the competition conventions),
// the rest is the text.  For an answer, the second byte picks the form of
// its "v" lines and the number of variables.  A rejected text is an expected
// outcome; anything else the readers do (a crash, undefined behaviour, an
// exception of another kind) is a finding.
#include <cstdint>
#include <string>

#include "check/CheckAnswer.h"
#include "check/CheckOpb.h"
#include "check/CheckReaders.h"
#include "check/CheckWcnf.h"

namespace {

void ReadAnswer(const std::string& text, unsigned char pick) {
  using namespace draxen_check;
  static const VForm kForms[] = {VForm::kNumbers, VForm::kNumbersOrBits, VForm::kNames};
  LineSource in("fuzz.out", text);
  AnswerCollector answers("fuzz.out");
  std::string line;
  while (in.Next(line)) answers.Add(line, in.Number());
  const CompetitionAnswer answer = answers.Last();
  (void)ReadVLines("fuzz.out", answer, kForms[pick % 3], pick / 3 % 24, "fuzz.in");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  try {
    switch (data[0] % 4) {
      case 0:
        (void)draxen_check::ReadCnfText("fuzz.cnf", text);
        break;
      case 1:
        (void)draxen_check::ReadOpbText("fuzz.opb", text);
        break;
      case 2:
        (void)draxen_check::ReadWcnfText("fuzz.wcnf", text);
        break;
      default:
        ReadAnswer(text, data[1]);
    }
  } catch (const draxen_check::InputError&) {
  }
  return 0;
}
