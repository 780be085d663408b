// A Program on the fake host that takes receiver sentences through the fix update, for the
// status panel and fix update tests.
#pragma once
#include <string>

#include "control/fix_update.h"
#include "control/program.h"
#include "control/sentence.h"
#include "support/fake_host.h"
#include "support/sentences.h"

namespace orbiline {

struct PanelFixture {
    FakeHost host;
    Program p{host};

    PanelFixture() {
        // The compass as the frame draws it for the circle aspect 0.47.
        p.config.circle_aspect = 0.47f;
        p.panel.needle_length_x = 28;
        p.panel.needle_length_y = 13;
    }

    // A sentence south of the equator: the track plot keeps waiting for its first fix (a
    // northern one), so these tests see the status panel alone.
    static testing::SentenceParts southern() {
        testing::SentenceParts s;
        s.latitude = "S3352000";
        s.longitude = "E15112000";
        return s;
    }

    void feed(const testing::SentenceParts& parts) { feed_line(testing::make_sentence(parts)); }
    void feed_line(const std::string& line) {
        p.current_line = line;
        read_receiver_sentence(p);
        update_fix(p);
    }
    std::string text(int row, int col, int length) const {
        return p.screen.read_text(row, col, length);
    }
    // True when every pixel of the row from x1 to x2 is lit (or every one dark).
    bool row_is(int y, int x1, int x2, bool lit) const {
        for (int x = x1; x <= x2; ++x)
            if (p.screen.pixel(x, y) != lit) return false;
        return true;
    }
};

}  // namespace orbiline
