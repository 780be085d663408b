// The receiver sentence's side record: its 23 fields as printed, numbered 0 to 22, each at most
// 13 characters and stored in place. The receiver sentence's source cuts a line into them; the
// display record is made from them (fix_report_display.h), and the views that print a field as
// it came read them. Nothing is allocated.
#pragma once
#include <array>
#include <string_view>

#include "fix/display_fix.h"

namespace orbiline {

// One field of an accepted sentence.
using SentenceField = FixText;

struct SentenceFields {
    static constexpr int kCount = 23;
    std::array<SentenceField, kCount> field;
    std::string_view operator[](int k) const { return field[k].view(); }
    void set(int k, std::string_view text) { field[k].assign(text); }
};

}  // namespace orbiline
