// The one random generator of the program: the C library's rand(), seeded
// once per run.
#pragma once

// Seeds rand() with seed; seed 0 takes one from the wall clock and, unless
// -E is in force, prints it ("Random Seed = ").
void SeedRandom(int seed);

// Random index below n (n >= 1) from rand(): floor(r / 2147483647 * n), with
// the largest draw kept below n.
int RandomIndex(int n);
