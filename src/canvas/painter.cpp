#include "canvas/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orbiline {

namespace {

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

// The pixels x1..x2 (on the screen) of pixel row y.
void set_row_span(Bitmap& bitmap, std::uint64_t stamp, int x1, int x2, int y, bool lit) {
    const int first = x1 >> 3, last = x2 >> 3;
    for (int b = first; b <= last; ++b) {
        std::uint8_t mask = 0xFF;
        if (b == first) mask &= static_cast<std::uint8_t>(0xFF >> (x1 & 7));
        if (b == last) mask &= static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
        bitmap.set_bits(y, b, mask, lit ? 0xFF : 0x00, stamp);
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
void copy_block_row(Bitmap& bitmap, std::uint64_t stamp, int x, int y, const std::uint8_t* pixels,
                    int count, const std::uint8_t* end) {
    if (count <= 8) {  // one gather, into at most two screen bytes
        const int shift = 16 - (x & 7) - count;
        const unsigned window = gather_pixels(pixels, count, end) << shift;
        const unsigned mask = ((1u << count) - 1) << shift;
        bitmap.set_bits(y, x >> 3, static_cast<std::uint8_t>(mask >> 8),
                        static_cast<std::uint8_t>(window >> 8), stamp);
        if ((mask & 0xFF) != 0)
            bitmap.set_bits(y, (x >> 3) + 1, static_cast<std::uint8_t>(mask),
                            static_cast<std::uint8_t>(window), stamp);
        return;
    }
    for (int i = 0; i < count;) {
        const int bit = (x + i) & 7;
        const int take = std::min(8 - bit, count - i);
        const unsigned bits = gather_pixels(pixels + i, take, end);
        const int shift = 8 - bit - take;
        const auto mask = static_cast<std::uint8_t>(((1u << take) - 1) << shift);
        bitmap.set_bits(y, (x + i) >> 3, mask, static_cast<std::uint8_t>(bits << shift), stamp);
        i += take;
    }
}

// Every pixel of an absolute rectangle (x1 <= x2, y1 <= y2), cut to the given clip limits.
void fill_clipped(Bitmap& bitmap, int x1, int y1, int x2, int y2, bool lit, int cx1, int cy1,
                  int cx2, int cy2) {
    x1 = std::max(x1, cx1);
    y1 = std::max(y1, cy1);
    x2 = std::min(x2, cx2);
    y2 = std::min(y2, cy2);
    if (x1 > x2 || y1 > y2) return;
    bitmap.fill(x1, y1, x2, y2, lit);
}

}  // namespace

void Painter::plot(Bitmap& bitmap, int x, int y, int colour) const {
    const std::int64_t ax = std::int64_t{x} + ox_, ay = std::int64_t{y} + oy_;
    if (ax < vx1_ || ax > vx2_ || ay < vy1_ || ay > vy2_) return;
    bitmap.plot(static_cast<int>(ax), static_cast<int>(ay), colour != 0);
}

// The pixels are walked from the end with the smaller major coordinate, so a line and its
// reverse light the same pixels (a needle drawn one way is erased by drawing it the other); the
// style still counts from the first end point given. Only the steps whose major coordinate lies
// inside the clip are walked.
void Painter::draw_line(Bitmap& bitmap, int x1, int y1, int x2, int y2, int colour,
                        std::uint16_t style) const {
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
    const std::uint64_t stamp = bitmap.next_stamp();
    if (dy == 0 && style == kSolid) {
        if (sy >= vy1_ && sy <= vy2_)
            set_row_span(bitmap, stamp, static_cast<int>(sx + first), static_cast<int>(sx + last),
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
            bitmap.set_bits(py, px >> 3, static_cast<std::uint8_t>(0x80u >> (px & 7)), bits, stamp);
        }
        return;
    }
    for (std::int64_t k = first; k <= last; ++k, minor.advance()) {
        if (!style_bit(style, reversed ? n - k : k)) continue;
        const std::int64_t px = sx + (along_x ? k : minor.current());
        const std::int64_t py = sy + (along_x ? minor.current() : k);
        if (px < vx1_ || px > vx2_ || py < vy1_ || py > vy2_) continue;
        bitmap.set_bits(static_cast<int>(py), static_cast<int>(px >> 3),
                        static_cast<std::uint8_t>(0x80u >> (px & 7)), bits, stamp);
    }
}

void Painter::draw_box(Bitmap& bitmap, int x1, int y1, int x2, int y2, int colour) const {
    draw_line(bitmap, x1, y1, x2, y1, colour, kSolid);
    draw_line(bitmap, x1, y2, x2, y2, colour, kSolid);
    draw_line(bitmap, x1, y1, x1, y2, colour, kSolid);
    draw_line(bitmap, x2, y1, x2, y2, colour, kSolid);
}

void Painter::fill_box(Bitmap& bitmap, int x1, int y1, int x2, int y2, int colour) const {
    if (!viewport_set_) {  // the whole screen: coordinates are pixels already
        fill_clipped(bitmap, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                     colour != 0, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
        return;
    }
    const auto absolute = [](int v, int origin) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} + origin, -1, 1 << 20));
    };
    const int ax1 = absolute(std::min(x1, x2), ox_), ax2 = absolute(std::max(x1, x2), ox_);
    const int ay1 = absolute(std::min(y1, y2), oy_), ay2 = absolute(std::max(y1, y2), oy_);
    fill_clipped(bitmap, ax1, ay1, ax2, ay2, colour != 0, vx1_, vy1_, vx2_, vy2_);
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
void Painter::refill_box(Bitmap& bitmap, const Box& erase, const Box& fill, int colour) const {
    const Box e = normalised(erase), f = normalised(fill);
    const auto erase_part = [this, &bitmap](int x1, int y1, int x2, int y2) {
        if (x1 <= x2 && y1 <= y2) fill_box(bitmap, x1, y1, x2, y2, 0);
    };
    if (f.x1 <= e.x1 && e.x2 <= f.x2) {
        erase_part(e.x1, e.y1, e.x2, std::min(e.y2, before(f.y1)));
        erase_part(e.x1, std::max(e.y1, after(f.y2)), e.x2, e.y2);
    } else if (f.y1 <= e.y1 && e.y2 <= f.y2) {
        erase_part(e.x1, e.y1, std::min(e.x2, before(f.x1)), e.y2);
        erase_part(std::max(e.x1, after(f.x2)), e.y1, e.x2, e.y2);
    } else {
        fill_box(bitmap, e.x1, e.y1, e.x2, e.y2, 0);
    }
    fill_box(bitmap, f.x1, f.y1, f.x2, f.y2, colour);
}

