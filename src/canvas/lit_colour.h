// The colours of lit pixels (--colour), for the window and the web page alike.
#pragma once
#include <cstdint>
#include <string_view>

namespace orbiline {

// The 0xRRGGBB of a lit pixel for a colour name (any case); false for an unknown name.
bool window_colour_rgb(std::string_view name, std::uint32_t* rgb);

}  // namespace orbiline
