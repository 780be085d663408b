// The template printer: formatted prints into the text grid at its cursor. A picture template
// is read from left to right: "!" prints the first character of a text item, "\", n blanks, "\"
// a text item in n + 2 columns, a run of "#" with an optional "." directly followed by more "#" a
// number; every other character is printed as it is. Items are consumed in order; printing stops
// at the first field with no item left, and the template starts again while items remain. A
// number too wide for its field is printed in full after "%". A print that repeats the template
// and items of the last print at the same place takes its characters from memory.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "canvas/bitmap.h"
#include "canvas/format_memo.h"
#include "canvas/text_grid.h"

namespace orbiline {

// One item for a formatted print: a text or a number.
struct FormatItem {
    bool is_text;
    std::string_view text;
    double number;
    FormatItem(std::string_view t) : is_text(true), text(t), number(0) {}
    FormatItem(const char* t) : is_text(true), text(t), number(0) {}
    FormatItem(const std::string& t) : is_text(true), text(t), number(0) {}
    FormatItem(double n) : is_text(false), number(n) {}
    FormatItem(float n) : is_text(false), number(n) {}
    FormatItem(int n) : is_text(false), number(n) {}
};

class TemplatePrinter {
  public:
    // With end_line the cursor then goes to column 1 of the next row.
    void print(TextGrid& grid, Bitmap& bitmap, std::string_view format,
               std::span<const FormatItem> items, bool end_line);

  private:
    FormatMemo memo_;  // the characters of recent formatted prints
};

}  // namespace orbiline
