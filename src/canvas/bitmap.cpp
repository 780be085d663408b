#include "canvas/bitmap.h"

#include <algorithm>
#include <cstring>

#include "canvas/word_bytes.h"

namespace orbiline {

namespace {

void apply_mask(std::uint8_t& byte, std::uint8_t mask, bool lit) {
    byte = lit ? (byte | mask) : (byte & ~mask);
}

// The pixel rows y1..y2 of the bytes first..last (at most eight, within the plane) through one
// eight-byte word per row: the bytes from first on are in the word's low bits first.
void apply_row_masks(std::uint8_t* plane, int first, int last, std::uint8_t head, std::uint8_t tail,
                     int y1, int y2, bool lit) {
    const int n = last - first + 1;
    std::uint64_t mask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    mask &= ~std::uint64_t{static_cast<std::uint8_t>(~head)};
    mask &= ~(std::uint64_t{static_cast<std::uint8_t>(~tail)} << (8 * (n - 1)));
    const std::uint64_t keep = lit ? ~std::uint64_t{0} : ~mask;
    const std::uint64_t set = lit ? mask : 0;
    std::uint8_t* at = plane + y1 * kBytesPerRow + first;
    for (int y = y1; y <= y2; ++y, at += kBytesPerRow) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        word = (word & keep) | set;
        std::memcpy(at, &word, 8);
    }
}

}  // namespace

void Bitmap::clear() {
    plane_.fill(0);
    glyphs_.forget_all();
    all_changed_at_ = ++stamp_;
    ++generation_;
}

void Bitmap::plot(int x, int y, bool lit) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    std::uint8_t& byte = plane_[y * kBytesPerRow + (x >> 3)];
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    const std::uint8_t before = byte;
    apply_mask(byte, mask, lit);
    if (byte == before) return;
    ++generation_;
    glyphs_.forget((y >> 3) * kTextCols + (x >> 3));
    stamps_[(y >> 3) * kTextCols + (x >> 3)] = row_stamps_[y >> 3] =
        run_stamps_[(y >> 3) * kRuns + (x >> 6)] = ++stamp_;
}

// Called once, by fill: inlined there.
[[gnu::always_inline]] inline void Bitmap::mark_cells(int row1, int row2, int first, int last,
                                                      std::uint64_t stamp) {
    for (int row = row1; row <= row2; ++row) {
        glyphs_.forget(row * kTextCols + first, static_cast<std::size_t>(last - first + 1));
        std::fill_n(&stamps_[row * kTextCols + first], last - first + 1, stamp);
        row_stamps_[row] = stamp;
        std::fill(&run_stamps_[row * kRuns + (first >> 3)],
                  &run_stamps_[row * kRuns + (last >> 3)] + 1, stamp);
    }
}

// Spans of at most eight bytes that do not reach the end of the plane go through one word per
// pixel row, wider ones byte by byte with the whole bytes set at once.
void Bitmap::fill(int x1, int y1, int x2, int y2, bool lit) {
    const int first = x1 >> 3, last = x2 >> 3;
    const std::uint8_t head = 0xFF >> (x1 & 7);
    const std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
    if (last - first < 8 && y2 * kBytesPerRow + first + 8 <= static_cast<int>(plane_.size())) {
        apply_row_masks(plane_.data(), first, last, head, tail, y1, y2, lit);
    } else {
        for (int y = y1; y <= y2; ++y) {
            std::uint8_t* line = &plane_[y * kBytesPerRow];
            if (first == last) {
                apply_mask(line[first], head & tail, lit);
                continue;
            }
            apply_mask(line[first], head, lit);
            set_bytes(line + first + 1, static_cast<std::size_t>(last - first - 1),
                      lit ? 0xFF : 0x00);
            apply_mask(line[last], tail, lit);
        }
    }
    mark_cells(y1 >> 3, y2 >> 3, first, last, ++stamp_);
    ++generation_;
}

void Bitmap::scroll_text() {
    std::memmove(plane_.data(), plane_.data() + kTextRowBytes, plane_.size() - kTextRowBytes);
    std::fill(plane_.end() - kTextRowBytes, plane_.end(), std::uint8_t{0});
    glyphs_.scroll();
    all_changed_at_ = ++stamp_;
    ++generation_;
}

bool Bitmap::row_cells_unchanged_since(std::uint64_t stamp, int row, int col1, int col2) const {
    const std::uint64_t* runs = &run_stamps_[(row - 1) * kRuns];
    const std::uint64_t* cells = &stamps_[(row - 1) * kTextCols];
    for (int run = (col1 - 1) >> 3; run <= (col2 - 1) >> 3; ++run) {
        if (runs[run] <= stamp) continue;  // nothing in these eight cells has changed since
        const int from = std::max(col1 - 1, run * 8), to = std::min(col2 - 1, run * 8 + 7);
        for (int c = from; c <= to; ++c)
            if (cells[c] > stamp) return false;
    }
    return true;
}

}  // namespace orbiline
