#include "driver/Run.h"

int main(int argc, char** argv) { return RunDraxen(argc, argv); }
