// Printing through picture templates. A template is read from left to right as literal
// characters and fields:
//   "!"                       a text field of one character (the item's first character)
//   "\", n blanks, "\"        a text field of n + 2 characters, left-aligned, cut or padded
//   "#" runs, one optional "." followed directly by more "#"
//                             a number, rounded halves away from zero to the "#" after the point,
//                             right-aligned and padded with blanks; a value too wide for its
//                             field is printed in full after "%"
// Any other character, and a "." not followed by "#", is a literal. Nothing here allocates (but
// a number given to a text field): a print's characters are gathered in a buffer on the stack
// and handed to the text grid at once.
#include "canvas/template_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/numbers.h"
#include "canvas/format_memo.h"
#include "canvas/word_bytes.h"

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

// The characters of one formatted print, gathered and handed to the grid at once; a print too
// long for the buffer goes to the grid in pieces and is not kept.
class Output {
  public:
    // Without a grid the characters past the buffer are dropped, and the output is not whole.
    Output(TextGrid* grid, Bitmap* bitmap) : grid_(grid), bitmap_(bitmap) {}
    void put(char c) {
        if (size_ == sizeof text_) {
            flush();
            whole_ = false;
            if (grid_ == nullptr) return;
        }
        text_[size_++] = c;
    }
    void put(std::string_view text) {
        for (char c : text) put(c);
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
    void flush() {
        if (grid_ == nullptr) return;
        grid_->print(*bitmap_, std::string_view(text_, size_));
        size_ = 0;
    }
    // All the characters of the print, when they stayed in the buffer.
    bool whole() const { return whole_; }
    std::string_view text() const { return {text_, size_}; }

    std::size_t size() const { return size_; }

  private:
    TextGrid* grid_;
    Bitmap* bitmap_;
    char text_[128];
    std::size_t size_ = 0;
    bool whole_ = true;
};

// x rounded to the nearest integer, halves away from zero, for x >= 0.
double round_half_away(double x) {
    if (!(x < 9.0e18)) return std::round(x);
    const double below = static_cast<double>(static_cast<std::uint64_t>(x));
    return x - below >= 0.5 ? below + 1 : below;
}

// The decimal digits of a whole number v >= 0 into out; returns their count.
std::size_t whole_digits(double v, char* out, std::size_t size) {
    if (v < 1e18) {
        char reversed[20];
        std::size_t n = 0;
        auto u = static_cast<std::uint64_t>(v);
        do {
            reversed[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        for (std::size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
        return n;
    }
    const int n = std::snprintf(out, size, "%.0f", v);
    return static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(size) - 1));
}

void put_text_field(Output& out, std::string_view text, int width) {
    const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(width));
    out.put(text.substr(0, shown));
    out.repeat(' ', width - static_cast<int>(shown));
}

// |value| rounded to `after` decimals, halves away from zero, right-aligned in `before`
// positions before the point; "%" and the whole value when it does not fit.
void put_number_field(Output& out, double value, int before, int after) {
    const int decimals = after < 0 ? 0 : after;
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const double scaled = round_half_away(std::fabs(value) * scale);
    if (!std::isfinite(scaled)) {
        out.put('%');
        out.put(std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf");
        return;
    }
    char digits[400];
    const std::string_view all(digits, whole_digits(scaled, digits, sizeof digits));
    const bool negative = value < 0 && all != "0";
    // Split into whole and fraction digits; the fraction is padded with zeros on its left.
    const int whole_count = std::max(0, static_cast<int>(all.size()) - decimals);
    const std::string_view whole = all.substr(0, static_cast<std::size_t>(whole_count));
    const bool lead_zero = whole.empty() && before > 0;
    const int width = static_cast<int>(whole.size()) + (lead_zero ? 1 : 0) + (negative ? 1 : 0);
    if (width > before)
        out.put('%');
    else
        out.repeat(' ', before - width);
    if (negative) out.put('-');
    if (lead_zero) out.put('0');
    out.put(whole);
    if (after < 0) return;
    out.put('.');
    out.repeat('0', decimals - static_cast<int>(all.size()));
    out.put(all.substr(static_cast<std::size_t>(whole_count)));
}

// One field for one item. A number given to a text field or a text to a number field is the
// caller's mistake; it is shown converted rather than dropped.
void put_field(Output& out, const FieldSpan& field, const FormatItem& item) {
    if (field.kind == FieldSpan::Text)
        put_text_field(out, item.is_text ? item.text : plain_number_text(item.number),
                       field.before);
    else
        put_number_field(out, item.is_text ? numeric_value(item.text) : item.number, field.before,
                         field.after);
}

std::size_t form_field(const FieldSpan& field, const FormatItem& item, char* out,
                       std::size_t size) {
    Output formed(nullptr, nullptr);
    put_field(formed, field, item);
    if (!formed.whole() || formed.size() > size) return size + 1;
    std::copy_n(formed.text().data(), formed.size(), out);
    return formed.size();
}

// One round of the template over the items from next_item on, each item's field noted in
// spans; false when it took no item.
bool put_round(Output& out, std::string_view format, std::span<const FormatItem> items,
               std::size_t& next_item, FieldSpan* spans) {
    bool used_item = false;
    for (std::size_t at = 0; at < format.size();) {
        const Field field = field_at(format, at);
        if (field.kind == Field::Literal) {
            out.put(format[at++]);
            continue;
        }
        if (next_item == items.size()) break;
        FieldSpan& span = spans[next_item];
        const FormatItem& item = items[next_item++];
        used_item = true;
        at += field.length;
        span.kind = field.kind == Field::Text ? FieldSpan::Text : FieldSpan::Number;
        span.before = static_cast<std::int8_t>(std::clamp(field.before, -128, 127));
        span.after = static_cast<std::int8_t>(std::clamp(field.after, -128, 127));
        const std::size_t start = out.size();
        put_field(out, span, item);
        span.start = static_cast<std::uint8_t>(std::min<std::size_t>(start, 255));
        span.length = static_cast<std::uint8_t>(std::min<std::size_t>(out.size() - start, 255));
    }
    return used_item;
}

}  // namespace

namespace {

// The remembered prints: kept here, beside the one user, so that a look-up costs no call.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The short texts of a print are compared eight bytes at a time, without a call.
bool same_text(const char* a, std::string_view b) {
    return same_bytes(a, b.data(), b.size());
}

}  // namespace

std::size_t FormatMemo::place_of(int row, int col) {
    return static_cast<std::size_t>(std::clamp(row, 0, 25) * 82 + std::clamp(col, 0, 81));
}

std::uint8_t FormatMemo::slot_of(int row, int col) const {
    return slot_of_place_[place_of(row, col)];
}

std::uint8_t FormatMemo::claim_slot(int row, int col) {
    const std::size_t place = place_of(row, col);
    if (slot_of_place_[place] != kNoSlot) return slot_of_place_[place];
    const std::uint8_t slot = next_slot_;
    next_slot_ = static_cast<std::uint8_t>((next_slot_ + 1) % kSlots);
    Entry& e = entries_[slot];
    if (e.assigned) slot_of_place_[place_of_slot_[slot]] = kNoSlot;
    e.assigned = true;
    e.used = false;
    place_of_slot_[slot] = static_cast<std::uint16_t>(place);
    slot_of_place_[place] = slot;
    return slot;
}

bool FormatMemo::same_item(const Entry& e, std::size_t i, const char* text,
                           const FormatItem& item) {
    if (!item.is_text) return same_bits(item.number, e.number[i]);
    return item.text.size() == e.text_size[i] && same_text(text, item.text);
}

bool FormatMemo::matches(const Entry& e, std::string_view format, const FormatItem* items,
                         std::size_t count) {
    if (!e.used || e.item_count != count || e.format_size != format.size()) return false;
    if (!same_text(e.format.data(), format)) return false;
    const char* text = e.texts.data();
    for (std::size_t i = 0; i < count; ++i) {
        const FormatItem& item = items[i];
        if (item.is_text != e.is_text[i]) return false;
        if (!item.is_text) {
            if (!same_bits(item.number, e.number[i])) return false;
            continue;
        }
        if (item.text.size() != e.text_size[i] || !same_text(text, item.text)) return false;
        text += item.text.size();
    }
    return true;
}

bool FormatMemo::find(int row, int col, std::string_view format, const FormatItem* items,
                      std::size_t count, std::string_view& output) const {
    const std::uint8_t slot = slot_of(row, col);
    if (slot == kNoSlot) return false;
    const Entry& e = entries_[slot];
    if (!matches(e, format, items, count)) return false;
    output = std::string_view(e.output.data(), e.output_size);
    return true;
}

bool FormatMemo::store_items(Entry& e, const FormatItem* items, std::size_t count) {
    std::size_t text_size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].is_text) text_size += items[i].text.size();
    }
    if (text_size > kTextSize) return false;
    char* text = e.texts.data();
    for (std::size_t i = 0; i < count; ++i) {
        e.is_text[i] = items[i].is_text;
        e.number[i] = items[i].number;
        e.text_size[i] = static_cast<std::uint8_t>(items[i].is_text ? items[i].text.size() : 0);
        if (items[i].is_text) text = std::copy(items[i].text.begin(), items[i].text.end(), text);
    }
    return true;
}

