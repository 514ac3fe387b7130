// The numbers the engine's two cores take, in one place.  The specified
// core's PB reader keeps coefficients, right-hand sides, goals and the sums
// of a constraint's coefficients in 32-bit integers, and its objective is a
// 32-bit sum; the fast core (--fast) reads the same file with 64-bit ones.
// The front end checks a converted input against the limits of the core
// that will run it, and refuses, with the line, any input that would leave
// that range, instead of letting the engine misread it.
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
  // How messages name the range ("beyond the 32-bit range").
  const char* range = "32-bit";
};

// The specified core's limits (draxen without --fast).
inline constexpr EngineLimits kEngineLimits{};
// The fast core's: every value and every sum within int64, MaxSAT weights
// adding up to at most 2^63 - 1.
inline constexpr EngineLimits kFastLimits{INT64_MAX, INT64_MAX, "64-bit"};

// scale · value + offset, or nothing when it leaves 64 bits.
inline std::optional<std::int64_t> MulAdd(std::int64_t scale, std::int64_t value, std::int64_t offset) {
  std::int64_t product = 0, sum = 0;
  if (__builtin_mul_overflow(scale, value, &product) || __builtin_add_overflow(product, offset, &sum))
    return std::nullopt;
  return sum;
}

}  // namespace draxen_run
