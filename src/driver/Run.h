#pragma once

// The whole program: banner, options, build, solve, report.  Returns the exit
// status of a completed run (1); fatal paths end the process through FatalExit.
int RunDraxen(int argc, char** argv);
