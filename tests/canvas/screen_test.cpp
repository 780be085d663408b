/*
 * Checks Screen by drawing through its public calls and reading the result back as pixels, text,
 * saved blocks or change stamps. Drawing and block coordinates are relative to the viewport,
 * whereas pixel, clear_rect and the text calls work on the whole screen, so expected positions in
 * the viewport tests are shifted by its top left corner. The helpers reduce a screen to a bounding
 * box with a lit count, a row of characters or a closed-outline answer. Later tests cover the
 * cursor, wrapping and scrolling, and then the generation and stamps that tell whether anything
 * needs presenting again.
 */
#include "canvas/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <ostream>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace orbiline {
namespace {

// Starts inverted so that the first lit pixel sets all four sides. On a dark screen lit stays 0
// and the sides are meaningless, so check lit first.
struct Extent {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    int lit = 0;
};

Extent lit_extent(const Screen& s) {
    Extent e;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (s.pixel(x, y)) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                ++e.lit;
            }
    return e;
}

// The pixels (x, y0) for x in [x1, x2] as a string of '#' (lit) and '.' (dark).
std::string row_pattern(const Screen& s, int y, int x1, int x2) {
    std::string out;
    for (int x = x1; x <= x2; ++x) out += s.pixel(x, y) ? '#' : '.';
    return out;
}

TEST(ScreenLine, StyleMaskAppliesFromTheFirstEndPointAndZeroBitsLeavePixels) {
    // The style is read from its highest bit: 0xCCCC is 1100 repeated, two pixels drawn and two
    // skipped. 0x8001 draws steps 0 and 15, which are x = 10 and x = 25. Drawn from 25 to 10,
    // 0xC000 takes x = 25 and 24.
    const struct {
        bool lit_first;  // a solid lit line is drawn first
        int colour;
        std::uint16_t style;
        int x1, x2;
        std::string_view expected;  // pixels 10..25 of row 50
    } cases[] = {
        {false, 7, 0xCCCC, 10, 25, "##..##..##..##.."},
        {true, 7, 0xCCCC, 10, 25, "################"},  // the gaps leave the lit line lit
        {true, 0, 0xCCCC, 10, 25, "..##..##..##..##"},  // colour 0 erases where bits are 1
        {true, 0, kSolid, 10, 25, "................"},
        {false, 1, 0xC000, 25, 10, "..............##"},  // from its first end point, x = 25
        {false, 1, 0x8001, 10, 25, "#..............#"},
    };
    for (const auto& c : cases) {
        Screen s;
        if (c.lit_first) s.draw_line(10, 50, 25, 50);
        s.draw_line(c.x1, 50, c.x2, 50, c.colour, c.style);
        EXPECT_EQ(row_pattern(s, 50, 10, 25), c.expected)
            << "colour " << c.colour << " style " << std::hex << c.style;
    }
}

TEST(ScreenLine, TheMaskRestartsAtEveryCallAndRepeatsEvery16Pixels) {
    Screen s;
    // Steps 0 to 3, 16 to 19 and 32 to 35 are lit, and the line ends at step 39. A mask carried on
    // into the next call would be at step 40, a dark bit, but x = 40 must be lit.
    s.draw_line(0, 10, 39, 10, 1, 0xF000);
    s.draw_line(40, 10, 47, 10, 1, 0xF000);
    EXPECT_EQ(row_pattern(s, 10, 0, 47), "####............####............####....####....");
}

TEST(ScreenLine, ClippedPixelsStillCountForTheMask) {
    Screen s;
    s.draw_line(-3, 20, 8, 20, 1, 0xCCCC);  // steps 0..2 fall off the left edge
    // x = 0 is step 3, a zero bit of 0xCCCC, and steps 4 and 5 light x = 1 and 2. A mask started
    // at the screen edge would give "##.." instead.
    EXPECT_EQ(row_pattern(s, 20, 0, 8), ".##..##..");
}

