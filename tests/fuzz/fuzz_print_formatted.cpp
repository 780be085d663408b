// Formatted printing with any template and items: the first line of the input is the template,
// each further line an item, a number when it begins with '#' (the rest is its 8 bytes, or its
// text read as a number) and a text otherwise. Printed twice on a cleared screen, the second time
// from what the screen remembers of the first, it must show the same canvas both times.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "canvas/screen.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view input) {
    std::vector<std::string_view> lines;
    while (!input.empty() && lines.size() < 40) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        lines.push_back(input.substr(0, end));
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    return lines;
}

orbiline::FormatItem item_of(std::string_view line) {
    if (line.empty() || line[0] != '#') return orbiline::FormatItem(line);
    line.remove_prefix(1);
    if (line.size() == sizeof(double)) {
        double value;
        std::memcpy(&value, line.data(), sizeof value);
        return orbiline::FormatItem(value);
    }
    return orbiline::FormatItem(orbiline::numeric_value(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbiline;
    const std::vector<std::string_view> lines =
        lines_of(std::string_view(reinterpret_cast<const char*>(data), size));
    if (lines.empty()) return 0;
    std::vector<FormatItem> items;
    for (std::size_t i = 1; i < lines.size(); ++i) items.push_back(item_of(lines[i]));
    Screen screen;
    std::vector<std::uint8_t> first;
    int row = 0, col = 0;
    for (int round = 0; round < 2; ++round) {
        screen.clear();
        screen.set_cursor(3, 1);
        screen.print_formatted(lines[0], std::span<const FormatItem>(items), true);
        const std::vector<std::uint8_t> plane(screen.plane(),
                                              screen.plane() + kBytesPerRow * kScreenHeight);
        if (round == 0) {
            first = plane;
            row = screen.cursor_row();
            col = screen.cursor_col();
        } else if (plane != first || screen.cursor_row() != row || screen.cursor_col() != col) {
            __builtin_trap();
        }
    }
    return 0;
}
