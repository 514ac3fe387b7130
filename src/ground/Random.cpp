/*
 * SeedRandom fixes the sequence that RandomIndex scales to a range, so it belongs before the first
 * draw.
 */
#include "ground/Random.h"

#include <sys/time.h>

#include <cstdlib>
#include <iostream>

#include "ground/Options.h"

void SeedRandom(int seed) {
  if (seed == 0) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // 32-bit wrap-around, computed unsigned.
    unsigned wrapped = static_cast<unsigned>(now.tv_sec) * 1000000u + static_cast<unsigned>(now.tv_usec);
    seed = static_cast<int>(wrapped);
    if (!SummarizedOutput) std::cout << "Random Seed = " << seed << std::endl;
  }
  std::srand(static_cast<unsigned>(seed));
}

int RandomIndex(int n) {
  const double r = static_cast<double>(std::rand());
  // With n = 10, a draw of 1073741823 gives 4.99..., truncated to 4.
  int index = static_cast<int>(r / 2147483647.0 * n);
  // rand() may return 2147483647 itself, which would give n.
  if (index >= n) index = n - 1;
  // For n = 0 the test above leaves -1, raised to 0 here.
  if (index < 0) index = 0;
  return index;
}
