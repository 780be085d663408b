/*
 * Exports the screen through its read-only accessors, as a grey PNG of its pixels or as lines of
 * its text cells.
 */
#include "console/png.h"

#include <png.h>

#include <vector>

namespace orbiline {

bool write_png(const Screen& screen, const std::string& path, std::string* error) {
    std::vector<png_byte> grey(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            grey[static_cast<std::size_t>(y) * kScreenWidth + x] = screen.pixel(x, y) ? 255 : 0;
    // The simplified libpng API rejects an image whose version is not set; the other fields start
    // at zero.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_GRAY;
    // At one byte per pixel, the row stride equals the width.
    if (png_image_write_to_file(&image, path.c_str(), 0, grey.data(), kScreenWidth, nullptr))
        return true;
    // The message lives inside image, so it is copied out first.
    if (error) *error = image.message[0] ? image.message : "cannot write " + path;
    png_image_free(&image);
    return false;
}

std::string screen_text(const Screen& screen) {
    std::string text;
    // Room for a newline per row: 25 * 81 = 2025 characters.
    text.reserve(static_cast<std::size_t>(kTextRows) * (kTextCols + 1));
    for (int row = 1; row <= kTextRows; ++row) {
        text += screen.read_text(row, 1, kTextCols);
        text += '\n';
    }
    return text;
}

}  // namespace orbiline