TEST(ScreenLine, IncludesBothEndsAndStaysConnected) {
    const struct {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 100, 40},  {100, 40, 10, 10}, {5, 5, 20, 150},
                 {300, 20, 250, 20}, {7, 7, 7, 7},      {0, 199, 639, 0}};
    for (const auto& c : cases) {
        Screen s;
        s.draw_line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(s.pixel(c.x1, c.y1));
        EXPECT_TRUE(s.pixel(c.x2, c.y2));
        // From (10, 10) to (100, 40) there are 90 steps and so 91 pixels; a line whose ends
        // coincide has no steps and still lights one pixel.
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        EXPECT_EQ(lit_extent(s).lit, steps + 1) << "one pixel per step along the longer axis";
        const Extent e = lit_extent(s);
        EXPECT_EQ(e.left, std::min(c.x1, c.x2));
        EXPECT_EQ(e.bottom, std::max(c.y1, c.y2));
    }
}

TEST(ScreenLine, ALineAndItsReverseLightTheSamePixels) {
    const struct {
        int x1, y1, x2, y2;
    } cases[] = {
        {0, 0, 2, 1}, {10, 10, 13, 12}, {602, 23, 590, 30}, {5, 5, 6, 9}, {100, 5, 20, 45}};
    // Halfway points are the hard case: from (0, 0) to (2, 1) the line passes x = 1 at y = 0.5,
    // and both directions must round it to the same pixel. Erasing with the reverse line leaves
    // nothing only if it covers the whole first line.
    for (const auto& c : cases) {
        Screen s;
        s.draw_line(c.x1, c.y1, c.x2, c.y2);
        s.draw_line(c.x2, c.y2, c.x1, c.y1, 0);
        EXPECT_EQ(lit_extent(s).lit, 0) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST(ScreenLine, FarOutsideCoordinatesAreClippedQuickly) {
    Screen s;
    // The distance between these ends does not fit in an int, and walking it pixel by pixel would
    // take billions of steps, so the line has to be cut to the screen before stepping while
    // keeping its exact path.
    s.draw_line(INT_MIN, 30, INT_MAX, 30);
    EXPECT_EQ(row_pattern(s, 30, 0, 639), std::string(640, '#'));
    s.draw_line(-1000000, -1000000, 1000000, 1000000, 0);
    EXPECT_FALSE(s.pixel(30, 30));
    EXPECT_TRUE(s.pixel(31, 30));
    // These two calls carry no expectation on pixels; they only have to return. The second line
    // lies wholly to the right of the screen.
    s.draw_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX - 5);
    s.draw_line(700, 10, 900, 300);
}

// Dark pixels reachable from the centre without crossing the outline; reaching the bounding box
// edge means the outline has a gap.
bool outline_is_closed(const Screen& s, int cx, int cy, const Extent& e) {
    // The flood moves in four directions, so it cannot slip between two outline pixels that touch
    // only at a corner. The centre must be on the screen and inside the box; on the box edge the
    // answer is false at once.
    std::vector<std::vector<bool>> seen(kScreenHeight, std::vector<bool>(kScreenWidth));
    std::queue<std::pair<int, int>> todo;
    todo.push({cx, cy});
    seen[cy][cx] = true;
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop();
        // This test comes before the neighbours are looked up, and it also keeps nx and ny inside
        // the box, so the indexing into seen stays in range.
        if (x <= e.left || x >= e.right || y <= e.top || y >= e.bottom) return false;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (!seen[ny][nx] && !s.pixel(nx, ny)) {
                // Marked when queued rather than when taken out, so no pixel enters the queue
                // twice.
                seen[ny][nx] = true;
                todo.push({nx, ny});
            }
        }
    }
    return true;
}

// The half sizes are the radii rounded to the nearest pixel. Below aspect 1 the radius is
// horizontal and the height is radius * aspect: 20.6 at 0.75 gives 21 and 15.45, so 15. From 1
// upwards the width is radius / aspect: 40 at 2.0 gives 20.
struct CircleCase {
    double radius;
    double aspect;
    int half_width;
    int half_height;
};

void PrintTo(const CircleCase& c, std::ostream* os) {
    *os << "radius " << c.radius << " aspect " << c.aspect;
}

class ScreenCircle : public ::testing::TestWithParam<CircleCase> {};

