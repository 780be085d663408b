#include "status/date_row.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "fix/grid_locator.h"
#include "fix/time_date.h"

namespace orbiline {

namespace {

// The time's two-digit pieces, after the literal that leads them: their text fields are
// exactly two columns wide, so the digits are printed as they are.
void print_two_digits(Screen& screen, std::string_view lead, int n) {
    const std::array<char, 2> digits = two_digit_text(n);
    screen.print(lead);
    screen.print(std::string_view(digits.data(), digits.size()));
}

// The time and its label from column 27 on. A receiver of today's label is as wide as the room,
// so a shorter one writes over a longer one shown before.
void show_clock(Screen& screen, const FixState& fix, bool utc_report) {
    print_two_digits(screen, "", fix.hour);
    print_two_digits(screen, ":", fix.minute);
    print_two_digits(screen, ":", fix.second);
    screen.print(" ");
    if (!utc_report) {
        screen.print_line(fix.time_label);
        return;
    }
    constexpr std::string_view kBlank = "   ";
    static_assert(kBlank.size() == kTimeLabelRoom);
    screen.print(fix.time_label);
    screen.print_line(
        kBlank.substr(0, kTimeLabelRoom - std::min(kTimeLabelRoom, fix.time_label.size())));
}

}  // namespace

void show_date_row(Screen& screen, const FixState& fix, const TimeSettings& time,
                   const DisplayFix& shown) {
    if (!fix.date_known) {
        screen.set_cursor(2, 1);
        screen.print("DATE..TIME=--/--/-- (---) ");
        show_clock(screen, fix, shown.utc_report);
        return;
    }
    const std::array<char, 2> year = two_digit_text(fix.year);
    const std::array<char, 2> month = two_digit_text(fix.month);
    const std::array<char, 2> day = two_digit_text(fix.day);
    screen.set_cursor(2, 1);
    screen.print_formatted("DATE..TIME=\\\\/\\\\/\\\\ (",
                           {std::string_view(year.data(), 2), std::string_view(month.data(), 2),
                            std::string_view(day.data(), 2)},
                           false);
    screen.print(day_name(time, fix.weekday));
    screen.print(") ");
    show_clock(screen, fix, shown.utc_report);
}

void update_grid_locator(Screen& screen, FixState& fix) {
    fix.grid_locator = compute_grid_locator(fix);
    screen.set_cursor(2, 40);
    screen.print_formatted("GL=\\    \\", {fix.grid_locator}, false);
}

}  // namespace orbiline
