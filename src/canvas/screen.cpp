#include "canvas/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "canvas/word_bytes.h"

namespace orbiline {

namespace {

constexpr int kCellBytes = 8;
constexpr int kTextRowBytes = kBytesPerRow * kCellBytes;

// A pixel coordinate from a real one, held far outside the screen when it is huge so that the
// conversion to int stays defined.
int to_pixel(double v) {
    return static_cast<int>(std::clamp(std::round(v), -1.0e6, 1.0e6));
}

bool style_bit(std::uint16_t style, std::int64_t index) {
    return (style >> (15 - (index & 15))) & 1;
}

// The steps i in [0, n] for which start + i lies in [lo, hi].
void steps_within(std::int64_t start, std::int64_t n, int lo, int hi, std::int64_t& first,
                  std::int64_t& last) {
    first = std::max<std::int64_t>(lo - start, 0);
    last = std::min<std::int64_t>(hi - start, n);
}

// The minor-axis offset of the steps of a line of n steps that moves d along its minor axis:
// step i lies i * d / n from the start, to the nearest integer, halves away from the start point,
// that is floor((2 i |d| + n) / (2 n)). The quotient and remainder are carried from step to step,
// so no step divides.
class MinorOffsets {
  public:
    MinorOffsets(std::int64_t first, std::int64_t d, std::int64_t n)
        : negative_(d < 0), step_(2 * std::llabs(d)), divisor_(2 * std::max<std::int64_t>(n, 1)) {
        if (step_ < (std::int64_t{1} << 31) && first < (std::int64_t{1} << 31)) {  // fits 64 bits
            const std::int64_t num = step_ * first + n;
            quotient_ = num / divisor_;
            remainder_ = num % divisor_;
        } else {
            const unsigned __int128 num = static_cast<unsigned __int128>(step_) * first + n;
            quotient_ = static_cast<std::int64_t>(num / divisor_);
            remainder_ = static_cast<std::int64_t>(num % divisor_);
        }
        step_quotient_ = step_ / divisor_;
        step_remainder_ = step_ % divisor_;
    }
    std::int64_t current() const { return negative_ ? -quotient_ : quotient_; }
    void advance() {
        quotient_ += step_quotient_;
        remainder_ += step_remainder_;
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++quotient_;
        }
    }

