#include "satellites/channel_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control/program.h"
#include "control/views.h"
#include "support/fake_host.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

using orbiline::testing::make_sentence;
using orbiline::testing::SentenceParts;

// Where channel k's items sit on the screen.
struct Place {
    int first_row, col, bar_x, bar_y;
};
Place place_of(int k) {
    const int r = k <= 4 ? k : k - 4;
    return {5 * (r - 1) + 6, k <= 4 ? 67 : 74, k <= 4 ? 528 : 586, 40 * r + 25};
}

class ChannelTable : public ::testing::Test {
  protected:
    // Receives a sentence cut after `length` characters (0: whole) and updates the table.
    void receive(const SentenceParts& parts, std::size_t length = 0) {
        p.current_line = make_sentence(parts);
        if (length != 0) p.current_line.resize(length);
        read_receiver_sentence(p);
        update_satellite_table(satellite_fix_of(p), p.key_events);
    }
    std::string label_of(int k) const {
        const Place at = place_of(k);
        return p.screen.read_text(at.first_row + 4, at.col, 6);
    }
    // The last lit pixel of channel k's bar row, from its frame to the next column's bar.
    int bar_end(int k) const {
        const Place at = place_of(k);
        int end = -1;
        for (int x = at.bar_x - 1; x < std::min(at.bar_x + 58, kScreenWidth); ++x)
            if (p.screen.pixel(x, at.bar_y)) end = x;
        return end;
    }
    FakeHost host;
    Program p{host};
};

struct DecodeCase {
    const char* what;
    int channel;
    std::string field;
    std::size_t line_length;  // 0: the whole sentence
    const char* satellite;    // the "SV###" item
    const char* elevation;    // "EV####"
    const char* azimuth;      // "DR####"
    const char* label;
    std::int16_t state;
    int bar_end;  // last lit x of the bar; -1 for none
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.what;
}