TEST_P(ScreenCircle, ReachesItsRadiiIsClosedAndSymmetric) {
    const CircleCase& c = GetParam();
    constexpr int cx = 320, cy = 100;
    Screen s;
    s.draw_circle(cx, cy, c.radius, 15, c.aspect);
    const Extent e = lit_extent(s);
    EXPECT_EQ(cx - e.left, c.half_width);
    EXPECT_EQ(e.right - cx, c.half_width);
    EXPECT_EQ(cy - e.top, c.half_height);
    EXPECT_EQ(e.bottom - cy, c.half_height);
    // Very flat circles are left out. With radius 0 the centre is itself the edge of the box, and
    // the flood would report a gap.
    if (c.half_width > 1 && c.half_height > 1) {
        EXPECT_TRUE(outline_is_closed(s, cx, cy, e));
    }
    for (int dy = -c.half_height; dy <= c.half_height; ++dy)
        for (int dx = 0; dx <= c.half_width; ++dx) {
            ASSERT_EQ(s.pixel(cx + dx, cy + dy), s.pixel(cx - dx, cy + dy)) << dx << "," << dy;
            ASSERT_EQ(s.pixel(cx + dx, cy + dy), s.pixel(cx + dx, cy - dy)) << dx << "," << dy;
        }
}

INSTANTIATE_TEST_SUITE_P(
    RadiiAndAspects, ScreenCircle,
    ::testing::Values(CircleCase{100, kDefaultAspect, 100, 42},  // 100 x 41.8
                      CircleCase{3, kDefaultAspect, 3, 1}, CircleCase{50, 1.0, 50, 50},
                      CircleCase{40, 2.0, 20, 40},  // aspect >= 1: the radius is vertical
                      CircleCase{60, 0.5, 60, 30}, CircleCase{20.6, 0.75, 21, 15},
                      CircleCase{0, kDefaultAspect, 0, 0}, CircleCase{2, 0.47, 2, 1}));

TEST(ScreenCircleDefaults, NoAspectMeansTheDefaultAndColourZeroErases) {
    Screen a, b;
    a.draw_circle(200, 100, 100);
    // 107 / 256 is about 0.418, the same as the default, and colour 3 lights pixels just as the
    // default colour does.
    b.draw_circle(200, 100, 100, 3, 107.0 / 256.0);
    EXPECT_EQ(lit_extent(a).lit, lit_extent(b).lit);
    EXPECT_TRUE(a.pixel(100, 100) && a.pixel(300, 100));
    EXPECT_NEAR(100 * kDefaultAspect, 41.8, 0.01);
    a.draw_circle(200, 100, 100, 0);
    EXPECT_EQ(lit_extent(a).lit, 0);
}

TEST(ScreenCircleDefaults, HugeOrBrokenRadiiDrawNothingOrClipWithoutHanging) {
    Screen s;
    // The screen lies deep inside the first circle, whose outline is nowhere near it; the second
    // radius is not a number, and the third centre is far beyond the range of int.
    s.draw_circle(320, 100, 1e12);
    s.draw_circle(320, 100, NAN);
    s.draw_circle(1e300, -1e300, 5);
    EXPECT_EQ(lit_extent(s).lit, 0);
    // At aspect 1 the circle spans y from -200 to 400 but x from 20 to 620, so its left and right
    // ends stay visible.
    s.draw_circle(320, 100, 300, 1, 1.0);  // cuts the screen at top and bottom only
    EXPECT_TRUE(s.pixel(20, 100));
    EXPECT_TRUE(s.pixel(620, 100));
}

class ScreenViewport : public ::testing::Test {
  protected:
    // The corners sort to (56, 25) and (462, 198), both inclusive, so relative point (200, 80) is
    // screen pixel (256, 105).
    void SetUp() override { s.set_viewport(462, 198, 56, 25); }  // corners in either order
    Screen s;
};

TEST_F(ScreenViewport, CoordinatesAreRelativeToItsTopLeftCorner) {
    s.set_point(200, 80);
    EXPECT_TRUE(s.pixel(256, 105));
    s.draw_circle(200, 80, 100);  // the sky plot's horizon ring, inside the plot area
    EXPECT_TRUE(s.pixel(156, 105));
    EXPECT_TRUE(s.pixel(356, 105));
}

