// The prompt cursor: while a prompt reads, the window shows a blinking underline in the text
// cell of the screen's cursor, drawn over the picture; the canvas itself never changes.
#include <chrono>

#include "window_fixture.h"

namespace orbiline::testing {
namespace {

// Window pixels of a 640x480 window that are lit where the canvas is dark, and where they lie.
struct Extra {
    int count = 0;
    int left = kWindowWidth, right = -1, top = kWindowHeight, bottom = -1;
};

Extra extra_pixels(SdlHost& host, const Screen& s) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    Extra e;
    EXPECT_TRUE(host.capture(pixels, w, h));
    if (w != kWindowWidth || h != kWindowHeight) return e;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (pixels[static_cast<std::size_t>(y * w + x)] == 0 || s.pixel(x, y * 5 / 12))
                continue;
            ++e.count;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    return e;
}

TEST_F(WindowTest, PromptCursorBlinksUnderItsCell) {
    Screen s;
    s.set_cursor(5, 1);
    s.print("Name=");  // the cursor now stands in row 5, column 6
    s.set_input_cursor(true);
    const std::uint64_t generation = s.generation();
    Extra on;
    bool seen_off = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((on.count == 0 || !seen_off) && std::chrono::steady_clock::now() < deadline) {
        host_->present(s);
        host_->wait(5);
        const Extra e = extra_pixels(*host_, s);
        if (e.count == 0) seen_off = true;
        if (e.count > 0) on = e;
    }
    EXPECT_TRUE(seen_off) << "the cursor blinks";
    // The two lowest pixel rows of the cell: canvas rows 38 and 39, window rows 91 to 95.
    EXPECT_EQ(on.left, 40);
    EXPECT_EQ(on.right, 47);
    EXPECT_EQ(on.top, first_window_row(38));
    EXPECT_EQ(on.bottom, first_window_row(40) - 1);
    EXPECT_EQ(on.count, 8 * (first_window_row(40) - first_window_row(38)));
    EXPECT_EQ(s.generation(), generation);
    for (int x = 40; x < 48; ++x) EXPECT_FALSE(s.pixel(x, 39)) << "not in the canvas";
}

TEST_F(WindowTest, NoCursorOnceThePromptHasEnded) {
    Screen s;
    s.set_cursor(5, 6);
    s.set_input_cursor(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (extra_pixels(*host_, s).count == 0 && std::chrono::steady_clock::now() < deadline) {
        host_->present(s);
        host_->wait(5);
    }
    ASSERT_GT(extra_pixels(*host_, s).count, 0);
    s.set_input_cursor(false);
    present_now(*host_, s);
    EXPECT_EQ(extra_pixels(*host_, s).count, 0);
}

}  // namespace
}  // namespace orbiline::testing
