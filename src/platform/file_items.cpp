/*
 * Fills the caller's slots with items taken from a channel one character at a time. read_items
 * makes one ItemReader per call and picks text_item or number_item by kind; each skips filler,
 * gathers its characters and takes its own separator, so the next item starts right behind it. The
 * reading position lives in the channel alone.
 */
#include "platform/file_items.h"

#include <string>

#include "base/errors.h"
#include "base/numbers.h"

namespace orbiline {
namespace {

// peek gives characters as 0 to 255, so -1 cannot be mistaken for one.
constexpr int kEnd = -1;

class ItemReader {
  public:
    ItemReader(ChannelImpl& source, const WaitHook& hook)
        : source_(source), hook_(hook), lf_ends_(source.line_end_takes_lf()) {}

    void text_item(std::string& text) {
        start_item();
        if (peek() == '"') {
            take();
            quoted_text(text);
            skip_blanks();
            take_separator();
        } else {
            plain_text(text);
            take_separator();
        }
    }

    std::int16_t number_item() {
        start_item();
        number_.clear();
        // A blank ends the number, yet a comma after it is still taken: "12 ,34" and "12 34" both
        // read as 12, then 34.
        for (int c = peek(); c != kEnd && c != ',' && !line_end(c) && !is_blank(c); c = peek()) {
            take();
            if (c != '\n' && c != '\0') keep(number_, c);
        }
        skip_blanks();
        take_separator();
        return to_int16_saturated(numeric_value(number_));
    }

  private:
    static bool is_blank(int c) { return c == ' ' || c == '\t'; }
    // A CR ends a line; so does an LF alone in a disk file.
    bool line_end(int c) const { return c == '\r' || (lf_ends_ && c == '\n'); }
    // An item keeps at most kMaxLineLength characters; the rest of it is passed over.
    static void keep(std::string& text, int c) {
        if (text.size() < Channel::kMaxLineLength) text.push_back(static_cast<char>(c));
    }

    int peek() {
        std::string_view chunk = source_.peek(hook_);
        return chunk.empty() ? kEnd : static_cast<unsigned char>(chunk.front());
    }
    void take() { source_.consume(1); }

    void start_item() {
        for (int c = peek(); is_blank(c) || (c == '\n' && !lf_ends_) || c == '\0'; c = peek())
            take();
        // Tested after the filler, so blanks alone before the end are no item, while a lone comma
        // still yields an empty text.
        if (peek() == kEnd) throw ChannelError(62);
    }
    void skip_blanks() {
        while (is_blank(peek())) take();
    }
    // A comma, a CR with the LF right after it, or (disk files) an LF alone; anything else
    // stays for the next item.
    void take_separator() {
        int c = peek();
        if (c == ',' || (lf_ends_ && c == '\n')) take();
        if (c != '\r') return;
        take();
        // In a disk file an LF left here would read as one more, empty item.
        if (peek() == '\n') take();
    }

    void quoted_text(std::string& text) {
        // A doubled quote is no escape: "a""b" gives a, then b as the next item. An unclosed item
        // takes the rest of the input without an error.
        for (int c = peek(); c != kEnd && c != '"'; c = peek()) {
            take();
            if (c != '\0') keep(text, c);
        }
        if (peek() == '"') take();
    }
    void plain_text(std::string& text) {
        for (int c = peek(); c != kEnd && c != ',' && !line_end(c); c = peek()) {
            take();
            if (c != '\n' && c != '\0') keep(text, c);
        }
        while (!text.empty() && is_blank(static_cast<unsigned char>(text.back()))) text.pop_back();
    }

    ChannelImpl& source_;
    const WaitHook& hook_;
    const bool lf_ends_;
    std::string number_;
};

}  // namespace

void read_items(ChannelImpl& source, const WaitHook& hook,
                std::span<const Channel::FieldKind> kinds, std::span<Channel::FieldItem> items) {
    ItemReader reader(source, hook);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        Channel::FieldItem& item = items[i];
        // When item 3 of 5 finds the input ended, slot 3 is already reset and slots 4 and 5 keep
        // their old contents.
        item.text.clear();
        item.number = 0;
        if (kinds[i] == Channel::FieldKind::Text)
            reader.text_item(item.text);
        else
            item.number = reader.number_item();
    }
}

}  // namespace orbiline
