// The C++ library: a few clauses, a PB constraint, a solve under an
// assumption, then a minimisation.  Build:
//   g++ -std=c++17 -Iinclude examples/library.cpp build/libdraxen.a -o library
#include <draxen/draxen.hpp>

#include <iostream>

int main() {
  draxen::Solver solver(draxen::Options::Preset("fast"));
  solver.add_clause({1, 2, 3});                                    // x1 or x2 or x3
  solver.add(-1), solver.add(-2), solver.add(0);                   // not both x1 and x2
  solver.add_pb({{2, 1}, {3, 2}, {4, 3}}, draxen::Op::AtMost, 5);  // 2x1 + 3x2 + 4x3 <= 5
  solver.assume(-3);                                               // for the next solve only
  if (solver.solve() == draxen::Status::SAT)
    std::cout << "SAT: x1=" << (solver.val(1) > 0) << " x2=" << (solver.val(2) > 0) << " x3=" << (solver.val(3) > 0)
              << "\n";
  solver.assume(-1), solver.assume(-2), solver.assume(-3);
  if (solver.solve() == draxen::Status::UNSAT)
    std::cout << "UNSAT: failed " << solver.failed(-1) << solver.failed(-2) << solver.failed(-3) << "\n";
  // Minimise 5x1 + 4x2 + x3 - x2: the solver's constraints stay as they are.
  const draxen::Optimum best = solver.minimize({{5, 1}, {4, 2}, {1, 3}, {-1, 2}}, draxen::OptMode::Cores);
  std::cout << "optimum " << best.best << (best.optimal ? " (proved)" : "") << "\n";
  try {
    solver.assume(0);
  } catch (const draxen::Error& e) {
    std::cout << "error: " << e.what() << "\n";
  }
  return 0;
}
