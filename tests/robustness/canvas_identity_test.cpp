// The screen draws exactly what a plain pixel-by-pixel canvas draws, however its operations mix,
// and a replay draws the same canvas as one whose screen forgets everything between sentences.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "control/program.h"
#include "robustness/reference_canvas.h"
#include "robustness/running_program.h"

namespace orbiline {
namespace {

using testing::ReferenceCanvas;

// What a print through this template shows, as a screen that has printed nothing before forms
// it (the characters must fit one row).
std::string formed(std::string_view format, const std::vector<FormatItem>& items) {
    Screen fresh;
    fresh.print_formatted(format, std::span<const FormatItem>(items), false);
    return fresh.read_text(1, 1, fresh.cursor_col() - 1);
}

// Random operations on the screen and on the reference canvas alike. The values come from small
// pools so that prints, items and places repeat, as they do on the running screen.
class MixedOperations {
  public:
    explicit MixedOperations(unsigned seed) : random_(seed) {}

    void step(Screen& s, ReferenceCanvas& r) {
        using Operation = void (MixedOperations::*)(Screen&, ReferenceCanvas&);
        static constexpr Operation kOperations[] = {&MixedOperations::print_word,
                                                    &MixedOperations::print_word,
                                                    &MixedOperations::print_formatted,
                                                    &MixedOperations::print_formatted,
                                                    &MixedOperations::print_at_bottom,
                                                    &MixedOperations::fill,
                                                    &MixedOperations::refill,
                                                    &MixedOperations::line,
                                                    &MixedOperations::block,
                                                    &MixedOperations::viewport,
                                                    &MixedOperations::point,
                                                    &MixedOperations::clear_area,
                                                    &MixedOperations::now_and_then_clear};
        (this->*kOperations[pick(std::size(kOperations))])(s, r);
    }
    const std::string& last_operation() const { return description_; }

  private:
    static constexpr std::array<std::string_view, 8> kWords{
        "SV  5", "EV  -40", "Position=N35", " LOCK ", "in USE", "TOKYO \x01", "", "WGS-84"};
    static constexpr std::array<std::string_view, 6> kFormats{
        "SV###", "EV####", "###.##km/gr", "Sat.=!-!", "Angle=\\ \\", "\\   \\ !##:##.#"};

    int pick(std::size_t n) { return static_cast<int>(random_() % n); }
    int coordinate(int range) { return pick(static_cast<std::size_t>(range)) - 30; }
    void place(Screen& s, ReferenceCanvas& r) {
        const int row = 1 + pick(6), col = 1 + pick(12) * 6;  // few places, often the same
        s.set_cursor(row, col);
        r.set_cursor(row, col);
    }

    void print_at_bottom(Screen& s, ReferenceCanvas& r) {
        s.set_cursor(25, 1 + pick(80));
        r.set_cursor(25, s.cursor_col());
        last_ = static_cast<std::size_t>(pick(kWords.size()));
        s.print_line(kWords[last_]);
        r.print_line(kWords[last_]);
        description_ = "print_line at the bottom";
    }

    void point(Screen& s, ReferenceCanvas& r) {
        const int x = coordinate(700), y = coordinate(260), c = pick(2) * 15;
        s.set_point(x, y, c);
        r.set_point(x, y, c);
        description_ = "set_point";
    }

    void clear_area(Screen& s, ReferenceCanvas& r) {
        const int x1 = coordinate(700), y1 = coordinate(260);
        const int x2 = x1 + pick(60), y2 = y1 + pick(30);
        s.clear_rect(x1, y1, x2, y2);
        r.clear_rect(x1, y1, x2, y2);
        description_ = "clear_rect";
    }

    void now_and_then_clear(Screen& s, ReferenceCanvas& r) {
        if (pick(40) != 0) return;
        s.clear();
        r.clear();
        description_ = "clear";
    }

    void print_word(Screen& s, ReferenceCanvas& r) {
        place(s, r);
        last_ = static_cast<std::size_t>(pick(kWords.size()));
        s.print(kWords[last_]);
        r.print(kWords[last_]);
        description_ = "print";
    }

    // The text item lives in one buffer changed in place, so a changed text keeps its address.
    void print_formatted(Screen& s, ReferenceCanvas& r) {
        place(s, r);
        text_.assign(pick(2) ? "45" : "-7");
        text_[0] = "4-T"[pick(3)];
        const double numbers[] = {5, -40, 0.5, 2.125, 1e7, -0.0, 35.25};
        std::vector<FormatItem> items;
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i) {
            if (pick(3) == 0)
                items.emplace_back(std::string_view(text_));
            else
                items.emplace_back(numbers[pick(std::size(numbers))]);
        }
        const std::string_view format = kFormats[pick(kFormats.size())];
        r.print(formed(format, items));
        s.print_formatted(format, std::span<const FormatItem>(items), false);
        description_ = "print_formatted \"" + std::string(format) + "\"";
    }

