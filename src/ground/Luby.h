// The Luby sequence, the restart schedule of -u and of the fast core's Luby
// restarts.
#pragma once

// The k-th term (1 <= k < 2^62) of the Luby sequence 1 1 2 1 1 2 4 1 1 2 ...
inline long long LubyTerm(long long k) {
  for (;;) {
    int m = 1;
    while ((1LL << m) - 1 < k) ++m;
    if ((1LL << m) - 1 == k) return 1LL << (m - 1);
    k -= (1LL << (m - 1)) - 1;
  }
}
