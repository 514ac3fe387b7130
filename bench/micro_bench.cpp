// Microbenchmarks of the three hot paths: reading a CNF file and building the
// literal pool, clause propagation, and PB propagation with undo.
//
//   cmake -S . -B build-bench -G Ninja -DDRAXEN_BENCH=ON && ninja -C build-bench draxen_micro
//   ./build-bench/bench/draxen_micro [--benchmark_filter=...]
// DRAXEN_BENCH_CNF_MB sets the size of the generated CNF (default 100).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Globals.h"
#include "ground/InputSource.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

namespace {

// Uniform random 3-SAT text of about `bytes` bytes over n variables.
std::string RandomCnf(std::size_t bytes, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> var(1, n);
  std::string body;
  body.reserve(bytes + 64);
  std::size_t clauses = 0;
  while (body.size() < bytes) {
    for (int k = 0; k < 3; ++k) {
      int v = var(rng);
      if (rng() & 1) body += '-';
      body += std::to_string(v);
      body += ' ';
    }
    body += "0\n";
    ++clauses;
  }
  return "p cnf " + std::to_string(n) + " " + std::to_string(clauses) + "\n" + body;
}

void Quiet() {
  ResetAllGlobals();
  SummarizedOutput = true;
  UsePB = false;
  RandomSeed = 1;
}

void BuildFrom(const std::string& text) {
  CreateGlobalObjects();
  const int literals = TheCnfReader->ReadCnf(*TextInput(text), "bench.cnf");
  BuildPool(literals + NumClauses);
  InitSearch();
}

void BM_ReadCnfAndBuildPool(benchmark::State& state) {
  const char* env = std::getenv("DRAXEN_BENCH_CNF_MB");
  const std::size_t mb = env ? std::strtoul(env, nullptr, 10) : 100;
  const std::string text = RandomCnf(mb << 20, 1000000, 7);
  for (auto _ : state) {
    Quiet();
    BuildFrom(text);
    benchmark::DoNotOptimize(LitPool.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadCnfAndBuildPool)->Unit(benchmark::kMillisecond)->Iterations(3);

// Decides variables 1, 2, 3, ... true in turn, propagating after each, until
// a conflict or the end; then undoes everything and starts again.
void BM_ClausePropagation(benchmark::State& state) {
  Quiet();
  const int n = static_cast<int>(state.range(0));
  BuildFrom(RandomCnf(static_cast<std::size_t>(n) * 4 * 10, n, 11));
  double before = TheDeduction->implications;
  for (auto _ : state) {
    for (int v = 1; v <= NumVars; ++v) {
      if (Vars.VarValue[v] != 0) continue;
      ImplQueue.push_back(v);
      ++CurrentDLevel;
      if (TheDeduction->Deduce() == DeduceResult::Conflict) break;
    }
    Restart();
  }
  state.counters["implications/s"] =
      benchmark::Counter(TheDeduction->implications - before, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClausePropagation)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One large GE constraint and one large SE constraint over the same
// variables: assign every variable, then undo every assignment.
void BM_PBPropagationAndUndo(benchmark::State& state) {
  Quiet();
  UsePB = true;
  const int n = static_cast<int>(state.range(0));
  BuildFrom("p cnf " + std::to_string(n) + " 0\n");
  std::string pb;
  for (const char* type : {"GE", "SE"}) {
    pb += std::string("# PBType : ") + type + "\n# PBGoal : " + std::to_string(type[0] == 'G' ? 1 : n * 50) +
          "\n# NumCoef : " + std::to_string(n) + "\n";
    for (int v = 1; v <= n; ++v) pb += "v" + std::to_string(v) + " c" + std::to_string(1 + v % 97) + "\n";
  }
  char path[] = "/tmp/draxen-bench-XXXXXX";
  int fd = mkstemp(path);
  FILE* out = fdopen(fd, "w");
  std::fputs(pb.c_str(), out);
  std::fclose(out);
  LoadPBConstraints(path);
  std::remove(path);
  long long updates = 0;
  for (auto _ : state) {
    for (int v = 1; v <= n; ++v) {
      Vars.VarValue[v] = (v & 1) ? 1 : -1;
      benchmark::DoNotOptimize(ThePBConst->updatePBOnAssign(v, Vars.VarValue[v]));
    }
    for (int v = n; v >= 1; --v) {
      ThePBConst->updatePBOnUnassign(v, Vars.VarValue[v]);
      Vars.VarValue[v] = 0;
    }
    updates += 4LL * n;  // each variable occurs in two constraints, assigned and undone
  }
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PBPropagationAndUndo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