TEST_F(ScreenViewport, GraphicsAreClippedToIt) {
    s.fill_box(-100, -100, 1000, 1000, 1);
    const Extent e = lit_extent(s);
    EXPECT_EQ(e.left, 56);
    EXPECT_EQ(e.top, 25);
    EXPECT_EQ(e.right, 462);
    EXPECT_EQ(e.bottom, 198);
    EXPECT_EQ(e.lit, (462 - 56 + 1) * (198 - 25 + 1));
    Screen t;
    t.set_viewport(56, 25, 462, 198);
    // Relative y 50 is screen row 75, and the line runs past both sides. Pixels 55 and 463 are the
    // first ones outside and must stay dark, while 56 and 462 belong to the viewport.
    t.draw_line(-10, 50, 500, 50);
    t.set_point(-1, -1);
    t.draw_circle(0, 0, 30);
    EXPECT_FALSE(t.pixel(55, 75));
    EXPECT_FALSE(t.pixel(463, 75));
    EXPECT_FALSE(t.pixel(55, 24));
    EXPECT_TRUE(t.pixel(56, 75) && t.pixel(462, 75));
}

TEST_F(ScreenViewport, TextIgnoresIt) {
    // Cell (1, 1) covers pixels 0 to 7 in both directions, entirely outside the viewport.
    s.set_cursor(1, 1);
    s.print("N");
    EXPECT_EQ(s.read_text(1, 1, 1), "N");
}

TEST(ScreenClearRect, UsesScreenPixelsAndResetsTheViewport) {
    Screen t;
    t.fill_box(0, 0, 639, 199, 1);
    t.set_viewport(56, 25, 462, 198);
    // Corners come in either order and both count, so rows 8 to 23 and columns 0 to 463 go dark,
    // including the part to the left of the viewport.
    t.clear_rect(0, 23, 463, 8);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool cleared = y >= 8 && y <= 23 && x <= 463;
            ASSERT_EQ(t.pixel(x, y), !cleared) << x << "," << y;
        }
    t.set_point(0, 16);  // whole-screen coordinates again
    EXPECT_TRUE(t.pixel(0, 16));
}

TEST(ScreenBoxes, BoxIsTheOutlineAndFillIsEveryPixelWithCornersInEitherOrder) {
    Screen s;
    s.draw_box(30, 40, 10, 20, 1);
    EXPECT_EQ(row_pattern(s, 20, 9, 31), ".#####################.");
    EXPECT_EQ(row_pattern(s, 30, 9, 31), ".#...................#.");
    // The box is 21 pixels on a side: two full rows of 21 plus two columns of 19 between them, so
    // corners are counted once, 80 in all.
    EXPECT_EQ(lit_extent(s).lit, 2 * 21 + 2 * 19);
    s.fill_box(30, 40, 10, 20, 14);
    EXPECT_EQ(lit_extent(s).lit, 21 * 21);
    s.fill_box(11, 21, 29, 39, 0);
    EXPECT_EQ(lit_extent(s).lit, 2 * 21 + 2 * 19);
}

TEST(ScreenBoxes, FillCrossingByteBoundariesKeepsNeighbours) {
    Screen s;
    s.fill_box(0, 0, 639, 0, 1);
    // Pixels 3 to 21 take the end of the first byte, the whole second byte and the start of the
    // third; pixels 0 to 2 and 22 to 24 must survive.
    s.fill_box(3, 0, 21, 0, 0);
    EXPECT_EQ(row_pattern(s, 0, 0, 24), "###...................###");
}

TEST(ScreenText, ACharacterReplacesItsWholeCellOverGraphics) {
    Screen s;
    s.fill_box(0, 0, 639, 199, 1);
    s.set_cursor(3, 5);
    s.print("A");
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(s.pixel(32 + b, 16 + k), ((kFont8x8['A'][k] >> (7 - b)) & 1) != 0);
    // The cell covers x 32 to 39 and y 16 to 23; these are the pixels just outside its four sides.
    EXPECT_TRUE(s.pixel(31, 16) && s.pixel(40, 16) && s.pixel(32, 15) && s.pixel(32, 24));
    s.set_cursor(3, 6);
    s.print(" ");
    EXPECT_EQ(row_pattern(s, 20, 40, 47), "........") << "a blank erases too";
}

