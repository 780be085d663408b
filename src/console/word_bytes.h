// Short runs of bytes as one 64-bit word, for comparing cells and texts eight bytes at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orbiline {

// Up to eight bytes from p as a word, the first byte lowest; zero beyond n. Loads of four, two
// and one byte, so that nothing past p + n is read and nothing is called.
[[gnu::always_inline]] inline std::uint64_t load_bytes(const void* p, std::size_t n) {
    std::uint64_t word = 0;
    if (n >= 8) {
        std::memcpy(&word, p, 8);
        return word;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    int shift = 0;
    if (n & 4) {
        std::uint32_t four;
        std::memcpy(&four, bytes, 4);
        word = four;
        bytes += 4;
        shift = 32;
    }
    if (n & 2) {
        std::uint16_t two;
        std::memcpy(&two, bytes, 2);
        word |= std::uint64_t{two} << shift;
        bytes += 2;
        shift += 16;
    }
    if (n & 1) word |= std::uint64_t{*bytes} << shift;
    return word;
}

// Whether the n bytes at a and b are the same.
inline bool same_bytes(const void* a, const void* b, std::size_t n) {
    const auto* x = static_cast<const std::uint8_t*>(a);
    const auto* y = static_cast<const std::uint8_t*>(b);
    for (; n >= 8; n -= 8, x += 8, y += 8)
        if (load_bytes(x, 8) != load_bytes(y, 8)) return false;
    return load_bytes(x, n) == load_bytes(y, n);
}

}  // namespace orbiline