    void fill(Screen& s, ReferenceCanvas& r) {
        const int x1 = coordinate(700), y1 = coordinate(260);
        const int x2 = x1 + pick(80), y2 = y1 + pick(pick(4) == 0 ? 200 : 12);
        const int c = pick(2) * 15;
        s.fill_box(x1, y1, x2, y2, c);
        r.fill_box(x1, y1, x2, y2, c);
        description_ = "fill_box";
    }

    // A bar drawn again: mostly the same box with one side moved (as a bar grows and shrinks),
    // now and then an unrelated box; the corners come in either order.
    void refill(Screen& s, ReferenceCanvas& r) {
        const int x1 = coordinate(700), y1 = coordinate(260);
        const Box erase{x1, y1, x1 + pick(60), y1 + pick(pick(4) == 0 ? 200 : 8)};
        Box fill = erase;
        switch (pick(5)) {
            case 0:
                fill.x2 += pick(40) - 20;
                break;
            case 1:
                fill.y1 += pick(40) - 20;
                break;
            case 2:
                fill = {fill.x2, fill.y2, fill.x1 + pick(9) - 4, fill.y1};
                break;
            case 3:
                fill = {coordinate(700), coordinate(260), coordinate(700), coordinate(260)};
                break;
            default:
                break;
        }
        const int c = pick(3) == 0 ? 0 : 15;
        s.refill_box(erase, fill, c);
        r.fill_box(erase.x1, erase.y1, erase.x2, erase.y2, 0);
        r.fill_box(fill.x1, fill.y1, fill.x2, fill.y2, c);
        description_ = "refill_box";
    }

    void line(Screen& s, ReferenceCanvas& r) {
        const int x1 = coordinate(700), y1 = coordinate(260);
        const bool flat = pick(2) == 0;
        const int x2 = coordinate(700), y2 = flat ? y1 : coordinate(260);
        const std::uint16_t style = pick(3) == 0 ? std::uint16_t{0xCCCC} : kSolid;
        const int c = pick(3) == 0 ? 0 : 15;
        s.draw_line(x1, y1, x2, y2, c, style);
        r.draw_line(x1, y1, x2, y2, c, style);
        description_ = "draw_line";
    }

    void block(Screen& s, ReferenceCanvas& r) {
        PixelBlock b;
        b.width = 1 + pick(pick(3) == 0 ? 40 : 20);
        b.height = 1 + pick(12);
        b.pixels.resize(static_cast<std::size_t>(b.width * b.height - pick(2) * pick(b.width)));
        // Any nonzero pixel is lit, whatever its bits.
        static constexpr std::uint8_t kValues[] = {0, 0, 0, 1, 1, 0x80, 0x7F, 0xFF, 2};
        for (auto& px : b.pixels) px = kValues[pick(std::size(kValues))];
        const int x = coordinate(700), y = coordinate(260);
        s.put_block(x, y, b);
        r.put_block(x, y, b);
        description_ = "put_block";
    }

    void viewport(Screen& s, ReferenceCanvas& r) {
        if (pick(2) == 0) {
            s.reset_viewport();
            r.reset_viewport();
            description_ = "reset_viewport";
            return;
        }
        const int x1 = coordinate(700), y1 = coordinate(260);
        const int x2 = x1 + pick(300), y2 = y1 + pick(150);
        s.set_viewport(x1, y1, x2, y2);
        r.set_viewport(x1, y1, x2, y2);
        description_ = "set_viewport";
    }