  private:
    bool negative_;
    std::int64_t step_, divisor_;
    std::int64_t quotient_ = 0, remainder_ = 0, step_quotient_ = 0, step_remainder_ = 0;
};

// The printable character whose glyph is exactly this cell; a blank cell is a space and a cell
// that matches no glyph is '?'.
char character_of(const std::uint8_t* cell) {
    if (std::all_of(cell, cell + kCellBytes, [](std::uint8_t b) { return b == 0; })) return ' ';
    for (int code = 33; code < 127; ++code)
        if (std::memcmp(cell, kFont8x8[code], kCellBytes) == 0) return static_cast<char>(code);
    return '?';
}

constexpr std::uint8_t kUnknownGlyph = 0xFF;

// The font index of a character's glyph: characters outside the printable ASCII range show
// glyph 0.
std::uint8_t glyph_index(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code < 127 ? code : 0;
}

void apply_mask(std::uint8_t& byte, std::uint8_t mask, bool lit) {
    byte = lit ? (byte | mask) : (byte & ~mask);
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

// What the drawing helpers below change: the pixels, the known glyphs of the cells, the count of
// changes and the cells' change stamps, with the stamp of the operation under way.
struct CanvasRefs {
    std::uint8_t* plane;
    std::uint8_t* shown;
    std::uint64_t& generation;
    std::uint64_t* stamps;
    std::uint64_t* row_stamps;
    std::uint64_t* run_stamps;
    std::uint64_t stamp;
};

constexpr int kRuns = kTextCols / 8;  // runs of eight cells a row

// Sets the pixels of mask in byte b of pixel row y to those of bits, as one-pixel plots would: a
// byte that changes counts as a change and makes its cell's glyph unknown.
[[gnu::always_inline]] inline void set_bits(const CanvasRefs& canvas, int y, int b,
                                            std::uint8_t mask, std::uint8_t bits) {
    std::uint8_t& byte = canvas.plane[y * kBytesPerRow + b];
    const std::uint8_t after = static_cast<std::uint8_t>((byte & ~mask) | (bits & mask));
    if (after == byte) return;
    byte = after;
    ++canvas.generation;
    const int cell = (y >> 3) * kTextCols + b;
    canvas.shown[cell] = kUnknownGlyph;
    canvas.stamps[cell] = canvas.stamp;
    canvas.row_stamps[y >> 3] = canvas.stamp;
    canvas.run_stamps[(y >> 3) * kRuns + (b >> 3)] = canvas.stamp;
}

// The pixels x1..x2 (on the screen) of pixel row y.
void set_row_span(const CanvasRefs& canvas, int x1, int x2, int y, bool lit) {
    const int first = x1 >> 3, last = x2 >> 3;
    for (int b = first; b <= last; ++b) {
        std::uint8_t mask = 0xFF;
        if (b == first) mask &= static_cast<std::uint8_t>(0xFF >> (x1 & 7));
        if (b == last) mask &= static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
        set_bits(canvas, y, b, mask, lit ? 0xFF : 0x00);
    }
}

// The first `take` (1 to 8) pixels from p as the low bits of a byte, the first pixel highest; any
// nonzero pixel is lit. Eight pixels are read at once where the block has them: each byte
// becomes 0 or 1 and one multiplication gathers them (pixel k lands on bit 63 - k).
unsigned gather_pixels(const std::uint8_t* p, int take, const std::uint8_t* end) {
    if (end - p >= 8) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kOnes = 0x0101010101010101ull;
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        v = ((v | ((v & kLow7) + kLow7)) >> 7) & kOnes;
        if (take < 8) v &= (std::uint64_t{1} << (8 * take)) - 1;
        return static_cast<unsigned>((v * 0x8040201008040201ull) >> 56) >> (8 - take);
    }
    unsigned bits = 0;
    for (int t = 0; t < take; ++t) bits = (bits << 1) | (p[t] != 0 ? 1u : 0u);
    return bits;
}

// The pixels x .. x + count - 1 (on the screen) of pixel row y from one row of a block whose
// pixels end at `end`, a byte of the screen at a time.
void copy_block_row(const CanvasRefs& canvas, int x, int y, const std::uint8_t* pixels, int count,
                    const std::uint8_t* end) {
    if (count <= 8) {  // one gather, into at most two screen bytes
        const int shift = 16 - (x & 7) - count;
        const unsigned window = gather_pixels(pixels, count, end) << shift;
        const unsigned mask = ((1u << count) - 1) << shift;
        set_bits(canvas, y, x >> 3, static_cast<std::uint8_t>(mask >> 8),
                 static_cast<std::uint8_t>(window >> 8));
        if ((mask & 0xFF) != 0)
            set_bits(canvas, y, (x >> 3) + 1, static_cast<std::uint8_t>(mask),
                     static_cast<std::uint8_t>(window));
        return;
    }
    for (int i = 0; i < count;) {
        const int bit = (x + i) & 7;
        const int take = std::min(8 - bit, count - i);
        const unsigned bits = gather_pixels(pixels + i, take, end);
        const int shift = 8 - bit - take;
        const auto mask = static_cast<std::uint8_t>(((1u << take) - 1) << shift);
        set_bits(canvas, y, (x + i) >> 3, mask, static_cast<std::uint8_t>(bits << shift));
        i += take;
    }
}

// The glyphs of n characters into the cells from `cell` on (column index col0 of the row), whose
// known glyphs are at `known`. Sixteen cells at a time are compared with the characters:
// printable characters that the cells show already are left alone.
[[gnu::always_inline]] inline void draw_cells(const char* text, std::size_t n, std::uint8_t* known,
                                              std::uint8_t* cell, std::uint64_t* stamps,
                                              std::uint64_t& row_stamp, std::uint64_t* run_stamps,
                                              int col0, std::uint64_t stamp) {
    for (std::size_t i = 0; i < n; i += 16) {
        const std::size_t m = std::min<std::size_t>(16, n - i);
        if (same_printable(text + i, known + i, m)) continue;
        for (std::size_t j = i; j < i + m; ++j) {
            const std::uint8_t g = glyph_index(text[j]);
            if (known[j] == g) continue;
            known[j] = g;
            stamps[j] = stamp;
            row_stamp = stamp;
            run_stamps[(col0 + static_cast<int>(j)) >> 3] = stamp;
            for (int k = 0; k < kCellBytes; ++k) cell[j + k * kBytesPerRow] = kFont8x8[g][k];
        }
    }
}

}  // namespace

