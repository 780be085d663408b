// Formatted prints remembered by their template and items. Forming the characters of a print is
// a function of its template and items alone, so a print that repeats the template and items of
// the last print at the same place takes its characters from here instead of forming them
// again; the text grid still compares them cell by cell. Fixed storage, nothing allocated; a print
// whose template, texts or characters do not fit an entry is not remembered.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbiline {

struct FormatItem;

// Where one item's field lies in a print's characters, and how it was formed: enough to form
// that field again for another item.
struct FieldSpan {
    enum Kind : std::uint8_t { None, Text, Number };  // None: the item took no field
    Kind kind = None;
    std::uint8_t start = 0, length = 0;  // in the print's characters
    std::int8_t before = 0, after = 0;   // the field's positions: text width, or digits
};

// Forms one field for an item into out (size characters at most); returns the characters
// formed, size + 1 when they do not fit.
using FieldForm = std::size_t (*)(const FieldSpan& field, const FormatItem& item, char* out,
                                  std::size_t size);

class FormatMemo {
  public:
    // The characters remembered for this template and these items at this text place into
    // output; false when there are none.
    bool find(int row, int col, std::string_view format, const FormatItem* items, std::size_t count,
              std::string_view& output) const;
    // Remembers the characters of a print at this place, with its items' fields, in place of
    // what was remembered there.
    void remember(int row, int col, std::string_view format, const FormatItem* items,
                  std::size_t count, std::string_view output, const FieldSpan* spans);
    // For a print at this place with the remembered template and as many items of the same
    // kinds, some of them changed: forms only the fields of the changed items again, each as
    // wide as before, and remembers and returns the print's characters in output. False, with
    // nothing changed, when the template or the items' kinds differ or a field's width would.
    bool reform(int row, int col, std::string_view format, const FormatItem* items,
                std::size_t count, FieldForm form, std::string_view& output);

  private:
    static constexpr std::size_t kSlots = 128;
    static constexpr std::uint8_t kNoSlot = 0xFF;
    static constexpr std::size_t kPlaces = 26 * 82;  // rows 0..25, columns 0..81
    static constexpr std::size_t kFormatSize = 40;
    static constexpr std::size_t kItems = 8;
    static constexpr std::size_t kTextSize = 48;
    static constexpr std::size_t kOutputSize = 88;

    struct Entry {
        bool used = false;
        bool assigned = false;  // some place has this entry
        std::uint8_t format_size = 0;
        std::uint8_t item_count = 0;
        std::uint8_t output_size = 0;
        std::array<bool, kItems> is_text{};
        std::array<std::uint8_t, kItems> text_size{};
        std::array<double, kItems> number{};
        std::array<char, kFormatSize> format{};
        std::array<char, kTextSize> texts{};
        std::array<char, kOutputSize> output{};
        std::array<FieldSpan, kItems> spans{};
    };

    static std::size_t place_of(int row, int col);
    // The entry of a place, or kNoSlot when it has none.
    std::uint8_t slot_of(int row, int col) const;
    // The entry of a place, given one when it has none: the next in turn, taken from the place
    // that held it.
    std::uint8_t claim_slot(int row, int col);
    static bool matches(const Entry& e, std::string_view format, const FormatItem* items,
                        std::size_t count);
    static bool same_item(const Entry& e, std::size_t i, const char* text, const FormatItem& item);
    // The items into the entry; false when their texts do not fit.
    static bool store_items(Entry& e, const FormatItem* items, std::size_t count);

    std::array<Entry, kSlots> entries_{};
    // Every place has its own entry while there are no more places than entries, so that prints
    // at different places never push each other out.
    std::array<std::uint8_t, kPlaces> slot_of_place_ = make_unassigned();
    std::array<std::uint16_t, kSlots> place_of_slot_{};
    std::uint8_t next_slot_ = 0;

    static std::array<std::uint8_t, kPlaces> make_unassigned() {
        std::array<std::uint8_t, kPlaces> a{};
        a.fill(kNoSlot);
        return a;
    }
};

}  // namespace orbiline
