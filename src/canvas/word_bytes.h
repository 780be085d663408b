// Short runs of bytes as two 64-bit words, for comparing cells and texts many bytes at a time.
// A run of up to sixteen bytes is read as two loads that overlap as far as they must, so that
// nothing past its end is read and nothing is called; two runs of the same length are the same
// exactly when their words are. Short runs are set the same way, with overlapping stores.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orbiline {

constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;

struct ByteWords {
    std::uint64_t first, second;
    bool operator==(const ByteWords&) const = default;
};

[[gnu::always_inline]] inline std::uint64_t load8(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

[[gnu::always_inline]] inline std::uint64_t load4(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The n bytes (0 to 16) from p: every byte of the run lies in one of the words, and the bytes of
// the words that lie outside the run are spaces.
[[gnu::always_inline]] inline ByteWords cover_bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    constexpr std::uint64_t kHighSpaces = 0x2020202000000000ull;
    if (n >= 8) return {load8(b), load8(b + n - 8)};
    if (n >= 4) return {load4(b) | kHighSpaces, load4(b + n - 4) | kHighSpaces};
    if (n == 0) return {kEightSpaces, kEightSpaces};
    // One to three bytes: the first, the middle and the last cover them all.
    const std::uint64_t w = b[0] | (std::uint64_t{b[n >> 1]} << 8) |
                            (std::uint64_t{b[n - 1]} << 16) | 0x2020202020000000ull;
    return {w, w};
}

// True when all eight bytes of the word are printable ASCII (32 to 126): none has its top bit
// set, none is below 32 (subtracting 32 would borrow) and none is 127 (adding 1 would reach 128).
[[gnu::always_inline]] inline bool all_printable(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    return ((word | (word - 32 * kOnes) | (word + kOnes)) & kTops) == 0;
}

// Whether the n bytes (0 to 16) of text are printable characters and the same as those at known.
[[gnu::always_inline]] inline bool same_printable(const void* text, const void* known,
                                                  std::size_t n) {
    const ByteWords chars = cover_bytes(text, n);
    return chars == cover_bytes(known, n) && all_printable(chars.first) &&
           all_printable(chars.second);
}

// Whether the n bytes at a and b are the same.
inline bool same_bytes(const void* a, const void* b, std::size_t n) {
    const auto* x = static_cast<const std::uint8_t*>(a);
    const auto* y = static_cast<const std::uint8_t*>(b);
    for (; n > 16; n -= 16, x += 16, y += 16)
        if (load8(x) != load8(y) || load8(x + 8) != load8(y + 8)) return false;
    return cover_bytes(x, n) == cover_bytes(y, n);
}

// Sets n bytes from p; the short runs of bars and cell rows are stored in place, without a call.
[[gnu::always_inline]] inline void set_bytes(std::uint8_t* p, std::size_t n, std::uint8_t value) {
    if (n > 16) {
        std::memset(p, value, n);
    } else if (n >= 8) {
        const std::uint64_t v = 0x0101010101010101ull * value;
        std::memcpy(p, &v, 8);
        std::memcpy(p + n - 8, &v, 8);
    } else if (n >= 4) {
        const std::uint32_t v = 0x01010101u * value;
        std::memcpy(p, &v, 4);
        std::memcpy(p + n - 4, &v, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) p[i] = value;
    }
}

}  // namespace orbiline
