/*
 * Decodes a PNG file with libpng's simplified interface and cuts the pixels into rows, giving no
 * rows at all if either reading step fails.
 */
#include "support/grey_png.h"

#include <png.h>

namespace orbiline::testing {

std::vector<std::vector<unsigned char>> read_grey_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set between the two reading steps, this makes libpng convert whatever the file holds to one
    // byte per pixel, so a row is exactly image.width bytes, as the slicing below expects.
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    std::vector<std::vector<unsigned char>> rows(image.height);
    for (unsigned y = 0; y < image.height; ++y)
        rows[y].assign(pixels.begin() + y * image.width, pixels.begin() + (y + 1) * image.width);
    return rows;
}

}  // namespace orbiline::testing
