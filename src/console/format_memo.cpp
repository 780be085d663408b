/*
 * Keeps the characters of formatted prints so that a repeated print need not be formatted again.
 * The cursor's place picks one slot; find compares the template and items held there, and after a
 * miss remember overwrites that slot. The view find hands out points into the entry, so use it
 * before the next remember.
 */
#include "console/format_memo.h"

#include <cstring>

#include "console/screen.h"
#include "console/word_bytes.h"

namespace orbiline {

namespace {

// Unlike ==, this tells 0.0 from -0.0 and lets a NaN match itself.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The short texts of a print are compared eight bytes at a time, without a call.
bool same_text(const char* a, std::string_view b) {
    return same_bytes(a, b.data(), b.size());
}

}  // namespace

// Two places can share a slot, and the later print then replaces the earlier. The product wraps at
// 32 bits and its upper half picks the slot.
std::size_t FormatMemo::slot_of(int row, int col) {
    const auto place = static_cast<std::uint32_t>(row * (kTextCols + 1) + col);
    return (place * 2654435761u >> 16) % kSlots;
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
        // The texts lie end to end without separators, so sizes must agree too: "AB", "C" and "A",
        // "BC" both pack to "ABC", but 2 against 1 fails here.
        if (item.text.size() != e.text_size[i] || !same_text(text, item.text)) return false;
        text += item.text.size();
    }
    return true;
}

bool FormatMemo::find(int row, int col, std::string_view format, const FormatItem* items,
                      std::size_t count, std::string_view& output) const {
    const Entry& e = entries_[slot_of(row, col)];
    if (!matches(e, format, items, count)) return false;
    output = std::string_view(e.output.data(), e.output_size);
    return true;
}

void FormatMemo::remember(int row, int col, std::string_view format, const FormatItem* items,
                          std::size_t count, std::string_view output) {
    Entry& e = entries_[slot_of(row, col)];
    // Cleared before the size checks, so a print too large to keep still empties the slot.
    e.used = false;
    if (format.size() > kFormatSize || count > kItems || output.size() > kOutputSize) return;
    std::size_t text_size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].is_text) text_size += items[i].text.size();
    }
    if (text_size > kTextSize) return;
    char* text = e.texts.data();
    for (std::size_t i = 0; i < count; ++i) {
        e.is_text[i] = items[i].is_text;
        e.number[i] = items[i].number;
        e.text_size[i] = static_cast<std::uint8_t>(items[i].is_text ? items[i].text.size() : 0);
        if (items[i].is_text) text = std::copy(items[i].text.begin(), items[i].text.end(), text);
    }
    std::copy(format.begin(), format.end(), e.format.begin());
    std::copy(output.begin(), output.end(), e.output.begin());
    e.format_size = static_cast<std::uint8_t>(format.size());
    e.item_count = static_cast<std::uint8_t>(count);
    e.output_size = static_cast<std::uint8_t>(output.size());
    e.used = true;
}

}  // namespace orbiline
