#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/Run.h"
#include "ground/Fatal.h"

int main(int argc, char** argv) {
  InstallOutOfMemoryExit();
  const int status = RunDraxen(argc, argv);
  // The solver's objects live until the process ends: skip tearing down
  // millions of containers one by one.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
