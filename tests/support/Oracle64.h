// The 64-bit side of the test oracle: PB decision, PB optimisation and
// MaxSAT judged by exhaustive search with 128-bit sums, so that weights near
// 2^31 and 2^62 neither wrap nor pass unnoticed; and random problems whose
// coefficients and weights are drawn near those sizes.
//
// Every sum here is exact: a problem whose sums pass the 64-bit range is
// still evaluated, and FitsIn64 tells the tests that a solver must refuse it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/Oracle.h"

namespace draxen_oracle {

using Wide = __int128;

std::string WideText(Wide value);
bool FitsIn64(Wide value);

// ------------------------------------------------------------------ PB blocks

// The normal form of a block: every coefficient > 0 on the literal it is
// kept on, each variable once, the goal moved by the constants of the
// rewrites ((not x) = 1 - x), in exact arithmetic.  Terms that cancel go.
struct NormalBlock {
  std::vector<std::pair<int, Wide>> terms;  // (literal, coefficient > 0), by variable
  Wide goal = 0;
  Wide total = 0;  // sum of the coefficients
};
NormalBlock Normalise(const PBBlock& block, int numVars);

// The written sum of the block's true terms, exactly.
Wide WideTermSum(const std::vector<Term>& terms, Assignment a);
bool WideBlockSatisfied(const PBBlock& block, Assignment a);
bool WideSatisfies(const Problem& p, Assignment a);
// The normal form's value of a block under a (what a solver reports as the
// objective's value).
Wide NormalisedWideValue(const NormalBlock& block, Assignment a);

// Every assignment tried: the number of models, and the least and greatest
// objective value over them.
struct WideExhaustive {
  long long solutions = 0;
  Wide minValue = 0;
  Wide maxValue = 0;
  bool Satisfiable() const { return solutions > 0; }
};
// The objective is the normal form's value of the objective block (0 without one).
WideExhaustive EvaluateAllWide(const Problem& p);
// The objective is the plain sum of the given terms, as an OPB file states it.
WideExhaustive EvaluateAllWide(const Problem& p, const std::vector<Term>& objective);

// ------------------------------------------------------------------ MaxSAT

struct SoftClause {
  long long weight;  // > 0
  Clause lits;
};

struct WcnfInstance {
  int numVars = 0;  // at most 30
  std::vector<Clause> hard;
  std::vector<SoftClause> soft;
};

// The MaxSAT Evaluation form ("h ..." and "<weight> ..." lines, no header).
std::string WcnfText(const WcnfInstance& inst);
// The classic form with a "p wcnf N M TOP" header; TOP is one more than the
// sum of the soft weights, which must then be below 2^63 - 1.
std::string ClassicWcnfText(const WcnfInstance& inst);

// The sum of the weights of the soft clauses a falsifies.
Wide Cost(const WcnfInstance& inst, Assignment a);
Wide SoftWeightSum(const WcnfInstance& inst);

struct MaxSatOptimum {
  bool feasible = false;  // some assignment satisfies every hard clause
  Wide cost = 0;          // the least cost over those assignments
};
MaxSatOptimum BestCost(const WcnfInstance& inst);

// ------------------------------------------------------------------ random pieces

// Where the magnitudes of generated coefficients and weights lie.
enum class WeightScale { Small, Near2To31, Near2To62 };
const char* WeightScaleName(WeightScale scale);

// count weights > 0 of the given scale whose sum stays within budget:
// Small in [1, 20]; Near2To31 within 64 of 2^31; Near2To62 the first as
// close below 2^62 as the budget allows, the rest sharing what is left,
// each one near the share it gets (about 2^62 for two or three weights).
std::vector<long long> RandomWeights(std::mt19937& rng, int count, WeightScale scale, long long budget = INT64_MAX);

// A MaxSAT instance of numVars variables: a few hard clauses around a
// planted assignment (dropped to none at times; the planted assignment may
// be broken so that some instances have no feasible assignment), soft
// clauses of one to three literals with weights of the scale.  With fit the
// soft weights sum to at most 2^63 - 2 (room for TOP); without it the sum
// may pass the 64-bit range.
WcnfInstance RandomWcnf(std::mt19937& rng, int numVars, WeightScale scale, bool fit = true);

// A PB problem of numVars variables: some clauses and PB blocks with
// coefficients of the scale (signs mixed, variables repeated now and then)
// around a planted assignment, and with objective an objective block
// (a MIN or MAX mark).  With fit every block's normal form keeps its goal
// and its coefficient sum within the 64-bit range, also on the way there
// (the written magnitudes of a block and its goal sum to less than 2^63).
Problem RandomWidePB(std::mt19937& rng, int numVars, WeightScale scale, bool objective, bool fit = true);

}  // namespace draxen_oracle
