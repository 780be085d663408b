#include "console/png.h"

namespace orbiline {

bool write_png(const Screen&, const std::string&, std::string*) {
    return false;
}
std::string screen_text(const Screen&) {
    return {};
}

}  // namespace orbiline
