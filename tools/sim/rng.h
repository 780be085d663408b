// Deterministic pseudo-random numbers for the simulator (splitmix64): the same seed gives the
// same journey on every machine, since nothing here depends on the standard library's
// distributions.
#pragma once
#include <cstdint>

namespace orbiline::sim {

// A well-mixed 64-bit value from up to three inputs, for choices that must not depend on the
// order in which they are asked.
std::uint64_t mix(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0);

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [lo, hi], both inclusive.
    int between(int lo, int hi);
    // True with probability 1/n.
    bool one_in(int n) { return between(1, n) == 1; }

  private:
    std::uint64_t state_;
};

}  // namespace orbiline::sim