class Decoding : public ChannelTable, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decoding, PrintsEveryItemAtItsPlace) {
    const DecodeCase& c = GetParam();
    SentenceParts parts;
    for (auto& f : parts.channels) f = "AAAGA";  // no state: channel_state is the tested one's
    parts.channels[c.channel - 1] = c.field;
    receive(parts, c.line_length);
    const Place at = place_of(c.channel);
    EXPECT_EQ(p.screen.read_text(at.first_row, at.col + 1, 5), c.satellite);
    EXPECT_EQ(p.screen.read_text(at.first_row + 1, at.col, 6), c.elevation);
    EXPECT_EQ(p.screen.read_text(at.first_row + 2, at.col, 6), c.azimuth);
    EXPECT_EQ(label_of(c.channel), c.label);
    EXPECT_EQ(p.satellites.channel_state, c.state);
    EXPECT_EQ(bar_end(c.channel), c.bar_end);
    if (c.bar_end >= 0) {
        for (int y = at.bar_y; y <= at.bar_y + 5; ++y) EXPECT_TRUE(p.screen.pixel(at.bar_x, y));
        EXPECT_FALSE(p.screen.pixel(at.bar_x, at.bar_y - 1));
        EXPECT_FALSE(p.screen.pixel(at.bar_x, at.bar_y + 6));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Decoding,
    ::testing::Values(
        DecodeCase{"InUse", 1, "CJbFM", 0, "SV  3", "EV  90", "DR -20", "in USE", 15, 554},
        DecodeCase{"FourCharacters", 8, "aBSA", 102, "SV 25", "EV  10", "DR 180", " SCAN ", 1, 588},
        DecodeCase{"LowerCase", 5, "hbaBZ", 0, "SV 32", "EV -10", "DR -10", " LOCK ", 2, 638},
        DecodeCase{"Will", 2, "XAACA", 0, "SV 24", "EV   0", "DR   0", " Will ", 5, 530},
        DecodeCase{"Hold", 3, "YAADB", 0, "SV 17", "EV   0", "DR   0", " HOLD ", 4, 532},
        DecodeCase{"Health", 4, "AAAEC", 0, "SV  1", "EV   0", "DR   0", "HELTH ", 14, 534},
        // characters missing from a short field count as "A"
        DecodeCase{"OneCharacter", 1, "C", 64, "SV  3", "EV   0", "DR   0", " SCAN ", 1, 530},
        DecodeCase{"ThreeCharacters", 1, "CJb", 66, "SV  3", "EV  90", "DR -20", " SCAN ", 1, 530},
        // a byte far beyond the letters keeps the item inside its six columns
        DecodeCase{"WildElevation", 6,
                   "A\xF0"
                   "AAA",
                   0, "SV  1", "EV-999", "DR   0", " SCAN ", 1, 588},
        // levels beyond "Z" stop at the frame; levels below "A" draw nothing
        DecodeCase{"LevelBeyondZ", 1, "AAAAz", 0, "SV  1", "EV   0", "DR   0", " SCAN ", 1, 580},
        DecodeCase{"LevelBeyondZRight", 5, "AAAA~", 0, "SV  1", "EV   0", "DR   0", " SCAN ", 1,
                   638},
        DecodeCase{"LevelBlank", 1, "AAAA ", 0, "SV  1", "EV   0", "DR   0", " SCAN ", 1, -1},
        DecodeCase{"LevelDigit", 7, "AAAA3", 0, "SV  1", "EV   0", "DR   0", " SCAN ", 1, -1}),
    [](const auto& info) { return info.param.what; });

TEST_F(ChannelTable, EmptyFieldReadsAsDefaultForTheRestOfTheUpdate) {
    SentenceParts parts;
    receive(parts, 73);  // channels 3 to 8 lie beyond the end of the line
    for (int k = 3; k <= 8; ++k) EXPECT_EQ(p.fields[10 + k], "AAAAA") << k;
    const Place at = place_of(3);
    EXPECT_EQ(p.screen.read_text(at.first_row, at.col + 1, 5), "SV  1");
    EXPECT_EQ(p.screen.read_text(at.first_row + 1, at.col, 6), "EV   0");
    EXPECT_EQ(p.screen.read_text(at.first_row + 2, at.col, 6), "DR   0");
    EXPECT_EQ(label_of(3), " SCAN ");
    EXPECT_EQ(bar_end(3), 530);
}

TEST_F(ChannelTable, SentenceWithoutChannelDataChangesNothing) {
    receive(SentenceParts{});
    const PixelBlock before = p.screen.save_block(520, 40, 639, 199);
    const std::string text_before = p.screen.read_text(6, 67, 13) + p.screen.read_text(25, 67, 13);
    SentenceParts other;
    for (auto& f : other.channels) f = "XJJAZ";
    receive(other, 63);
    EXPECT_TRUE(p.fields[11].empty());
    EXPECT_EQ(p.screen.save_block(520, 40, 639, 199).pixels, before.pixels);
    EXPECT_EQ(p.screen.read_text(6, 67, 13) + p.screen.read_text(25, 67, 13), text_before);
}

TEST_F(ChannelTable, LevelZeroErasesTheBarAndLaterErasesNothing) {
    SentenceParts parts;
    receive(parts);  // channel 1 "CJbFM": bar to 554
    ASSERT_EQ(bar_end(1), 554);
    parts.channels[0] = "CJbF@";
    receive(parts);
    EXPECT_EQ(bar_end(1), -1);
    EXPECT_EQ(p.satellites.channels[0].level, 0);
    p.screen.set_point(540, place_of(1).bar_y);  // something else drawn where the bar was
    receive(parts);
    EXPECT_TRUE(p.screen.pixel(540, place_of(1).bar_y));
}

TEST_F(ChannelTable, ShorterBarErasesTheLongerOne) {
    SentenceParts parts;
    parts.channels[4] = "AAAAZ";
    receive(parts);
    ASSERT_EQ(bar_end(5), 638);
    parts.channels[4] = "AAAAB";
    receive(parts);
    EXPECT_EQ(bar_end(5), 590);
}

// Every one of the bar's six rows runs from its left edge to `end` and no further.
TEST_F(ChannelTable, BarIsRedrawnWholeAndShortensInEveryRow) {
    SentenceParts parts;
    parts.channels[4] = "AAAAM";  // to 612
    receive(parts);
    const Place at = place_of(5);
    p.screen.clear_rect(at.bar_x + 3, at.bar_y, at.bar_x + 9, at.bar_y + 5);  // drawn over
    const auto expect_rows = [&](int end) {
        for (int y = at.bar_y; y <= at.bar_y + 5; ++y)
            for (int x = at.bar_x; x <= at.bar_x + 52; ++x)
                EXPECT_EQ(p.screen.pixel(x, y), x <= end) << x << "," << y;
    };
    receive(parts);
    expect_rows(612);
    parts.channels[4] = "AAAAE";
    receive(parts);
    expect_rows(596);
    parts.channels[4] = "AAAAZ";
    receive(parts);
    expect_rows(638);
}

// The same field again prints its items again where anything else has drawn over them: other
// text, pixels, or a cleared place.
TEST_F(ChannelTable, ItemsDrawnOverAreShownAgainForTheSameField) {
    SentenceParts parts;
    parts.channels[2] = "CJbFM";
    receive(parts);
    const Place at = place_of(3);
    const auto expect_items = [&] {
        EXPECT_EQ(p.screen.read_text(at.first_row, at.col + 1, 5), "SV  3");
        EXPECT_EQ(p.screen.read_text(at.first_row + 1, at.col, 6), "EV  90");
        EXPECT_EQ(p.screen.read_text(at.first_row + 2, at.col, 6), "DR -20");
    };
    expect_items();
    p.screen.set_cursor(at.first_row, at.col + 1);
    p.screen.print("XXXXX");
    p.screen.set_point((at.col - 1) * 8 + 2, at.first_row * 8 + 3);  // a pixel in the EV row
    p.screen.clear_rect((at.col - 1) * 8, (at.first_row + 1) * 8, at.col * 8 + 47,
                        (at.first_row + 2) * 8 + 7);
    receive(parts);
    expect_items();
    parts.channels[2] = "CJbFA";  // another level: the items stay as they are
    receive(parts);
    expect_items();
}

// A state letter outside "A" to "F" prints no label and leaves channel_state at the previous
// channel's number.
class UnknownState : public ChannelTable, public ::testing::WithParamInterface<char> {};

TEST_P(UnknownState, KeepsOldLabelAndPreviousChannelsState) {
    SentenceParts parts;
    parts.channels[1] = "DDDBK";
    receive(parts);
    ASSERT_EQ(label_of(2), " LOCK ");
    for (int i = 1; i < 8; ++i) parts.channels[i] = std::string("DDD") + GetParam() + "K";
    receive(parts);  // channel 1 is in USE
    EXPECT_EQ(label_of(2), " LOCK ");
    EXPECT_EQ(label_of(3), "in USE");
    EXPECT_EQ(p.satellites.channel_state, 15);
}

INSTANTIATE_TEST_SUITE_P(Letters, UnknownState, ::testing::Values('G', 'Z', '@', '5', ' '));

TEST_F(ChannelTable, HoldsTheSkyPlotKeyWhileDrawing) {
    p.key_events.arm(8);
    receive(SentenceParts{});
    EXPECT_EQ(p.key_events.state(8), KeyEvents::State::Held);
}

// Whatever draws into a channel's place, the same channel data again shows the channel as it
// was drawn first: a character printed over an item or the state, a pixel lit in an item's cell
// or cleared in the bar.
struct DrawnOver {
    const char* name;
    int row_offset, col_offset;  // a cell, from the channel's first row and its column
    bool text;                   // print a character there, else light a pixel in it
    int bar_dx;                  // >= 0: clear this pixel of the bar's middle row instead
};

class DrawnOverChannel : public ChannelTable, public ::testing::WithParamInterface<DrawnOver> {};

TEST_P(DrawnOverChannel, IsShownAsBefore) {
    SentenceParts parts;
    parts.channels[5] = "CJbFZ";  // channel 6: a full bar, in USE
    receive(parts);
    const Place at = place_of(6);
    const int x1 = (at.col - 1) * 8, y1 = (at.first_row - 1) * 8;
    const auto place = [&] { return p.screen.save_block(x1, y1, x1 + 7 * 8 - 1, y1 + 5 * 8 - 1); };
    const PixelBlock before = place();
    receive(parts);  // again: nothing to draw
    const DrawnOver& d = GetParam();
    const int row = at.first_row + d.row_offset, col = at.col + d.col_offset;
    if (d.bar_dx >= 0) {
        p.screen.set_point(at.bar_x + d.bar_dx, at.bar_y + 2, 0);
    } else if (d.text) {
        p.screen.set_cursor(row, col);
        p.screen.print("#");
    } else {
        p.screen.set_point((col - 1) * 8 + 3, (row - 1) * 8 + 4);
    }
    ASSERT_NE(place().pixels, before.pixels);
    receive(parts);
    EXPECT_EQ(place().pixels, before.pixels);
}

INSTANTIATE_TEST_SUITE_P(Places, DrawnOverChannel,
                         ::testing::Values(DrawnOver{"SatelliteRow", 0, 3, true, -1},
                                           DrawnOver{"ElevationRow", 1, 0, false, -1},
                                           DrawnOver{"AzimuthRow", 2, 5, true, -1},
                                           DrawnOver{"BarStart", 3, 0, false, 0},
                                           DrawnOver{"BarEnd", 3, 6, false, 52},
                                           DrawnOver{"StateRow", 4, 5, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
