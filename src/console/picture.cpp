// Printing through picture templates. A template is read from left to right as literal
// characters and fields:
//   "!"                       a text field of one character (the item's first character)
//   "\", n blanks, "\"        a text field of n + 2 characters, left-aligned, cut or padded
//   "#" runs, one optional "." followed directly by more "#"
//                             a number, rounded halves away from zero to the "#" after the point,
//                             right-aligned and padded with blanks; a value too wide for its
//                             field is printed in full after "%"
// Any other character, and a "." not followed by "#", is a literal. Nothing here allocates: the
// digits of a number are formed in a buffer on the stack and drawn straight into the cells.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "console/numbers.h"
#include "console/screen.h"

namespace orbiline {

namespace {

struct Field {
    enum Kind { Literal, Text, Number };
    Kind kind = Literal;
    std::size_t length = 1;  // template characters the field takes
    int before = 0;          // number: positions before the point
    int after = 0;           // number: positions after the point; -1 when there is no point
};

std::size_t hash_run(std::string_view format, std::size_t at) {
    std::size_t end = at;
    while (end < format.size() && format[end] == '#') ++end;
    return end - at;
}

bool point_of_number(std::string_view format, std::size_t at) {
    return at + 1 < format.size() && format[at] == '.' && format[at + 1] == '#';
}

Field number_field(std::string_view format, std::size_t at) {
    Field field{Field::Number, 0, 0, -1};
    field.before = static_cast<int>(hash_run(format, at));
    std::size_t end = at + field.before;
    if (point_of_number(format, end)) {
        field.after = static_cast<int>(hash_run(format, end + 1));
        end += 1 + field.after;
    }
    field.length = end - at;
    return field;
}

// The field (or literal character) that starts at `at`.
Field field_at(std::string_view format, std::size_t at) {
    const char c = format[at];
    if (c == '!') return {Field::Text, 1, 1, 0};
    if (c == '#' || point_of_number(format, at)) return number_field(format, at);
    if (c == '\\') {
        std::size_t end = at + 1;
        while (end < format.size() && format[end] == ' ') ++end;
        if (end < format.size() && format[end] == '\\') {
            const std::size_t length = end - at + 1;
            return {Field::Text, length, static_cast<int>(length), 0};
        }
    }
    return {};
}

// The digits of |value| rounded to `after` decimals, halves away from zero, as the digit text
// of the scaled integer; false when the value has no finite digits.
bool scaled_digits(double value, int after, char* out, std::size_t size) {
    double scale = 1;
    for (int i = 0; i < after; ++i) scale *= 10;
    const double scaled = std::round(std::fabs(value) * scale);
    if (!std::isfinite(scaled)) return false;
    if (scaled < 1e18) {
        *std::to_chars(out, out + size - 1, static_cast<std::uint64_t>(scaled)).ptr = '\0';
    } else {
        std::snprintf(out, size, "%.0f", scaled);
    }
    return true;
}

}  // namespace

void Screen::print_text_field(std::string_view text, int width) {
    for (int i = 0; i < width; ++i)
        put_char(static_cast<std::size_t>(i) < text.size() ? text[i] : ' ');
}

void Screen::print_number_field(double value, int before, int after) {
    const int decimals = after < 0 ? 0 : after;
    char digits[400];
    if (!scaled_digits(value, decimals, digits, sizeof digits)) {
        put_char('%');
        print(std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf");
        return;
    }
    const std::string_view all(digits);
    const bool negative = value < 0 && all != "0";
    // Split into whole and fraction digits; the fraction is padded with zeros on its left.
    const int whole_count = std::max(0, static_cast<int>(all.size()) - decimals);
    const std::string_view whole = all.substr(0, static_cast<std::size_t>(whole_count));
    const bool lead_zero = whole.empty() && before > 0;
    const int width = static_cast<int>(whole.size()) + (lead_zero ? 1 : 0) + (negative ? 1 : 0);
    if (width > before)
        put_char('%');
    else
        for (int i = width; i < before; ++i) put_char(' ');
    if (negative) put_char('-');
    if (lead_zero) put_char('0');
    print(whole);
    if (after < 0) return;
    put_char('.');
    for (int i = static_cast<int>(all.size()); i < decimals; ++i) put_char('0');
    print(all.substr(static_cast<std::size_t>(whole_count)));
}

void Screen::print_formatted(std::string_view format, std::span<const FormatItem> items,
                             bool end_line) {
    std::size_t next_item = 0;
    bool used_item = true;
    // One pass over the template per round; a round that takes no item would never end.
    while (used_item && !format.empty()) {
        used_item = false;
        for (std::size_t at = 0; at < format.size();) {
            const Field field = field_at(format, at);
            if (field.kind == Field::Literal) {
                put_char(format[at++]);
                continue;
            }
            if (next_item == items.size()) break;
            const FormatItem& item = items[next_item++];
            used_item = true;
            at += field.length;
            // A number given to a text field or a text to a number field is the caller's mistake;
            // it is shown converted rather than dropped.
            if (field.kind == Field::Text)
                print_text_field(item.is_text ? item.text : plain_number_text(item.number),
                                 field.before);
            else
                print_number_field(item.is_text ? numeric_value(item.text) : item.number,
                                   field.before, field.after);
        }
        if (next_item == items.size()) break;
    }
    if (end_line) next_row();
}

}  // namespace orbiline