Screen::Screen() {
    shown_.fill(kUnknownGlyph);
}

void Screen::clear() {
    plane_.fill(0);
    shown_.fill(kUnknownGlyph);
    all_changed_at_ = ++stamp_;
    row_ = 1;
    col_ = 1;
    reset_viewport();
    ++generation_;
}

// A run of characters goes into the rest of the cursor's row at a time; the next character after
// column 80 wraps to the next row. A cell that already shows the character's glyph is left alone.
void Screen::print_rest(std::string_view text) {
    while (!text.empty()) {
        if (col_ > kTextCols) next_row();
        const std::size_t n = std::min(static_cast<std::size_t>(kTextCols + 1 - col_), text.size());
        const int at = (row_ - 1) * kTextCols + (col_ - 1);
        draw_cells(text.data(), n, &shown_[at], &plane_[(row_ - 1) * kTextRowBytes + (col_ - 1)],
                   &stamps_[at], row_stamps_[row_ - 1], &run_stamps_[(row_ - 1) * kRuns], col_ - 1,
                   ++stamp_);
        generation_ += n;
        col_ += static_cast<int>(n);
        text.remove_prefix(n);
    }
}

void Screen::print_line(std::string_view text) {
    print(text);
    next_row();
}

void Screen::put_char(char c) {
    print(std::string_view(&c, 1));
}

void Screen::next_row() {
    col_ = 1;
    if (row_ < kTextRows)
        ++row_;
    else
        scroll_text();
}

void Screen::scroll_text() {
    std::memmove(plane_.data(), plane_.data() + kTextRowBytes, plane_.size() - kTextRowBytes);
    std::fill(plane_.end() - kTextRowBytes, plane_.end(), std::uint8_t{0});
    std::memmove(shown_.data(), shown_.data() + kTextCols, shown_.size() - kTextCols);
    std::fill(shown_.end() - kTextCols, shown_.end(), kUnknownGlyph);
    all_changed_at_ = ++stamp_;
    ++generation_;
}

void Screen::plot_absolute(int x, int y, bool lit) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    std::uint8_t& byte = plane_[y * kBytesPerRow + (x >> 3)];
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    const std::uint8_t before = byte;
    apply_mask(byte, mask, lit);
    if (byte == before) return;
    ++generation_;
    shown_[(y >> 3) * kTextCols + (x >> 3)] = kUnknownGlyph;
    stamps_[(y >> 3) * kTextCols + (x >> 3)] = row_stamps_[y >> 3] =
        run_stamps_[(y >> 3) * kRuns + (x >> 6)] = ++stamp_;
}

void Screen::plot(int x, int y, int colour) {
    const std::int64_t ax = std::int64_t{x} + ox_, ay = std::int64_t{y} + oy_;
    if (ax < vx1_ || ax > vx2_ || ay < vy1_ || ay > vy2_) return;
    plot_absolute(static_cast<int>(ax), static_cast<int>(ay), colour != 0);
}

// Spans of at most eight bytes that do not reach the end of the plane go through one word per
// pixel row, wider ones byte by byte with the whole bytes set at once.
void Screen::fill_absolute(int x1, int y1, int x2, int y2, bool lit, int cx1, int cy1, int cx2,
                           int cy2) {
    x1 = std::max(x1, cx1);
    y1 = std::max(y1, cy1);
    x2 = std::min(x2, cx2);
    y2 = std::min(y2, cy2);
    if (x1 > x2 || y1 > y2) return;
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
    const std::uint64_t stamp = ++stamp_;
    for (int row = y1 >> 3; row <= y2 >> 3; ++row) {
        set_bytes(&shown_[row * kTextCols + first], static_cast<std::size_t>(last - first + 1),
                  kUnknownGlyph);
        std::fill_n(&stamps_[row * kTextCols + first], last - first + 1, stamp);
        row_stamps_[row] = stamp;
        std::fill(&run_stamps_[row * kRuns + (first >> 3)],
                  &run_stamps_[row * kRuns + (last >> 3)] + 1, stamp);
    }
    ++generation_;
}

