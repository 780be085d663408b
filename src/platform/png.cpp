/*
 * Expands the canvas bits to grey bytes and encodes them as a PNG in memory, with an empty string
 * standing for failure, and joins the text rows into one string.
 */
#include "platform/png.h"

#include <png.h>

#include <vector>

#include "platform/output_file.h"

namespace orbiline {

// Encoded in memory: libpng's own file writer removes its output after an error, whatever the
// name stands for.
std::string png_bytes(const Screen& screen, std::string* error) {
    return png_bytes_of_plane(screen.plane(), error);
}

std::string png_bytes_of_plane(const std::uint8_t* plane, std::string* error) {
    std::vector<png_byte> grey(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // The leftmost pixel is the high bit of its byte: x = 10 is read from byte 1 of the
            // row, shifted right by 5.
            const bool lit = (plane[y * kBytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
            grey[static_cast<std::size_t>(y) * kScreenWidth + x] = lit ? 255 : 0;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_GRAY;
    // Encoded once, into room for the largest stream this image can give.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string bytes(size, '\0');
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, grey.data(), kScreenWidth,
                                  nullptr)) {
        // size went in as the room available and came back as the bytes written; the unused tail
        // is cut off here.
        bytes.resize(size);
        return bytes;
    }
    if (error) *error = image.message[0] ? image.message : "the PNG encoder failed";
    png_image_free(&image);
    return {};
}

bool write_png(const Screen& screen, const std::string& path, std::string* error) {
    const std::string bytes = png_bytes(screen, error);
    // write_user_file truncates an existing file as it opens it, so a failed encoding must stop
    // before that call; error is already filled in then.
    return !bytes.empty() && write_user_file(path, bytes, error);
}

std::string screen_text(const Screen& screen) {
    std::string text;
    text.reserve(static_cast<std::size_t>(kTextRows) * (kTextCols + 1));
    for (int row = 1; row <= kTextRows; ++row) {
        text += screen.read_text(row, 1, kTextCols);
        text += '\n';
    }
    return text;
}

}  // namespace orbiline
