// Writes the canvas as a 640x200 8-bit grey PNG (lit 255, background 0).
#pragma once
#include <string>

#include "console/screen.h"

namespace orbiline {

// Returns false and fills error when the file cannot be written.
bool write_png(const Screen& screen, const std::string& path, std::string* error = nullptr);
// The 25 text rows, 80 characters each, decoded with Screen::read_text, one per line.
std::string screen_text(const Screen& screen);

}  // namespace orbiline