TEST(ScreenText, EveryPrintableCharacterReadsBack) {
    std::string all;
    for (char c = 32; c < 127; ++c) all += c;
    Screen s;
    s.set_cursor(10, 1);
    s.print(all);
    // The 95 characters from 32 to 126 fill row 10 and run 15 cells into row 11, which leaves the
    // cursor at column 16.
    EXPECT_EQ(s.read_text(10, 1, 80) + s.read_text(11, 1, 15), all);
    EXPECT_EQ(s.cursor_row(), 11);
    EXPECT_EQ(s.cursor_col(), 16);
}

TEST(ScreenText, UnknownCellsReadAsQuestionMarksAndBlankCellsAsSpaces) {
    Screen s;
    s.set_point(8 * 4 + 3, 8 * 2 + 4);  // one pixel in row 3, column 5
    // A cell whose pixels match no glyph reads as '?', while its dark neighbours read as spaces.
    EXPECT_EQ(s.read_text(3, 4, 3), " ? ");
    EXPECT_EQ(s.read_text(25, 79, 4), "    ") << "cells off the grid read blank";
    EXPECT_EQ(s.read_text(0, 1, 2), "  ");
    EXPECT_EQ(s.read_text(1, 1, 0), "");
}

TEST(ScreenText, WrapsAfterColumn80) {
    Screen s;
    s.set_cursor(4, 79);
    s.print("ABC");
    EXPECT_EQ(s.read_text(4, 79, 2), "AB");
    EXPECT_EQ(s.read_text(5, 1, 1), "C");
    s.set_cursor(6, 1);
    // The wrap after column 80 waits for the next character, so the line end uses it up instead of
    // adding a second row. Output that fills a whole row relies on this.
    s.print_line(std::string(80, 'x'));
    EXPECT_EQ(s.cursor_row(), 7) << "a full row then the line end moves one row, not two";
    EXPECT_EQ(s.cursor_col(), 1);
    EXPECT_EQ(s.read_text(7, 1, 80), std::string(80, ' '));
}