// The pixels are walked from the end with the smaller major coordinate, so a line and its
// reverse light the same pixels (a needle drawn one way is erased by drawing it the other); the
// style still counts from the first end point given. Only the steps whose major coordinate lies
// inside the clip are walked.
void Screen::draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    const bool along_x = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    const bool reversed = along_x ? dx < 0 : dy < 0;
    const std::int64_t sx = std::int64_t{reversed ? x2 : x1} + ox_;
    const std::int64_t sy = std::int64_t{reversed ? y2 : y1} + oy_;
    const std::int64_t minor_move = (reversed ? -1 : 1) * (along_x ? dy : dx);
    std::int64_t first = 0, last = 0;
    if (along_x)
        steps_within(sx, n, vx1_, vx2_, first, last);
    else
        steps_within(sy, n, vy1_, vy2_, first, last);
    if (first > last) return;
    const CanvasRefs canvas{plane_.data(),      shown_.data(),      generation_, stamps_.data(),
                            row_stamps_.data(), run_stamps_.data(), ++stamp_};
    if (dy == 0 && style == kSolid) {
        if (sy >= vy1_ && sy <= vy2_)
            set_row_span(canvas, static_cast<int>(sx + first), static_cast<int>(sx + last),
                         static_cast<int>(sy), colour != 0);
        return;
    }
    const std::uint8_t bits = colour != 0 ? 0xFF : 0x00;
    MinorOffsets minor(first, minor_move, n);
    // A solid line whose minor coordinate stays inside the clip too needs no test per pixel.
    const std::int64_t m0 = along_x ? sy : sx;
    const std::int64_t m_lo = std::min(m0, m0 + minor_move), m_hi = std::max(m0, m0 + minor_move);
    const bool minor_inside = along_x ? m_lo >= vy1_ && m_hi <= vy2_ : m_lo >= vx1_ && m_hi <= vx2_;
    if (style == kSolid && minor_inside) {
        for (std::int64_t k = first; k <= last; ++k, minor.advance()) {
            const int px = static_cast<int>(sx + (along_x ? k : minor.current()));
            const int py = static_cast<int>(sy + (along_x ? minor.current() : k));
            set_bits(canvas, py, px >> 3, static_cast<std::uint8_t>(0x80u >> (px & 7)), bits);
        }
        return;
    }
    for (std::int64_t k = first; k <= last; ++k, minor.advance()) {
        if (!style_bit(style, reversed ? n - k : k)) continue;
        const std::int64_t px = sx + (along_x ? k : minor.current());
        const std::int64_t py = sy + (along_x ? minor.current() : k);
        if (px < vx1_ || px > vx2_ || py < vy1_ || py > vy2_) continue;
        set_bits(canvas, static_cast<int>(py), static_cast<int>(px >> 3),
                 static_cast<std::uint8_t>(0x80u >> (px & 7)), bits);
    }
}

void Screen::draw_box(int x1, int y1, int x2, int y2, int colour) {
    draw_line(x1, y1, x2, y1, colour);
    draw_line(x1, y2, x2, y2, colour);
    draw_line(x1, y1, x1, y2, colour);
    draw_line(x2, y1, x2, y2, colour);
}

void Screen::fill_box(int x1, int y1, int x2, int y2, int colour) {
    if (!viewport_set_) {  // the whole screen: coordinates are pixels already
        fill_absolute(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                      colour != 0, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
        return;
    }
    const auto absolute = [](int v, int origin) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} + origin, -1, 1 << 20));
    };
    const int ax1 = absolute(std::min(x1, x2), ox_), ax2 = absolute(std::max(x1, x2), ox_);
    const int ay1 = absolute(std::min(y1, y2), oy_), ay2 = absolute(std::max(y1, y2), oy_);
    fill_absolute(ax1, ay1, ax2, ay2, colour != 0, vx1_, vy1_, vx2_, vy2_);
}

