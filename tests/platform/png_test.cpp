/*
 * Draws on a Screen, saves it with write_png and reads the file back through libpng to compare it
 * pixel by pixel. The PngOutput fixture gives its tests a temporary directory, made before the
 * test body and removed after it. The text dump test needs no directory, since it works on the
 * string from screen_text alone.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orbiline {
namespace {

class PngOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name keeps tests of this fixture out of each other's directories.
        dir = std::filesystem::temp_directory_path() /
              ("orbiline_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PngOutput, WritesTheCanvasAsGreyAndReadsBack) {
    Screen s;
    s.set_cursor(1, 1);
    s.print("IPS");
    s.draw_line(0, 199, 639, 0);
    s.set_point(639, 199);
    const std::string path = (dir / "screen.png").string();
    std::string error;
    ASSERT_TRUE(write_png(s, path, &error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_GRAY));
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks libpng for tightly packed rows, which the index y * kScreenWidth + x
    // below relies on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
    int mismatches = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            mismatches += grey[y * kScreenWidth + x] != (s.pixel(x, y) ? 255 : 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(grey[199 * kScreenWidth + 639], 255);
    EXPECT_EQ(grey[100 * kScreenWidth + 5], 0);
}

TEST_F(PngOutput, AnUnwritablePathFailsWithAMessage) {
    Screen s;
    std::string error;
    // Nothing creates the directory "missing", so the file cannot be opened for writing. The
    // second call leaves the error argument out and must still report failure.
    EXPECT_FALSE(write_png(s, (dir / "missing" / "screen.png").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(write_png(s, (dir / "missing" / "again.png").string()));
}

TEST(ScreenTextDump, IsTwentyFiveRowsOfEightyCharacters) {
    Screen s;
    s.set_cursor(1, 1);
    s.print("IPS-3000 ORBILINE");
    s.set_cursor(25, 78);
    s.print("end");
    s.set_point(8 * 40 + 1, 8 * 12 + 1);  // row 13, column 41: not a character
    const std::string text = screen_text(s);
    ASSERT_EQ(text.size(), 25u * 81u);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(text[row * 81 + 80], '\n');
    EXPECT_EQ(text.substr(0, 17), "IPS-3000 ORBILINE");
    // Rows take 81 characters with their line feed, so row 25 starts at 24 * 81 = 1944 and column
    // 78 is at 2021.
    EXPECT_EQ(text.substr(24 * 81 + 77, 3), "end");
    EXPECT_EQ(text[12 * 81 + 40], '?');
}

}  // namespace
}  // namespace orbiline
