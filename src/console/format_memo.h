// Formatted prints remembered by their template and items. Forming the characters of a print is
// a function of its template and items alone, so a print that repeats the template and items of
// the last print at the same place takes its characters from here instead of forming them
// again; the screen still compares them cell by cell. Fixed storage, nothing allocated; a print
// whose template, texts or characters do not fit an entry is not remembered.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbiline {

struct FormatItem;

class FormatMemo {
  public:
    // The characters remembered for this template and these items at this text place into
    // output; false when there are none.
    bool find(int row, int col, std::string_view format, const FormatItem* items, std::size_t count,
              std::string_view& output) const;
    // Remembers the characters of a print at this place, in place of what was remembered there.
    void remember(int row, int col, std::string_view format, const FormatItem* items,
                  std::size_t count, std::string_view output);

  private:
    static constexpr std::size_t kSlots = 128;
    static constexpr std::size_t kFormatSize = 40;
    static constexpr std::size_t kItems = 8;
    static constexpr std::size_t kTextSize = 48;
    static constexpr std::size_t kOutputSize = 88;

    struct Entry {
        bool used = false;
        std::uint8_t format_size = 0;
        std::uint8_t item_count = 0;
        std::uint8_t output_size = 0;
        std::array<bool, kItems> is_text{};
        std::array<std::uint8_t, kItems> text_size{};
        std::array<double, kItems> number{};
        std::array<char, kFormatSize> format{};
        std::array<char, kTextSize> texts{};
        std::array<char, kOutputSize> output{};
    };

    static std::size_t slot_of(int row, int col);
    static bool matches(const Entry& e, std::string_view format, const FormatItem* items,
                        std::size_t count);

    std::array<Entry, kSlots> entries_{};
};

}  // namespace orbiline
