// What the window shows: the canvas at 4:3 (canvas row r on picture rows 2.4r onwards), in the
// chosen colour on black, letterboxed and scaled without blur; and how often it is drawn.
#include <algorithm>
#include <cstdio>

#include "window_fixture.h"

namespace orbiline::testing {
namespace {

// Every canvas row different from its neighbours, so a wrong row mapping shows; text and a
// circle over it as the program would draw them.
void draw_test_canvas(Screen& s) {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if ((x + 3 * y) % 11 < 2 || (x * y) % 97 == 1) s.set_point(x, y);
    s.set_cursor(1, 1);
    s.print("IPS-3000 ORBILINE");
    s.draw_circle(602, 23, 20);
    s.fill_box(600, 180, 639, 199);
}

// The picture a window of width x height should show: 640x480 scaled by `scale` and centred.
struct Frame {
    int width, height, scale, x0, y0;
};
void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.width << "x" << f.height;
}

std::uint32_t expected_pixel(const Screen& s, const Frame& f, int x, int y, std::uint32_t lit) {
    const int lx = (x - f.x0), ly = (y - f.y0);
    if (lx < 0 || ly < 0 || lx >= kWindowWidth * f.scale || ly >= kWindowHeight * f.scale) return 0;
    const int canvas_row = (ly / f.scale) * 5 / 12;  // floor(y / 2.4)
    return s.pixel(lx / f.scale, canvas_row) ? lit : 0;
}

// Counts the window pixels that differ from the expected picture; reports the first.
int count_mismatches(SdlHost& host, const Screen& s, const Frame& f, std::uint32_t lit) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(host.capture(pixels, w, h));
    EXPECT_EQ(w, f.width);
    EXPECT_EQ(h, f.height);
    if (w != f.width || h != f.height) return -1;
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t want = expected_pixel(s, f, x, y, lit);
            const std::uint32_t got = pixels[static_cast<std::size_t>(y * w + x)];
            if (got != want && bad++ == 0)
                ADD_FAILURE() << "first difference at (" << x << "," << y << "): got " << std::hex
                              << got << " want " << want;
        }
    return bad;
}

struct ColourCase {
    const char* name;
    std::uint32_t rgb;
};
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourTest : public WindowTest, public ::testing::WithParamInterface<ColourCase> {
  protected:
    void SetUp() override {
        options_.colour = GetParam().name;
        WindowTest::SetUp();
    }
};

TEST_P(ColourTest, WindowShowsCanvasAtFourToThree) {
    Screen s;
    draw_test_canvas(s);
    present_now(*host_, s);
    EXPECT_EQ(count_mismatches(*host_, s, {640, 480, 1, 0, 0}, GetParam().rgb), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, ColourTest,
                         ::testing::Values(ColourCase{"white", 0xFFFFFF},
                                           ColourCase{"green", 0x33FF66},
                                           ColourCase{"amber", 0xFFB000}),
                         [](const auto& info) { return std::string(info.param.name); });

class ResizeTest : public WindowTest, public ::testing::WithParamInterface<Frame> {
  protected:
    // Resizes and waits until the renderer draws at the new size.
    bool resize(int w, int h) {
        SDL_SetWindowSize(host_->window(), w, h);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            host_->wait(5);
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(SDL_GetRenderer(host_->window()), &ow, &oh);
            if (ow == w && oh == h) return true;
        }
        return false;
    }
};

