// The numbers the engine takes, in one place.  Its PB reader keeps
// coefficients, right-hand sides, goals and the sums of a constraint's
// coefficients in 32-bit integers, and its objective is a 32-bit sum: the
// front end refuses, with the line, any input that would leave that range
// once converted, instead of letting the engine misread it.  An engine with
// wider numbers gets limits of its own here, and every check follows.
#pragma once

#include <cstdint>
#include <optional>

namespace draxen_run {

struct EngineLimits {
  // The largest magnitude of a coefficient, a right-hand side, a goal, and
  // of the sum of one constraint's coefficients once normalised.
  std::int64_t maxValue = 2147483647;
  // The most that a MaxSAT instance's soft weights, the empty soft clauses'
  // included, may add up to: the engine's objective holds their sum.
  std::uint64_t maxTotalWeight = 2147483647;
};

inline constexpr EngineLimits kEngineLimits{};

// scale · value + offset, or nothing when it leaves 64 bits.
inline std::optional<std::int64_t> MulAdd(std::int64_t scale, std::int64_t value, std::int64_t offset) {
  std::int64_t product = 0, sum = 0;
  if (__builtin_mul_overflow(scale, value, &product) || __builtin_add_overflow(product, offset, &sum))
    return std::nullopt;
  return sum;
}

}  // namespace draxen_run