void Painter::set_point(Bitmap& bitmap, int x, int y, int colour) const {
    plot(bitmap, x, y, colour);
}

void Painter::draw_circle(Bitmap& bitmap, double cx, double cy, double radius, int colour,
                          double aspect) const {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = kDefaultAspect;
    radius = std::fabs(radius);
    if (!std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    const double rx = aspect < 1 ? radius : radius / aspect;
    const double ry = aspect < 1 ? radius * aspect : radius;
    draw_ellipse(bitmap, cx, cy, rx, ry, colour);
}

// The outline is swept once column by column and once row by row: each sweep alone leaves gaps
// where the curve runs steeper than its direction, together they close every gap. Offsets from
// the centre are rounded as magnitudes, so the four quadrants mirror each other exactly.
void Painter::draw_ellipse(Bitmap& bitmap, double cx, double cy, double rx, double ry,
                           int colour) const {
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
                    bitmap.plot(px, py, colour != 0);
            }
        }
    };
    sweep(rx, ry, x0, y0, vx1_, vx2_, true);
    sweep(ry, rx, y0, x0, vy1_, vy2_, false);
}

void Painter::clear_rect(Bitmap& bitmap, int x1, int y1, int x2, int y2) {
    fill_clipped(bitmap, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                 false, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
    reset_viewport();
}

void Painter::set_viewport(int x1, int y1, int x2, int y2) {
    viewport_set_ = true;
    constexpr int kFar = 1 << 20;  // keeps origin arithmetic far from int overflow
    ox_ = std::clamp(std::min(x1, x2), -kFar, kFar);
    oy_ = std::clamp(std::min(y1, y2), -kFar, kFar);
    vx1_ = std::max(ox_, 0);
    vy1_ = std::max(oy_, 0);
    vx2_ = std::min(std::max(x1, x2), kScreenWidth - 1);
    vy2_ = std::min(std::max(y1, y2), kScreenHeight - 1);
}

void Painter::reset_viewport() {
    viewport_set_ = false;
    ox_ = oy_ = vx1_ = vy1_ = 0;
    vx2_ = kScreenWidth - 1;
    vy2_ = kScreenHeight - 1;
}

void Painter::save_block(const Bitmap& bitmap, int x1, int y1, int x2, int y2,
                         PixelBlock& into) const {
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
        const std::uint8_t* row = bitmap.plane() + y * kBytesPerRow;
        std::uint8_t* out =
            &into.pixels[static_cast<std::size_t>(r * into.width + (first_x - left))];
        for (std::int64_t x = first_x; x <= last_x; ++x)
            *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// Row by row: each row is cut to the clip once, then its pixels are copied a screen byte at a
// time. A block with fewer pixels than its size says is copied as far as its pixels go.
void Painter::put_block(Bitmap& bitmap, int x, int y, const PixelBlock& block) const {
    if (block.width <= 0 || block.height <= 0) return;
    const std::size_t width = static_cast<std::size_t>(block.width);
    const std::size_t count = std::min(block.pixels.size(), width * std::size_t(block.height));
    const std::int64_t left = std::int64_t{x} + ox_, top = std::int64_t{y} + oy_;
    const std::int64_t c1 = std::max<std::int64_t>(0, vx1_ - left);
    const std::uint64_t stamp = bitmap.next_stamp();
    for (std::size_t start = 0, r = 0; start < count; start += width, ++r) {
        const std::int64_t ay = top + static_cast<std::int64_t>(r);
        if (ay < vy1_ || ay > vy2_) continue;
        const std::int64_t row_length = static_cast<std::int64_t>(std::min(width, count - start));
        const std::int64_t c2 = std::min<std::int64_t>(row_length - 1, vx2_ - left);
        if (c1 > c2) continue;
        copy_block_row(bitmap, stamp, static_cast<int>(left + c1), static_cast<int>(ay),
                       &block.pixels[start + static_cast<std::size_t>(c1)],
                       static_cast<int>(c2 - c1 + 1), block.pixels.data() + block.pixels.size());
    }
}

}  // namespace orbiline
