// The run-time library's random number generator: one 32-bit linear congruential
// generator for the whole program. The data-file cipher draws its key stream from it
// (and restores the seed afterwards), and every random number of the game comes from it.
// All arithmetic is unsigned 32/64-bit, so the sequence is exact on every platform.
#pragma once
#include <cstdint>

namespace plat {

// The generator state. Seeding it with a value gives the same sequence everywhere.
inline uint32_t RandSeed = 0;

// RandSeed := RandSeed * 134775813 + 1 (mod 2^32); the result is the upper 32 bits of
// the 64-bit product of the new RandSeed and n taken as unsigned 32-bit, so for
// 0 < n the result lies in 0 .. n-1 (n = 256 gives the top byte of the new seed).
// n <= 0 is passed through that same formula unchanged (0 gives 0).
int32_t Random(int32_t n);

// RandSeed := milliseconds elapsed in the current UTC day.
void Randomize();

}  // namespace plat
