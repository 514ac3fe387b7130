// The IPASIR functions (include/draxen/ipasir.h) over draxen::Solver.  No
// exception leaves a C function: a literal the solver refuses (0 or INT_MIN
// in ipasir_assume, a variable past draxen::kMaxVar) is ignored and noted
// on the object, ipasir_val answers 0 and ipasir_failed 0 when asked out of
// turn.  A clause that lost a refused literal would say something else than
// the caller meant: every later ipasir_solve answers 0.  A NULL solver pointer is the caller's error; it is ignored
// too.
#include <draxen/ipasir.h>
#include <draxen/draxen.hpp>

#include <new>
#include <string>

namespace {

struct IpasirSolver {
  draxen::Solver solver;
  bool broken = false;  // a clause lost a literal the solver refused
  std::string lastError;
  int (*terminate)(void*) = nullptr;
  void* terminateData = nullptr;
  void (*learn)(void*, int32_t*) = nullptr;
  void* learnData = nullptr;
  std::vector<int32_t> learnBuffer;
};

IpasirSolver* From(void* p) { return static_cast<IpasirSolver*>(p); }

}  // namespace

extern "C" {

const char* ipasir_signature(void) { return "draxen"; }

void* ipasir_init(void) { return new (std::nothrow) IpasirSolver(); }

void ipasir_release(void* solver) { delete From(solver); }

void ipasir_add(void* solver, int32_t lit_or_zero) {
  if (solver == nullptr) return;
  IpasirSolver& s = *From(solver);
  try {
    s.solver.add(lit_or_zero);
  } catch (const std::exception& e) {
    s.broken = true;
    s.lastError = e.what();
  }
}

void ipasir_assume(void* solver, int32_t lit) {
  if (solver == nullptr) return;
  IpasirSolver& s = *From(solver);
  try {
    s.solver.assume(lit);
  } catch (const std::exception& e) {
    s.lastError = e.what();
  }
}

int ipasir_solve(void* solver) {
  if (solver == nullptr) return 0;
  IpasirSolver& s = *From(solver);
  // A clause lost a literal: the formula is not the caller's.
  if (s.broken) return 0;
  try {
    return static_cast<int>(s.solver.solve());
  } catch (const std::exception& e) {
    s.lastError = e.what();
    return 0;
  }
}

int32_t ipasir_val(void* solver, int32_t lit) {
  if (solver == nullptr) return 0;
  try {
    return From(solver)->solver.val(lit);
  } catch (const std::exception&) {
    return 0;
  }
}

int ipasir_failed(void* solver, int32_t lit) {
  if (solver == nullptr) return 0;
  try {
    return From(solver)->solver.failed(lit) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void ipasir_set_terminate(void* solver, void* data, int (*terminate)(void* data)) {
  if (solver == nullptr) return;
  IpasirSolver& s = *From(solver);
  s.terminate = terminate;
  s.terminateData = data;
  if (terminate == nullptr)
    s.solver.set_terminate(nullptr);
  else
    s.solver.set_terminate([&s] { return s.terminate(s.terminateData) != 0; });
}

void ipasir_set_learn(void* solver, void* data, int max_length, void (*learn)(void* data, int32_t* clause)) {
  if (solver == nullptr) return;
  IpasirSolver& s = *From(solver);
  s.learn = learn;
  s.learnData = data;
  if (learn == nullptr) {
    s.solver.set_learn(-1, nullptr);
    return;
  }
  s.solver.set_learn(max_length, [&s](const std::vector<int>& clause) {
    s.learnBuffer.assign(clause.begin(), clause.end());
    s.learnBuffer.push_back(0);
    s.learn(s.learnData, s.learnBuffer.data());
  });
}

}  // extern "C"
