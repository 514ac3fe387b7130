/*
 * Writes comments, improved values and the final verdict on standard output, and turns the verdict
 * into an exit status. Notes and errors go to standard error after standard output is flushed, so
 * that the two keep their order. A failed write is remembered in the state of std::cout itself,
 * which OutputBroken reads.
 */
#include "run/Answer.h"

#include <iostream>

namespace draxen_run {

namespace {

bool Check() { return static_cast<bool>(std::cout); }

}  // namespace

bool OutputBroken() { return !Check(); }

void SayComment(const std::string& text) { std::cout << "c " << text << "\n"; }

void SayImproved(std::int64_t value) { std::cout << "o " << value << std::endl; }

void SayProgress(const std::string& text) { std::cout << "c progress " << text << std::endl; }

void SayNote(const std::string& text) {
  std::cout.flush();
  std::cerr << "draxen-run: " << text << "\n";
}

int SayError(const std::string& message) {
  std::cout.flush();
  std::cerr << "Error: " << message << "\n";
  return kExitError;
}

int SayVerdict(const Verdict& verdict, const Judge* judge) {
  using Word = Verdict::Word;
  if (verdict.word == Word::kError) {
    std::cout.flush();
    // back() is reached only for a non-empty trail; the newline is added when missing, so that
    // "Error:" starts its own line.
    if (!verdict.errorTrail.empty()) std::cerr << verdict.errorTrail << (verdict.errorTrail.back() == '\n' ? "" : "\n");
    return SayError(verdict.error);
  }
  for (const std::string& comment : verdict.comments) SayComment(comment);
  if (verdict.valueLine) std::cout << "o " << verdict.value << "\n";
  const char* word = "UNKNOWN";
  int status = kExitUnknown;
  switch (verdict.word) {
    case Word::kSatisfiable:
      word = "SATISFIABLE";
      status = kExitSatisfiable;
      break;
    case Word::kUnsatisfiable:
      word = "UNSATISFIABLE";
      status = kExitUnsatisfiable;
      break;
    case Word::kOptimum:
      word = "OPTIMUM FOUND";
      status = kExitOptimum;
      break;
    case Word::kUnknown:
    case Word::kError:
      break;
  }
  std::cout << "s " << word << "\n";
  if (verdict.withValues && judge != nullptr) judge->PrintValues(std::cout, verdict.values);
  std::cout.flush();
  // The flush just before makes a failed write show up here, and the error status then replaces
  // that of the verdict.
  if (!Check()) {
    std::cout.clear();
    std::cerr << "Error: cannot write the answer on standard output\n";
    return kExitError;
  }
  return status;
}

}  // namespace draxen_run