namespace {

// One less and one more, held at the ends of int: a band that reaches past the edge of the fill
// box by a pixel there is filled again afterwards anyway.
int before(int v) {
    return v == std::numeric_limits<int>::min() ? v : v - 1;
}
int after(int v) {
    return v == std::numeric_limits<int>::max() ? v : v + 1;
}

Box normalised(const Box& b) {
    return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

}  // namespace

// Where the fill box spans the erase box across, the erase box outside it is at most a band
// above and a band below; where it spans it from top to bottom, a band on each side.
void Screen::refill_box(const Box& erase, const Box& fill, int colour) {
    const Box e = normalised(erase), f = normalised(fill);
    const auto erase_part = [this](int x1, int y1, int x2, int y2) {
        if (x1 <= x2 && y1 <= y2) fill_box(x1, y1, x2, y2, 0);
    };
    if (f.x1 <= e.x1 && e.x2 <= f.x2) {
        erase_part(e.x1, e.y1, e.x2, std::min(e.y2, before(f.y1)));
        erase_part(e.x1, std::max(e.y1, after(f.y2)), e.x2, e.y2);
    } else if (f.y1 <= e.y1 && e.y2 <= f.y2) {
        erase_part(e.x1, e.y1, std::min(e.x2, before(f.x1)), e.y2);
        erase_part(std::max(e.x1, after(f.x2)), e.y1, e.x2, e.y2);
    } else {
        fill_box(e.x1, e.y1, e.x2, e.y2, 0);
    }
    fill_box(f.x1, f.y1, f.x2, f.y2, colour);
}

void Screen::set_point(int x, int y, int colour) {
    plot(x, y, colour);
}

void Screen::draw_circle(double cx, double cy, double radius, int colour, double aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = kDefaultAspect;
    radius = std::fabs(radius);
    if (!std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    const double rx = aspect < 1 ? radius : radius / aspect;
    const double ry = aspect < 1 ? radius * aspect : radius;
    draw_ellipse(cx, cy, rx, ry, colour);
}

// The outline is swept once column by column and once row by row: each sweep alone leaves gaps
// where the curve runs steeper than its direction, together they close every gap. Offsets from
// the centre are rounded as magnitudes, so the four quadrants mirror each other exactly.
void Screen::draw_ellipse(double cx, double cy, double rx, double ry, int colour) {
    const int x0 = to_pixel(cx) + ox_, y0 = to_pixel(cy) + oy_;
    const auto sweep = [&](double r_major, double r_minor, int c_major, int c_minor, int lo, int hi,
                           bool along_x) {
        const int reach = to_pixel(r_major);
        const int from = std::max(c_major - reach, lo), to = std::min(c_major + reach, hi);
        for (int m = from; m <= to; ++m) {
            const double t = r_major > 0 ? (m - c_major) / r_major : 0.0;
            const int off = to_pixel(r_minor * std::sqrt(std::max(0.0, 1 - t * t)));
            for (int sign : {-1, 1}) {
                const int k = c_minor + sign * off;
                const int px = along_x ? m : k, py = along_x ? k : m;
                if (px >= vx1_ && px <= vx2_ && py >= vy1_ && py <= vy2_)
                    plot_absolute(px, py, colour != 0);
            }
        }
    };
    sweep(rx, ry, x0, y0, vx1_, vx2_, true);
    sweep(ry, rx, y0, x0, vy1_, vy2_, false);
}

void Screen::clear_rect(int x1, int y1, int x2, int y2) {
    fill_absolute(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), false, 0,
                  0, kScreenWidth - 1, kScreenHeight - 1);
    reset_viewport();
}

void Screen::set_viewport(int x1, int y1, int x2, int y2) {
    viewport_set_ = true;
    constexpr int kFar = 1 << 20;  // keeps origin arithmetic far from int overflow
    ox_ = std::clamp(std::min(x1, x2), -kFar, kFar);
    oy_ = std::clamp(std::min(y1, y2), -kFar, kFar);
    vx1_ = std::max(ox_, 0);
    vy1_ = std::max(oy_, 0);
    vx2_ = std::min(std::max(x1, x2), kScreenWidth - 1);
    vy2_ = std::min(std::max(y1, y2), kScreenHeight - 1);
}

void Screen::reset_viewport() {
    viewport_set_ = false;
    ox_ = oy_ = vx1_ = vy1_ = 0;
    vx2_ = kScreenWidth - 1;
    vy2_ = kScreenHeight - 1;
}

PixelBlock Screen::save_block(int x1, int y1, int x2, int y2) const {
    PixelBlock block;
    save_block(x1, y1, x2, y2, block);
    return block;
}

void Screen::save_block(int x1, int y1, int x2, int y2, PixelBlock& into) const {
    const std::int64_t left = std::int64_t{std::min(x1, x2)} + ox_;
    const std::int64_t top = std::int64_t{std::min(y1, y2)} + oy_;
    const std::int64_t width = std::int64_t{std::max(x1, x2)} - std::min(x1, x2) + 1;
    const std::int64_t height = std::int64_t{std::max(y1, y2)} - std::min(y1, y2) + 1;
    into.width = static_cast<int>(std::min<std::int64_t>(width, kScreenWidth));
    into.height = static_cast<int>(std::min<std::int64_t>(height, kScreenHeight));
    into.pixels.resize(static_cast<std::size_t>(into.width) * into.height);
    std::fill(into.pixels.begin(), into.pixels.end(), std::uint8_t{0});  // off the screen: dark
    // Row by row, over the part of the row that lies on the screen, straight from the plane.
    const std::int64_t first_x = std::max<std::int64_t>(left, 0);
    const std::int64_t last_x = std::min<std::int64_t>(left + into.width - 1, kScreenWidth - 1);
    for (int r = 0; r < into.height && first_x <= last_x; ++r) {
        const std::int64_t y = top + r;
        if (y < 0 || y >= kScreenHeight) continue;
        const std::uint8_t* row = plane_.data() + y * kBytesPerRow;
        std::uint8_t* out =
            &into.pixels[static_cast<std::size_t>(r * into.width + (first_x - left))];
        for (std::int64_t x = first_x; x <= last_x; ++x)
            *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// Row by row: each row is cut to the clip once, then its pixels are copied a screen byte at a
// time. A block with fewer pixels than its size says is copied as far as its pixels go.
void Screen::put_block(int x, int y, const PixelBlock& block) {
    if (block.width <= 0 || block.height <= 0) return;
    const std::size_t width = static_cast<std::size_t>(block.width);
    const std::size_t count = std::min(block.pixels.size(), width * std::size_t(block.height));
    const std::int64_t left = std::int64_t{x} + ox_, top = std::int64_t{y} + oy_;
    const std::int64_t c1 = std::max<std::int64_t>(0, vx1_ - left);
    const CanvasRefs canvas{plane_.data(),      shown_.data(),      generation_, stamps_.data(),
                            row_stamps_.data(), run_stamps_.data(), ++stamp_};
    for (std::size_t start = 0, r = 0; start < count; start += width, ++r) {
        const std::int64_t ay = top + static_cast<std::int64_t>(r);
        if (ay < vy1_ || ay > vy2_) continue;
        const std::int64_t row_length = static_cast<std::int64_t>(std::min(width, count - start));
        const std::int64_t c2 = std::min<std::int64_t>(row_length - 1, vx2_ - left);
        if (c1 > c2) continue;
        copy_block_row(canvas, static_cast<int>(left + c1), static_cast<int>(ay),
                       &block.pixels[start + static_cast<std::size_t>(c1)],
                       static_cast<int>(c2 - c1 + 1), block.pixels.data() + block.pixels.size());
    }
}

// Sixteen cells at a time, as a print compares them.
bool Screen::shows(int row, int col, std::string_view text) const {
    if (row < 1 || row > kTextRows || col < 1 ||
        col + static_cast<int>(text.size()) > kTextCols + 1)
        return false;
    const std::uint8_t* known = &shown_[(row - 1) * kTextCols + (col - 1)];
    for (std::size_t i = 0; i < text.size(); i += 16) {
        const std::size_t m = std::min<std::size_t>(16, text.size() - i);
        if (!same_printable(text.data() + i, known + i, m)) return false;
    }
    return true;
}

bool Screen::known_text(int row, int col, std::span<char> out) const {
    if (row < 1 || row > kTextRows || col < 1 || col + static_cast<int>(out.size()) > kTextCols + 1)
        return false;
    const std::uint8_t* known = &shown_[(row - 1) * kTextCols + (col - 1)];
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (known[i] < 32 || known[i] >= 127) return false;
        out[i] = static_cast<char>(known[i]);
    }
    return true;
}

bool Screen::row_cells_unchanged_since(std::uint64_t stamp, int row, int col1, int col2) const {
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

std::string Screen::read_text(int row, int col, int length) const {
    std::string text;
    for (int c = col; c < col + length; ++c) {
        const bool inside = row >= 1 && row <= kTextRows && c >= 1 && c <= kTextCols;
        std::uint8_t cell[kCellBytes] = {};
        for (int k = 0; inside && k < kCellBytes; ++k)
            cell[k] = plane_[(row - 1) * kTextRowBytes + k * kBytesPerRow + (c - 1)];
        text += character_of(cell);
    }
    return text;
}

}  // namespace orbiline