TEST(ScreenText, ScrollsBelowTheLastRowAndClearsTheNewBottomRow) {
    Screen s;
    s.set_cursor(1, 1);
    s.print("first");
    s.set_cursor(2, 1);
    s.print("second");
    s.draw_line(0, 199, 639, 199);  // under the text of row 25 from column 51 on
    s.set_cursor(25, 1);
    s.print("bottom");
    s.set_cursor(25, 80);
    s.print("Z");
    EXPECT_EQ(s.read_text(25, 1, 6), "bottom") << "column 80 of row 25 does not scroll yet";
    s.print_line("");
    EXPECT_EQ(s.read_text(1, 1, 6), "second");
    EXPECT_EQ(s.read_text(24, 1, 6), "bottom");
    EXPECT_EQ(s.read_text(24, 80, 1), "Z");
    // A scroll moves pixels up by 8, so the line at y = 199 is now at 191; x = 400 is in column
    // 51, clear of the printed text.
    EXPECT_TRUE(s.pixel(400, 191)) << "graphics move with the text";
    EXPECT_EQ(s.read_text(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(lit_extent(s).bottom, 191);
    EXPECT_EQ(s.cursor_row(), 25);
}

TEST(ScreenText, CursorIsHeldInsideTheGrid) {
    Screen s;
    // Row and column are clamped separately: (0, 100) becomes (1, 80), and (40, -3) becomes (25,
    // 1).
    s.set_cursor(0, 100);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 80);
    s.set_cursor(40, -3);
    EXPECT_EQ(s.cursor_row(), 25);
    EXPECT_EQ(s.cursor_col(), 1);
    s.print(std::string_view("\x01\xff", 2));  // never printed by the program: blank cells
    EXPECT_EQ(s.read_text(25, 1, 2), "  ");
}

// What the screen knows its cells show: printed characters, until anything draws into a cell.
TEST(ScreenText, KnownTextIsWhatWasPrintedUntilSomethingDrawsOverIt) {
    Screen s;
    s.set_cursor(3, 10);
    s.print("EV  90");
    // The array's size sets how many cells known_text reads, here six; from column 76 that would
    // end at column 81.
    char out[6];
    EXPECT_TRUE(s.shows(3, 10, "EV  90"));
    EXPECT_TRUE(s.shows(3, 12, "  9"));
    ASSERT_TRUE(s.known_text(3, 10, out));
    EXPECT_EQ(std::string_view(out, 6), "EV  90");
    EXPECT_FALSE(s.shows(3, 10, "EV  91"));
    EXPECT_FALSE(s.shows(3, 9, "EV  90")) << "a cell never printed is not known";
    EXPECT_FALSE(s.known_text(3, 76, out)) << "the cells reach past column 80";
    s.set_point(8 * 12 + 3, 8 * 2 + 4);  // into the cell of column 13
    EXPECT_FALSE(s.shows(3, 10, "EV  90"));
    // Only column 13 was forgotten. Columns 10 to 12 still hold "EV " as known text.
    EXPECT_TRUE(s.shows(3, 10, "EV "));
    s.set_point(8 * 12 + 3, 8 * 2 + 4);  // drawn again, nothing changes: still not known
    EXPECT_FALSE(s.known_text(3, 10, out));
    s.set_cursor(3, 10);
    s.print(std::string_view("EV\x01 90", 6));  // an unprintable character is never known text
    EXPECT_FALSE(s.shows(3, 10, std::string_view("EV\x01 90", 6)));
    s.set_cursor(2, 1);
    s.print_line("x");
    s.set_cursor(25, 1);
    s.print_line("y");  // the text scrolls up a row, and what the cells show with it
    EXPECT_TRUE(s.shows(1, 1, "x"));
    EXPECT_TRUE(s.shows(2, 10, "EV"));
}

TEST(ScreenBlocks, SaveAndPutCopyEveryPixel) {
    Screen s;
    s.draw_line(100, 50, 104, 54);
    // The diagonal alone looks the same with rows and columns swapped; this corner point makes
    // such a mix-up show.
    s.set_point(104, 50);
    const PixelBlock block = s.save_block(104, 54, 100, 50);
    ASSERT_EQ(block.width, 5);
    ASSERT_EQ(block.height, 5);
    s.fill_box(200, 100, 210, 110, 1);
    // Dark pixels of a block are written too: the copy lands on a lit box and must still match the
    // source pixel for pixel.
    s.put_block(203, 103, block);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            ASSERT_EQ(s.pixel(203 + c, 103 + r), s.pixel(100 + c, 50 + r)) << c << "," << r;
    EXPECT_TRUE(s.pixel(202, 103) && s.pixel(208, 108));
}

TEST(ScreenBlocks, OffScreenPixelsReadDarkAndPutIsClipped) {
    Screen s;
    s.fill_box(0, 0, 639, 199, 1);
    // Pixels are stored row by row. The first two rows and the first two columns lie off the
    // screen and read 0, leaving four lit pixels at the lower right.
    const PixelBlock block = s.save_block(-2, -2, 1, 1);
    ASSERT_EQ(block.width, 4);
    EXPECT_EQ(block.pixels,
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}));
    // Only the block's first three rows and columns fit; its lit pixel at row 2, column 2 falls on
    // (639, 199).
    s.put_block(637, 197, block);
    EXPECT_FALSE(s.pixel(637, 197));
    EXPECT_FALSE(s.pixel(638, 198));
    EXPECT_TRUE(s.pixel(639, 199));
    // The span overflows an int, so the size must be limited to the screen before it is computed
    // or allocated.
    const PixelBlock huge = s.save_block(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(huge.width, kScreenWidth);
    EXPECT_EQ(huge.height, kScreenHeight);
    PixelBlock broken{4, 4, {1, 1}};  // fewer pixels than its size says
    s.put_block(0, 0, broken);
}

TEST(ScreenBlocks, ViewportAppliesToSaveAndPut) {
    Screen s;
    s.set_point(60, 30);
    s.set_viewport(56, 25, 462, 198);
    const PixelBlock block = s.save_block(2, 3, 6, 7);
    // Screen pixel (60, 30) is (4, 5) in the viewport, so it sits at row 2, column 2 of a block
    // that starts at (2, 3) and is 5 wide.
    EXPECT_EQ(block.pixels[2 * 5 + 2], 1);
    s.put_block(10, 10, block);
    EXPECT_TRUE(s.pixel(56 + 12, 25 + 12));
}

