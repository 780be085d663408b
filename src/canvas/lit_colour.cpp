/*
 * Looks a colour name up in a small fixed table, folding ASCII case by hand so the result does not
 * depend on the locale.
 */
#include "canvas/lit_colour.h"

#include <algorithm>

namespace orbiline {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only a is folded, so b must already be lower case: "Amber" matches "amber", but a table name
// "Amber" would never match.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

}  // namespace

bool window_colour_rgb(std::string_view name, std::uint32_t* rgb) {
    struct Named {
        std::string_view name;
        std::uint32_t rgb;
    };
    static constexpr Named kColours[] = {
        {"white", 0xFFFFFF}, {"green", 0x33FF66}, {"amber", 0xFFB000}};
    for (const Named& c : kColours)
        if (same_name(name, c.name)) {
            // A null rgb only tests the name; an unknown name leaves *rgb untouched.
            if (rgb) *rgb = c.rgb;
            return true;
        }
    return false;
}

}  // namespace orbiline
