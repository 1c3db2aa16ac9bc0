// The content pack's own seeded pseudo-random generator and lattice hash; nothing else draws randomness.
#pragma once

#include <cstdint>

// A 64-bit linear congruential state with an output permutation (PCG-XSH-RR); fixed seeds give
// the same pack on every machine.
struct Rng {
  uint64_t state = 0x853C49E6748FEA9Bull;

  explicit Rng(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}

  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t shifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
  }
  // Uniform in [0, 1).
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
};

// Integer hash of a lattice point and a seed, uniform over 32 bits.
constexpr uint32_t HashLattice(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
