// icongen CANVAS.png ICON.png SIZE: the program's icon, cut from its own canvas. CANVAS is the
// 640x200 picture the program writes with --png while it shows the sky plot; the icon is the sky
// plot's circle, its rows doubled as the 640x200 screen shows them, scaled to SIZE x SIZE by
// averaging, its lit pixels in the window's green on black.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kCanvasWidth = 640, kCanvasHeight = 200;
// The sky plot on the canvas, its circle and the North and South labels: x from 141, y from 44,
// 232 by 116 pixels.
constexpr int kLeft = 141, kTop = 44, kWidth = 232, kHeight = 116;
constexpr std::uint8_t kGreen[3] = {0x33, 0xFF, 0x66};

bool read_grey(const char* path, std::vector<std::uint8_t>& grey) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_GRAY;
    if (image.width != kCanvasWidth || image.height != kCanvasHeight) {
        png_image_free(&image);
        return false;
    }
    grey.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) != 0;
}

// The share of lit pixels in the part of the cut that one icon pixel covers, 0 to 1.
double lit_share(const std::vector<std::uint8_t>& grey, int x, int y, int size) {
    const int x0 = x * kWidth / size, x1 = std::max(x0 + 1, (x + 1) * kWidth / size);
    const int y0 = y * 2 * kHeight / size, y1 = std::max(y0 + 1, (y + 1) * 2 * kHeight / size);
    int lit = 0;
    for (int row = y0; row < y1; ++row)  // rows of the doubled cut: each canvas row twice
        for (int column = x0; column < x1; ++column)
            lit += grey[(kTop + row / 2) * kCanvasWidth + kLeft + column] > 127;
    return double(lit) / ((x1 - x0) * (y1 - y0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: icongen CANVAS.png ICON.png SIZE\n";
        return 2;
    }
    const int size = std::atoi(argv[3]);
    std::vector<std::uint8_t> grey;
    if (size < 16 || size > kWidth || !read_grey(argv[1], grey)) {
        std::cerr << "icongen: " << argv[1] << ": not a 640x200 canvas, or a bad size\n";
        return 1;
    }
    std::vector<std::uint8_t> rgb(std::size_t(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Thin lines would vanish in a plain average: a pixel a third lit shows fully lit.
            const double level = std::min(1.0, 3 * lit_share(grey, x, y, size));
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(y) * size + x) * 3 + c] = std::uint8_t(kGreen[c] * level);
        }
    png_image icon{};
    icon.version = PNG_IMAGE_VERSION;
    icon.width = icon.height = size;
    icon.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&icon, argv[2], 0, rgb.data(), 0, nullptr)) {
        std::cerr << "icongen: cannot write " << argv[2] << ": " << icon.message << "\n";
        return 1;
    }
    return 0;
}