TEST(ScreenState, ClearResetsPixelsCursorAndViewport) {
    Screen s;
    s.fill_box(0, 0, 639, 199);
    s.set_viewport(100, 100, 200, 150);
    s.set_cursor(10, 10);
    s.clear();
    EXPECT_EQ(lit_extent(s).lit, 0);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 1);
    // With the old viewport still set, this point would land on (100, 100).
    s.set_point(0, 0);
    EXPECT_TRUE(s.pixel(0, 0));
}

TEST(ScreenState, GenerationCountsEveryChangeOfPixels) {
    Screen s;
    const std::function<void(Screen&)> changes[] = {
        [](Screen& t) { t.print("x"); },
        [](Screen& t) { t.set_point(100, 100); },
        [](Screen& t) { t.draw_line(0, 50, 9, 50); },
        [](Screen& t) { t.draw_box(200, 10, 204, 14); },
        [](Screen& t) { t.fill_box(300, 10, 304, 14); },
        [](Screen& t) { t.draw_circle(50, 50, 10); },
        [](Screen& t) { t.clear_rect(0, 0, 639, 199); },
        [](Screen& t) {
            t.put_block(0, 0, PixelBlock{1, 1, {1}});
        },
        [](Screen& t) { t.clear(); },
    };
    // The changes run in order on one screen, and each must alter some pixel: clear_rect leaves it
    // dark, so the block's lit pixel is new, and clear then has that pixel to remove. One call may
    // count more than once, hence greater than and not plus one.
    for (const auto& change : changes) {
        const std::uint64_t before = s.generation();
        change(s);
        EXPECT_GT(s.generation(), before);
    }
    s.set_point(100, 100);
    const std::uint64_t before = s.generation();
    s.set_point(100, 100);
    s.set_viewport(1, 1, 2, 2);
    EXPECT_EQ(s.generation(), before) << "nothing changed, nothing to present";
}

// What a check of a few cells hears about: only drawing into those cells, wherever else in
// their rows something is drawn.
struct StampCase {
    const char* name;
    std::function<void(Screen&)> draw;
    bool unchanged;  // for row 10, columns 67 to 72
};

class ScreenStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(ScreenStamps, OnlyDrawingIntoTheCellsCounts) {
    Screen s;
    s.set_cursor(10, 67);
    s.print("in USE");
    // Taken after the text is printed, so that printing it does not count as a change.
    const std::uint64_t stamp = s.change_stamp();
    GetParam().draw(s);
    EXPECT_EQ(s.cells_unchanged_since(stamp, 10, 67, 10, 72), GetParam().unchanged);
    // Asks the same question in pixels: columns 67 to 72 are x 528 to 575, and row 10 is y 72 to
    // 79. Both forms must agree.
    EXPECT_EQ(s.unchanged_since(stamp, 528, 72, 575, 79), GetParam().unchanged);
}

// The cases sit close to the border of the cells: x = 520 is in column 66, just left of them, and
// the box from (575, 60) to (590, 72) meets them in the single pixel (575, 72). Printing the same
// text again counts as no change.
INSTANTIATE_TEST_SUITE_P(
    Draws, ScreenStamps,
    ::testing::Values(
        StampCase{"Nothing", [](Screen&) {}, true},
        StampCase{"SameText", [](Screen& s) { s.set_cursor(10, 67), s.print("in USE"); }, true},
        StampCase{"OtherRun", [](Screen& s) { s.set_point(600, 75); }, true},
        StampCase{"SameRunLeft", [](Screen& s) { s.set_point(520, 75); }, true},
        StampCase{"NextColumn", [](Screen& s) { s.set_cursor(10, 73), s.print("X"); }, true},
        StampCase{"OtherRow", [](Screen& s) { s.fill_box(528, 80, 575, 87); }, true},
        StampCase{"Point", [](Screen& s) { s.set_point(560, 75); }, false},
        StampCase{"Text", [](Screen& s) { s.set_cursor(10, 72), s.print("x"); }, false},
        StampCase{"LineAcross", [](Screen& s) { s.draw_line(0, 79, 639, 79); }, false},
        StampCase{"BoxEdge", [](Screen& s) { s.fill_box(575, 60, 590, 72); }, false},
        StampCase{"Clear", [](Screen& s) { s.clear(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
