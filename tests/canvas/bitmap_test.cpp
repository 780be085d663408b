/*
 * Checks the one-bit pixel plane of Bitmap together with its glyph cache, its generation count and
 * its change stamps. Two parameterised suites do most of the work on a page of letters: one fills
 * rectangles chosen around byte and cell borders, the other makes one small write and looks at a
 * single cell and its right neighbour. Both take a stamp before writing, because
 * cells_unchanged_since answers relative to it, and both finish by comparing the cells still known
 * with the font. A last test scrolls the page and reads it back as text.
 */
#include "canvas/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "canvas/font.h"
#include "canvas/text_grid.h"

namespace orbiline {
namespace {

// Row r (from 0) of cells shows the glyph of 'A' + r, every cell known.
Bitmap lettered() {
    Bitmap b;
    // A different letter per row makes vertical moves visible: after a scroll the cell that held
    // 'C' must hold 'D'.
    for (int r = 0; r < kTextRows; ++r)
        for (int c = 0; c < kTextCols; ++c)
            b.put_glyph(r, c, static_cast<std::uint8_t>('A' + r), b.next_stamp());
    return b;
}

// The glyph cache's promise: a cell it knows shows exactly that glyph.
void expect_known_glyphs_shown(const Bitmap& b) {
    for (int cell = 0; cell < kTextCells; ++cell) {
        const std::uint8_t g = *b.glyphs().at(cell);
        if (g == kUnknownGlyph) continue;
        const int row = cell / kTextCols, col = cell % kTextCols;
        // The bytes of one cell lie a pixel row apart in the plane, so byte k of row 2, column 9
        // is at 2 * kTextRowBytes + k * kBytesPerRow + 9. A failed ASSERT leaves this helper but
        // not the test that called it.
        for (int k = 0; k < kCellBytes; ++k)
            ASSERT_EQ(b.plane()[row * kTextRowBytes + k * kBytesPerRow + col], kFont8x8[g][k])
                << "row " << row << " column " << col << " byte " << k;
    }
}

// Corners are inclusive pixels with x1 <= x2 and y1 <= y2, all on the screen; the test derives its
// expectations from them without sorting or clipping.
struct FillCase {
    const char* name;
    int x1, y1, x2, y2;
};

void PrintTo(const FillCase& f, std::ostream* os) {
    *os << f.name;
}

class BitmapFill : public ::testing::TestWithParam<FillCase> {};

// Every pixel against the rectangle, lit and dark over a lettered background; the cells it
// touches, and only those, are no longer known and count as changed.
TEST_P(BitmapFill, SetsExactlyTheRectangleAndForgetsOnlyItsCells) {
    const FillCase& f = GetParam();
    for (const bool lit : {true, false}) {
        Bitmap b = lettered();
        const Bitmap before = b;
        const std::uint64_t stamp = b.stamp();
        b.fill(f.x1, f.y1, f.x2, f.y2, lit);
        // A fill counts once, however many bytes it spans, and even if no pixel changes: in
        // OnePixel one of the two passes must write the value the pixel already has, yet the count
        // moves and the cell is forgotten.
        EXPECT_EQ(b.generation(), before.generation() + 1);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= f.x1 && x <= f.x2 && y >= f.y1 && y <= f.y2;
                ASSERT_EQ(b.pixel(x, y), inside ? lit : before.pixel(x, y))
                    << x << "," << y << (lit ? " lit" : " dark");
            }
        for (int r = 0; r < kTextRows; ++r)
            for (int c = 0; c < kTextCols; ++c) {
                // Dividing by 8 turns pixels into cells: x 540 to 560 and y 190 to 199 touch
                // columns 67 to 70 of rows 23 and 24.
                const bool touched =
                    c >= f.x1 / 8 && c <= f.x2 / 8 && r >= f.y1 / 8 && r <= f.y2 / 8;
                ASSERT_EQ(*b.glyphs().at(r * kTextCols + c) == kUnknownGlyph, touched)
                    << "row " << r << " column " << c;
                // Stamp queries number rows and columns from 1, while the cache index counts from
                // 0.
                ASSERT_EQ(b.cells_unchanged_since(stamp, r + 1, c + 1, r + 1, c + 1), !touched)
                    << "row " << r << " column " << c;
            }
        expect_known_glyphs_shown(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, BitmapFill,
                         ::testing::Values(FillCase{"OnePixel", 639, 199, 639, 199},
                                           FillCase{"InsideOneByte", 3, 5, 6, 9},
                                           FillCase{"AcrossOneEdge", 7, 0, 8, 7},
                                           FillCase{"EightBytes", 1, 10, 62, 12},
                                           FillCase{"NineBytes", 0, 10, 71, 12},
                                           FillCase{"NearTheEndOfThePlane", 540, 190, 560, 199},
                                           FillCase{"AtTheEndOfThePlane", 590, 195, 639, 199},
                                           FillCase{"WholeRows", 0, 63, 639, 64},
                                           FillCase{"WholeScreen", 0, 0, 639, 199}),
                         [](const auto& info) { return std::string(info.param.name); });

// What each write does to the count of changes, the glyph cache and the stamps, seen at the cell
// of row 3 column 10 (0-based 2, 9: glyph 'C') and at its right neighbour.
struct TrackCase {
    const char* name;
    std::function<void(Bitmap&)> write;
    bool counted;              // the generation moves
    std::uint8_t glyph;        // what the cache knows of the cell afterwards
    bool cell_unchanged;       // cells_unchanged_since for the cell
    bool neighbour_unchanged;  // ... and for its right neighbour
};

void PrintTo(const TrackCase& t, std::ostream* os) {
    *os << t.name;
}

class BitmapTracking : public ::testing::TestWithParam<TrackCase> {};

TEST_P(BitmapTracking, CountsForgetsAndStampsWhatChanges) {
    const TrackCase& t = GetParam();
    Bitmap b = lettered();
    // Both are read after the page is lettered, so the stamps used to build it do not count as
    // changes.
    const std::uint64_t generation = b.generation(), stamp = b.stamp();
    t.write(b);
    EXPECT_EQ(b.generation() != generation, t.counted);
    EXPECT_EQ(*b.glyphs().at(2 * kTextCols + 9), t.glyph);
    EXPECT_EQ(b.cells_unchanged_since(stamp, 3, 10, 3, 10), t.cell_unchanged);
    EXPECT_EQ(b.cells_unchanged_since(stamp, 3, 11, 3, 11), t.neighbour_unchanged);
    expect_known_glyphs_shown(b);
}

constexpr int kTop = 16;  // the first pixel row of row 3
const std::uint8_t kC = 'C';
// Bit 7 is the leftmost pixel, which is why PlotSame takes that bit for x = 72, the first pixel
// column of the cell.
const std::uint8_t kTopOfC = kFont8x8['C'][0];

INSTANTIATE_TEST_SUITE_P(
    Writes, BitmapTracking,
    ::testing::Values(
        TrackCase{"NoWrite", [](Bitmap&) {}, false, kC, true, true},
        TrackCase{"SameBits", [](Bitmap& b) { b.set_bits(kTop, 9, 0xFF, kTopOfC, b.next_stamp()); },
                  false, kC, true, true},
        TrackCase{"MaskedOut", [](Bitmap& b) { b.set_bits(kTop, 9, 0x00, 0xFF, b.next_stamp()); },
                  false, kC, true, true},
        TrackCase{"OtherBits",
                  [](Bitmap& b) {
                      // The complement differs from the glyph in all eight bits, so this is a real
                      // change whatever the font holds.
                      b.set_bits(kTop + 7, 9, 0xFF, static_cast<std::uint8_t>(~kFont8x8['C'][7]),
                                 b.next_stamp());
                  },
                  true, kUnknownGlyph, false, true},
        TrackCase{"PlotSame", [](Bitmap& b) { b.plot(72, kTop, ((kTopOfC >> 7) & 1) != 0); }, false,
                  kC, true, true},
        TrackCase{"PlotOther", [](Bitmap& b) { b.plot(79, kTop + 3, !b.pixel(79, kTop + 3)); },
                  true, kUnknownGlyph, false, true},
        TrackCase{"PlotOffTheScreen",
                  [](Bitmap& b) {
                      // One step past each of the four edges; none may wrap round into a
                      // neighbouring row or move the count.
                      b.plot(-1, kTop, true), b.plot(kScreenWidth, kTop, true);
                      b.plot(72, -1, true), b.plot(72, kScreenHeight, true);
                  },
                  false, kC, true, true},
        TrackCase{"FillTheNeighbour", [](Bitmap& b) { b.fill(80, kTop, 87, kTop + 7, true); }, true,
                  kC, true, false},
        TrackCase{"GlyphIntoTheCell", [](Bitmap& b) { b.put_glyph(2, 9, 'x', b.next_stamp()); },
                  false, 'x', false, true},
        TrackCase{"ScrollText", [](Bitmap& b) { b.scroll_text(); }, true, 'D', false, false},
        TrackCase{"Clear", [](Bitmap& b) { b.clear(); }, true, kUnknownGlyph, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A scroll moves pixels and what the cache knows together; the new bottom row is blank.
TEST(BitmapScroll, MovesEveryRowOfCellsUpAndBlanksTheLast) {
    Bitmap b = lettered();
    b.scroll_text();
    // Here r is a text row counted from 1, so row 1 must read 'B', the letter that started in row
    // 2.
    for (int r = 1; r < kTextRows; ++r)
        EXPECT_EQ(TextGrid::read_text(b, r, 1, kTextCols),
                  std::string(kTextCols, static_cast<char>('A' + r)));
    EXPECT_EQ(TextGrid::read_text(b, kTextRows, 1, kTextCols), std::string(kTextCols, ' '));
    // The blanked row reads as spaces but is not cached as spaces: its pixels were cleared, no
    // glyph was put there.
    EXPECT_EQ(*b.glyphs().at((kTextRows - 1) * kTextCols), kUnknownGlyph);
}

}  // namespace
}  // namespace orbiline
