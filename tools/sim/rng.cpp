/*
 * Both entry points rest on one 64-bit mixer: a generator steps its own state through it, while
 * mix chains it over three inputs.
 */
#include "sim/rng.h"

namespace orbiline::sim {

namespace {
std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t s = a;
    std::uint64_t h = splitmix(s);
    s = h ^ b;
    h = splitmix(s);
    s = h ^ c;
    return splitmix(s);
}

std::uint64_t Rng::next() {
    return splitmix(state_);
}

// lo must not exceed hi. between(2, 5) has span 4.
int Rng::between(int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(next() % span);
}

}  // namespace orbiline::sim
