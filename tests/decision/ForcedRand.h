// Makes the C library's rand() return a chosen value next, through the
// generator's public state interface.  A generator set up with an 8-byte
// state is the plain linear congruential one,
//   r' = (r * 1103515245 + 12345) mod 2^31,  output r',
// so seeding it with the predecessor of the wanted value makes that value the
// next draw (the draws after it follow the same recurrence).  The previous
// generator state is restored when the object goes out of scope.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace draxen_test {

class ForcedRand {
 public:
  explicit ForcedRand(uint32_t next) {
    const uint32_t a = 1103515245u;
    uint32_t inverse = a;  // Newton iteration for a^-1 mod 2^32
    for (int k = 0; k < 5; ++k) inverse *= 2u - a * inverse;
    const uint32_t seed = ((next - 12345u) * inverse) & 0x7fffffffu;
    previous_ = initstate(seed, state_, sizeof state_);
  }
  ~ForcedRand() { setstate(previous_); }
  ForcedRand(const ForcedRand&) = delete;
  ForcedRand& operator=(const ForcedRand&) = delete;

 private:
  alignas(4) char state_[8] = {};
  char* previous_ = nullptr;
};

}  // namespace draxen_test
