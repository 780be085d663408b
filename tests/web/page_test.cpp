// The page in headless Chromium against the program serving a replay: what it shows, the keys it
// sends, and its reconnection.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/files.h"
#include "web_fixture.h"
#include "ws_client.h"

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
            const int seen = b.eval("window.orbiline.frames").get<int>();
            if (canvas_text(b.canvas(), row, col, static_cast<int>(text.size())) == text)
                return true;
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

// Keys pressed in the page reach the program as the window's do: F2 and a typed comment, F9 the
// waypoint page, F10 the end; F5 is the program's, not the browser's reload.
TEST_F(PageTest, KeysReachTheProgram) {
    Browser b;
    Served s(replay("5", {"--text", "out.txt"}), dir(), state());
    b.open(s.url());
    ASSERT_TRUE(b.wait("window.orbiline.connected && window.orbiline.keys"));
    ASSERT_TRUE(wait_for_text(b, 3, 10, "N35"));  // the first fix: a comment needs one
    b.eval("window.stillHere = 1");
    b.keys({"F5", "F5"});
    b.keys({"F2"});
    ASSERT_TRUE(wait_for_text(b, 2, 1, "Comment="));
    b.keys({"hello from the page", "Enter"});
    // The comment reaches its file before the prompt leaves the screen.
    for (int i = 0; i < 200; ++i) {
        const int seen = b.eval("window.orbiline.frames").get<int>();
        if (canvas_text(b.canvas(), 2, 1, 8) != "Comment=") break;
        b.wait("window.orbiline.frames > " + std::to_string(seen));
    }
    b.keys({"F9"});
    ASSERT_TRUE(wait_for_text(b, 5, 10, "WayPoint Information"));
    EXPECT_EQ(b.eval("window.stillHere").get<int>(), 1);  // F5 did not reload the page
    b.keys({"F10"});
    ASSERT_EQ(s.wait(), 0);
    EXPECT_NE(read_file(dir_.path() / "out.txt").find("WayPoint Information"), std::string::npos);
    std::string comments;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        if (entry.path().filename().string().starts_with("C")) comments += read_file(entry.path());
    EXPECT_NE(comments.find("\nhello from the page\r\n"), std::string::npos) << comments;
}

// The page stays with the last screen while the program is away, and takes up the program that
// starts again on the same port, with the same key.
TEST_F(PageTest, ReconnectsWhenTheProgramStartsAgain) {
    Browser b;
    std::string port;
    {
        Served first(replay("5"), dir(), state());
        port = std::to_string(first.port());
        b.open(first.url());
        ASSERT_TRUE(b.wait("window.orbiline.connected && window.orbiline.frames > 0"));
        ::kill(first.child().pid(), SIGTERM);
        ASSERT_EQ(first.wait(), 0);
    }
    ASSERT_TRUE(b.wait("!window.orbiline.connected"));
    EXPECT_NE(b.eval("document.getElementById('status').textContent")
                  .get<std::string>()
                  .find("Not connected"),
              std::string::npos);
    const std::vector<std::uint8_t> kept = b.canvas();
    EXPECT_EQ(canvas_text(kept, 1, 1, 8), "IPS-3000");
    const int frames = b.eval("window.orbiline.frames").get<int>();
    Served second(replay("5"), dir(), state(), "127.0.0.1:" + port);
    ASSERT_TRUE(
        b.wait("window.orbiline.connected && window.orbiline.keys && "
               "window.orbiline.frames > " +
               std::to_string(frames)));
}

// A page opened without the key watches and says so; keys sent without it are dropped.
TEST_F(PageTest, WithoutTheKeyThePageOnlyWatches) {
    Browser b;
    Served s(replay("5", {"--text", "out.txt"}), dir(), state());
    b.open(s.base() + "/");
    ASSERT_TRUE(b.wait("window.orbiline.connected && window.orbiline.frames > 0"));
    EXPECT_FALSE(b.eval("window.orbiline.keys").get<bool>());
    EXPECT_NE(b.eval("document.getElementById('status').textContent")
                  .get<std::string>()
                  .find("watching only"),
              std::string::npos);
    EXPECT_TRUE(b.eval("document.querySelector('#keys button').disabled").get<bool>());
    b.keys({"F9"});
    {
        WsViewer bare(s.port());
        bare.send("F9");
        bare.close();  // the server has read F9 once the close is answered
    }
    WsViewer keyed(s.port(), s.url().substr(s.url().find("key=") + 4));
    keyed.send("F10");
    ASSERT_EQ(s.wait(), 0);
    const std::string text = read_file(dir_.path() / "out.txt");
    EXPECT_EQ(text.find("WayPoint Information"), std::string::npos) << text;
}

}  // namespace
}  // namespace orbiline::testing