bool FormatMemo::reform(int row, int col, std::string_view format, const FormatItem* items,
                        std::size_t count, FieldForm form, std::string_view& output) {
    const std::uint8_t slot = slot_of(row, col);
    if (slot == kNoSlot) return false;
    Entry& e = entries_[slot];
    if (!e.used || e.item_count != count || e.format_size != format.size() ||
        !same_text(e.format.data(), format))
        return false;
    std::array<char, kOutputSize> out = e.output;
    const char* text = e.texts.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].is_text != e.is_text[i]) return false;
        const FieldSpan& span = e.spans[i];
        const bool same = same_item(e, i, text, items[i]);
        text += e.text_size[i];
        if (same || span.kind == FieldSpan::None) continue;
        char field[kOutputSize];
        if (form(span, items[i], field, sizeof field) != span.length) return false;
        std::copy_n(field, span.length, out.begin() + span.start);
    }
    if (!store_items(e, items, count)) {
        e.used = false;
        return false;
    }
    e.output = out;
    output = std::string_view(e.output.data(), e.output_size);
    return true;
}

void FormatMemo::remember(int row, int col, std::string_view format, const FormatItem* items,
                          std::size_t count, std::string_view output, const FieldSpan* spans) {
    Entry& e = entries_[claim_slot(row, col)];
    e.used = false;
    if (format.size() > kFormatSize || count > kItems || output.size() > kOutputSize) return;
    if (!store_items(e, items, count)) return;
    std::copy_n(spans, count, e.spans.begin());
    std::copy(format.begin(), format.end(), e.format.begin());
    std::copy(output.begin(), output.end(), e.output.begin());
    e.format_size = static_cast<std::uint8_t>(format.size());
    e.item_count = static_cast<std::uint8_t>(count);
    e.output_size = static_cast<std::uint8_t>(output.size());
    e.used = true;
}

void TemplatePrinter::print(TextGrid& grid, Bitmap& bitmap, std::string_view format,
                            std::span<const FormatItem> items, bool end_line) {
    const int row = grid.cursor_row(), col = grid.cursor_col();
    std::string_view remembered;
    if (memo_.find(row, col, format, items.data(), items.size(), remembered) ||
        memo_.reform(row, col, format, items.data(), items.size(), form_field, remembered)) {
        grid.print(bitmap, remembered);
    } else {
        Output out(&grid, &bitmap);
        std::array<FieldSpan, 16> spans{};
        std::span<FieldSpan> noted(spans);
        std::vector<FieldSpan> many;  // only for a print of more items than the memo keeps
        if (items.size() > spans.size()) many.resize(items.size()), noted = many;
        std::size_t next_item = 0;
        // One pass over the template per round; a round that takes no item would never end.
        while (!format.empty() && put_round(out, format, items, next_item, noted.data()) &&
               next_item != items.size()) {
        }
        if (out.whole())
            memo_.remember(row, col, format, items.data(), items.size(), out.text(), noted.data());
        out.flush();
    }
    if (end_line) grid.next_row(bitmap);
}

}  // namespace orbiline
