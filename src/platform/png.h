// The canvas as a 640x200 8-bit grey PNG (lit 255, background 0), and the screen as text.
#pragma once
#include <cstdint>
#include <string>

#include "canvas/screen.h"

namespace orbiline {

// The PNG file's bytes; empty when the encoder fails (*error then says why).
std::string png_bytes(const Screen& screen, std::string* error = nullptr);
// The same of a canvas plane (Screen::plane's layout), such as a copy of one.
std::string png_bytes_of_plane(const std::uint8_t* plane, std::string* error = nullptr);
// Writes the PNG to the file the user named (see write_user_file); false with *error filled
// when the file cannot be written.
bool write_png(const Screen& screen, const std::string& path, std::string* error = nullptr);
// The 25 text rows, 80 characters each, decoded with Screen::read_text, one per line.
std::string screen_text(const Screen& screen);

}  // namespace orbiline