TEST_P(ResizeTest, LetterboxedAndScaledCrisply) {
    const Frame f = GetParam();
    ASSERT_TRUE(resize(f.width, f.height));
    Screen s;
    draw_test_canvas(s);
    present_now(*host_, s);
    EXPECT_EQ(count_mismatches(*host_, s, f, 0xFFFFFF), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, ResizeTest,
                         ::testing::Values(Frame{1280, 960, 2, 0, 0},    // twice the size
                                           Frame{960, 480, 1, 160, 0},   // bars left and right
                                           Frame{640, 720, 1, 0, 120}),  // bars above and below
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

struct SpacingCase {
    std::int64_t cost_ns, spacing_ns;
};

TEST(FrameSpacing, DrawingTakesASmallShareOfTheTime) {
    const SpacingCase cases[] = {
        {0, kRefreshNs},                         // fast display: every refresh
        {kRefreshNs / kFrameShare, kRefreshNs},  // exactly at the share
        {1'000'000, 1'000'000 * kFrameShare},    // 1 ms a frame
        {5'000'000, 5'000'000 * kFrameShare},    // a slow display
        {kSlowestFrameNs, kSlowestFrameNs},      // never slower than this
    };
    for (const SpacingCase& c : cases)
        EXPECT_EQ(frame_spacing_ns(c.cost_ns), c.spacing_ns) << c.cost_ns;
}

// Only the rows that changed are sent again; each change must land on its own picture rows.
struct ChangeCase {
    const char* name;
    void (*change)(Screen&);
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

const ChangeCase kChanges[] = {
    {"TopRow", [](Screen& s) { s.draw_line(0, 0, 639, 0, 0); }},
    {"BottomRow", [](Screen& s) { s.draw_line(0, 199, 639, 199); }},
    {"OneMiddlePoint", [](Screen& s) { s.set_point(333, 101, s.pixel(333, 101) ? 0 : kLit); }},
    {"TwoFarRows",
     [](Screen& s) {
         s.set_cursor(2, 10);
         s.print("12:34:56");
         s.fill_box(30, 150, 45, 152);
     }},
    {"Everything", [](Screen& s) { s.clear(); }},
};

class ChangedRowsTest : public WindowTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedRowsTest, PictureFollowsTheCanvas) {
    Screen s;
    draw_test_canvas(s);
    present_now(*host_, s);
    GetParam().change(s);
    present_now(*host_, s);
    EXPECT_EQ(host_->frames_drawn(), 2);
    EXPECT_EQ(count_mismatches(*host_, s, {640, 480, 1, 0, 0}, 0xFFFFFF), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, ChangedRowsTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, RedrawingTheSamePixelsDrawsNoFrame) {
    Screen s;
    s.set_cursor(3, 1);
    s.print("Position=N 35:40:12.3");
    present_now(*host_, s);
    const std::uint64_t generation = s.generation();
    s.set_cursor(3, 1);
    s.print("Position=N 35:40:12.3");
    ASSERT_NE(s.generation(), generation);
    present_now(*host_, s);
    EXPECT_EQ(host_->frames_drawn(), 1);
}

// A frame is drawn only when the canvas changed or the window needs it, and at most once per
// frame period however often present() is called.
TEST_F(WindowTest, DrawsOnlyWhatChanged) {
    Screen s;
    present_now(*host_, s);
    const std::int64_t first = host_->frames_drawn();
    EXPECT_EQ(first, 1);
    present_now(*host_, s);
    EXPECT_EQ(host_->frames_drawn(), first) << "an unchanged canvas was drawn again";
    s.set_point(10, 10);
    present_now(*host_, s);
    EXPECT_EQ(host_->frames_drawn(), first + 1) << "a changed canvas was not drawn";
    push_window_event(SDL_WINDOWEVENT_EXPOSED, host_->window());
    present_now(*host_, s);
    EXPECT_EQ(host_->frames_drawn(), first + 2) << "an exposed window was not drawn again";
}

// The program prints a message and then waits without presenting; the message must show.
TEST_F(WindowTest, WaitDrawsWhatChangedBeforeIt) {
    Screen s;
    present_now(*host_, s);
    s.set_cursor(10, 10);
    s.print("Hit any key to return to system");
    // wait() draws it once the frame is due, however late that comes.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host_->frames_drawn() < 2 && std::chrono::steady_clock::now() < give_up) host_->wait(10);
    EXPECT_EQ(host_->frames_drawn(), 2);
    EXPECT_EQ(count_mismatches(*host_, s, {640, 480, 1, 0, 0}, 0xFFFFFF), 0);
}

TEST_F(WindowTest, AnotherScreenIsDrawnEvenWithTheSameGeneration) {
    Screen a, b;
    b.set_point(5, 5);
    a.set_point(6, 6);
    ASSERT_EQ(a.generation(), b.generation());
    present_now(*host_, a);
    present_now(*host_, b);
    EXPECT_EQ(count_mismatches(*host_, b, {640, 480, 1, 0, 0}, 0xFFFFFF), 0);
}

std::int64_t ns_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
}

// The canvas changes as a replay changes it, a point at a time, with present() after each.
std::int64_t change_canvas(Screen& s, int changes, SdlHost* host) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < changes; ++i) {
        s.set_point(i % kScreenWidth, (i / kScreenWidth) % kScreenHeight, (i & 1) ? kLit : 0);
        if (host) host->present(s);
    }
    return ns_since(start);
}

TEST_F(WindowTest, ManyChangesAreDrawnAtFrameRateAndTheLastIsShown) {
    constexpr int kChanges = 100'000;
    Screen s;
    const std::int64_t drawing = change_canvas(s, kChanges, nullptr);
    const std::int64_t presenting = change_canvas(s, kChanges, host_.get());
    std::printf(
        "[ measure  ] %d changes: %.2f ms drawing alone, %.2f ms with present(), "
        "%.0f ns more a call, %lld frames\n",
        kChanges, drawing / 1e6, presenting / 1e6,
        static_cast<double>(presenting - drawing) / kChanges,
        static_cast<long long>(host_->frames_drawn()));
    EXPECT_LE(host_->frames_drawn(), presenting / kRefreshNs + 2);
    present_now(*host_, s);
    EXPECT_EQ(count_mismatches(*host_, s, {640, 480, 1, 0, 0}, 0xFFFFFF), 0);
}

TEST_F(WindowTest, EveryDueChangeIsDrawn) {
    constexpr int kFrames = 20;
    Screen s;
    std::int64_t drawing_ns = 0;
    for (int i = 0; i < kFrames; ++i) {
        s.fill_box(0, 0, i, 199, i & 1 ? kLit : 0);
        ASSERT_TRUE(wait_until_frame_due(*host_));
        const auto start = std::chrono::steady_clock::now();
        host_->present(s);
        drawing_ns += ns_since(start);
    }
    std::printf("[ measure  ] one frame (events, upload, draw): %.0f us; frames %.0f ms apart\n",
                drawing_ns / 1e3 / kFrames, host_->frame_spacing() / 1e6);
    EXPECT_EQ(host_->frames_drawn(), kFrames);
}

}  // namespace
}  // namespace orbiline::testing
