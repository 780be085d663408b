// The page in headless Chromium against the program serving a replay: what it shows, the keys it
// sends, and its reconnection.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/files.h"
#include "web_fixture.h"

namespace orbiline::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ORBILINE_SOURCE_DIR) / "samples";

std::vector<std::string> replay(const std::string& pace, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--mode",      "0", "--file",  "drive.log", "--start", "259,112",
                                  "--plot-mode", "0", "--scale", "2",         "--pace",  pace};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

class PageTest : public ::testing::Test {
  protected:
    PageTest() : dir_("web-page"), state_(dir_.path() / "state") {
        fs::copy_file(kSamples / "drive.log", dir_.path() / "drive.log");
        fs::copy_file(kSamples / "WAYPOI.DAT", dir_.path() / "WAYPOI.DAT");
    }
    std::string dir() const { return dir_.path().string(); }
    std::string state() const { return state_.string(); }

    // Waits, frame by frame, until the page's canvas shows text at a cell.
    bool wait_for_text(Browser& b, int row, int col, const std::string& text, int frames = 2000) {
        for (int i = 0; i < frames; ++i) {
            if (canvas_text(b.canvas(), row, col, static_cast<int>(text.size())) == text)
                return true;
            const int seen = b.eval("window.orbiline.frames").get<int>();
            if (!b.wait("window.orbiline.frames > " + std::to_string(seen), 20)) return false;
        }
        return false;
    }

    ScratchDirectory dir_;
    fs::path state_;
};

// The end of the replay, as the page shows it and as the program's own picture has it: the same
// pixels, in the --colour asked for; the page's E ends the run.
TEST_F(PageTest, CanvasEqualsTheProgramsPicture) {
    Browser b;
    Served s(replay("1000", {"--colour", "green", "--png", "out.png"}), dir(), state());
    b.open(s.url());
    ASSERT_TRUE(b.wait("window.orbiline.connected && window.orbiline.keys"));
    ASSERT_TRUE(wait_for_text(b, 2, 62, "[ E O F ]"));
    b.keys({"E"});
    ASSERT_EQ(s.wait(), 0);
    std::uint32_t lit = 0;
    const std::vector<std::uint8_t> shown = b.canvas(&lit);
    const std::vector<std::uint8_t> written = png_pixels(dir() + "/out.png");
    ASSERT_EQ(written.size(), shown.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != written[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(lit, 0x33FF66u);
    EXPECT_GT(b.eval("window.orbiline.frames").get<int>(), 10);  // changes came, not one screen
}

}  // namespace
}  // namespace orbiline::testing
