#include "ground/Fatal.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void FatalExit(int status) {
  std::cout.flush();
  std::cerr.flush();
#ifdef DRAXEN_FATAL_THROWS
  throw FatalExitException{status};
#else
  std::fflush(nullptr);
  std::_Exit(status);  // nothing is torn down: the objects live until the end
#endif
}

void InputError(const std::string& file, long line, const std::string& problem) {
  std::cout << "Error: " << file;
  if (line > 0) std::cout << ":" << line;
  std::cout << ": " << problem << "\n";
  FatalExit(1);
}

void CheckFailed(const char* source, const char* operation, const char* condition) {
  std::cout.flush();
  std::cerr << source << ": " << operation << ": Assertion `" << condition << "' failed.\n";
  FatalExit(1);
}