    std::mt19937 random_;
    std::string text_;
    std::size_t last_ = 0;
    std::string description_;
};

class MixedOperationsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(MixedOperationsTest, ScreenDrawsWhatThePlainCanvasDraws) {
    Screen s;
    ReferenceCanvas r;
    MixedOperations ops(GetParam());
    for (int i = 0; i < 6000; ++i) {
        ops.step(s, r);
        if (i % 20 != 0) continue;
        const std::string where = testing::first_difference(s, r);
        ASSERT_EQ(where, "") << "after operation " << i << ", " << ops.last_operation();
        ASSERT_EQ(s.cursor_row(), r.cursor_row());
        ASSERT_EQ(s.cursor_col(), r.cursor_col());
    }
    EXPECT_EQ(testing::first_difference(s, r), "");
}

// Watched places: whenever the screen says nothing was drawn into a place's cells since its
// stamp, the place's pixels are those it had then. A place is watched again from time to time.
TEST_P(MixedOperationsTest, AnUnchangedPlaceKeepsItsPixels) {
    struct Watched {
        int x1, y1, x2, y2;
        std::uint64_t stamp;
        std::vector<std::uint8_t> pixels;
    };
    Screen s;
    ReferenceCanvas r;
    MixedOperations ops(GetParam());
    std::mt19937 random(GetParam() + 100);
    // The places are on the whole screen, whatever viewport the operations have set.
    const auto whole_screen = [&] {
        Screen whole = s;
        whole.reset_viewport();
        return whole;
    };
    const auto watch = [&] {
        const int x = static_cast<int>(random() % 680) - 20;
        const int y = static_cast<int>(random() % 230) - 15;
        const int x2 = x + static_cast<int>(random() % 40),
                  y2 = y + static_cast<int>(random() % 20);
        const Screen whole = whole_screen();
        return Watched{x, y, x2, y2, whole.change_stamp(), whole.save_block(x, y, x2, y2).pixels};
    };
    std::vector<Watched> places;
    for (int k = 0; k < 12; ++k) places.push_back(watch());
    int confirmed = 0;
    for (int i = 0; i < 6000; ++i) {
        ops.step(s, r);
        const Screen whole = whole_screen();
        for (const Watched& w : places) {
            if (!whole.unchanged_since(w.stamp, w.x1, w.y1, w.x2, w.y2)) continue;
            ASSERT_EQ(whole.save_block(w.x1, w.y1, w.x2, w.y2).pixels, w.pixels)
                << "after operation " << i << ", " << ops.last_operation();
            ++confirmed;
        }
        if (i % 50 == 0) places[static_cast<std::size_t>(random() % places.size())] = watch();
    }
    EXPECT_GT(confirmed, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixedOperationsTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// The replay of the sample drive; the forgetting one gives its program, before every line, a
// screen that shows the same pixels but has never printed anything.
class Replay : public testing::RunningProgram {
  public:
    explicit Replay(bool forget_between_sentences) : forget_(forget_between_sentences) {}
    void feed(const std::string& line) {
        if (forget_) forget_everything();
        RunningProgram::feed(line);
    }

  private:
    void forget_everything() {
        const int row = p.screen.cursor_row(), col = p.screen.cursor_col();
        Screen fresh;
        fresh.put_block(0, 0, p.screen.save_block(0, 0, kScreenWidth - 1, kScreenHeight - 1));
        fresh.set_cursor(row, std::min(col, kTextCols));
        if (col > kTextCols) fresh.print(p.screen.read_text(row, kTextCols, 1));
        p.screen = fresh;
    }
    bool forget_;
};

// Keys pressed on the way: the sky plot and back, the waypoint page with a waypoint and back,
// knots, received time, the display held and let go, a new scale.
void press_keys_at(Replay& r, std::size_t i) {
    struct Press {
        std::size_t at;
        int key;
        std::string_view typed;
    };
    static constexpr Press kPresses[] = {
        {150, 8, ""},  {400, 8, ""},       {600, 9, ""},  {650, 0, "B"},  {900, 9, ""},
        {1000, 6, ""}, {1100, 7, ""},      {1200, 1, ""}, {1260, 1, ""},  {1500, 3, "1\r"},
        {1800, 6, ""}, {2000, 3, "0.5\r"}, {2400, 9, ""}, {2450, 0, "@"}, {2600, 9, ""},
    };
    for (const Press& press : kPresses) {
        if (press.at != i) continue;
        if (press.key != 0) r.host.press(Key::function(press.key));
        r.host.type_after(50, press.typed);  // after the command has taken its key
    }
}

// The keys took effect: the views were open and the scales set when the test says.
void expect_views_of_the_way(const Replay& r, std::size_t i) {
    if (i == 300) {
        EXPECT_EQ(r.p.satellites.sky_plot_shown, 1);
    } else if (i == 700) {
        EXPECT_TRUE(r.p.page.waypoint_page_shown);
    } else if (i == 1700) {
        EXPECT_EQ(r.p.config.plot_scale, 1.0f);
    } else if (i == 2100) {
        EXPECT_EQ(r.p.config.plot_scale, 0.5f);
    }
}

TEST(ReplayCanvas, RememberingScreenDrawsWhatAForgettingScreenDraws) {
    const std::vector<std::string> lines = testing::sample_drive_lines();
    ASSERT_GT(lines.size(), 3000u);
    Replay kept(false), forgetting(true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        press_keys_at(kept, i);
        press_keys_at(forgetting, i);
        try {
            kept.feed(lines[i]);
            forgetting.feed(lines[i]);
        } catch (const ProgramEnd& end) {
            FAIL() << "the replay ended at line " << i + 1 << ": " << end.message;
        }
        ASSERT_EQ(std::memcmp(kept.p.screen.plane(), forgetting.p.screen.plane(),
                              kBytesPerRow * kScreenHeight),
                  0)
            << "the canvases part at line " << i + 1;
        expect_views_of_the_way(kept, i);
    }
    EXPECT_EQ(kept.p.sentences_handled, forgetting.p.sentences_handled);
    EXPECT_GT(kept.p.sentences_handled, 3000);
}

}  // namespace
}  // namespace orbiline
