// The window host's other duties: opening (colours, no display), waiting for events, screenshots
// and the beep with or without a sound device.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/grey_png.h"
#include "window_fixture.h"

namespace orbiline::testing {
namespace {

// An empty rgb marks a name that must be refused.
struct ColourName {
    const char* name;
    std::optional<std::uint32_t> rgb;
};

// Case is ignored, but the whole name must match: "whit" and "whitee" catch a comparison that
// stops at the shorter length.
TEST(WindowColour, NamesAndUnknownNames) {
    const ColourName cases[] = {
        {"white", 0xFFFFFF}, {"green", 0x33FF66},    {"amber", 0xFFB000},
        {"Amber", 0xFFB000}, {"GREEN", 0x33FF66},    {"red", std::nullopt},
        {"", std::nullopt},  {"whit", std::nullopt}, {"whitee", std::nullopt}};
    for (const ColourName& c : cases) {
        std::uint32_t rgb = 0;
        EXPECT_EQ(window_colour_rgb(c.name, &rgb), c.rgb.has_value()) << c.name;
        if (c.rgb) {
            EXPECT_EQ(rgb, *c.rgb) << c.name;
        }
    }
}

// Sets environment variables for the life of the object, then puts the old values back.
class EnvironmentChange {
  public:
    // A null value removes the variable. Each call saves the value it replaces, even for a name
    // already set through this object.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Undone newest first, so a name set twice ends at its first value: going from 1 to 2 to 3
    // saves 1 and 2, then restores 2 and finally 1.
    ~EnvironmentChange() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The reason must quote the refused name, so that a user can see which setting was wrong.
TEST(WindowOpen, UnknownColourIsReportedBeforeAnyWindow) {
    WindowOptions options;
    options.colour = "purple";
    std::string why;
    EXPECT_EQ(SdlHost::open(options, &why), nullptr);
    EXPECT_NE(why.find("purple"), std::string::npos) << why;
    EXPECT_EQ(make_sdl_host(options, nullptr), nullptr);  // no reason wanted: still no crash
}

TEST(WindowOpen, NoDisplayGivesNoHostAndAReason) {
    EnvironmentChange env;
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    // SDL would otherwise use the driver named here, and one that needs no display could open a
    // window after all.
    env.set("SDL_VIDEODRIVER", nullptr);
    std::string why;
    EXPECT_EQ(make_sdl_host({}, &why), nullptr);
    EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
}

// Here a display is named but no server is expected to answer, so the failure comes from
// connecting. The wording of the reason is left open; it just must not be empty.
TEST(WindowOpen, DisplayThatCannotBeReachedGivesNoHost) {
    EnvironmentChange env;
    env.set("DISPLAY", ":59999");
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("SDL_VIDEODRIVER", nullptr);
    std::string why;
    EXPECT_EQ(make_sdl_host({}, &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST_F(WindowTest, InteractiveWithTheSystemClock) {
    EXPECT_TRUE(host_->interactive());
    const std::int64_t before = host_->monotonic_ms();
    sleep_ms(20);
    EXPECT_GE(host_->monotonic_ms() - before, 20);
    const ClockReading c = host_->clock();
    EXPECT_GE(c.year, 2020);
    EXPECT_TRUE(c.month >= 1 && c.month <= 12 && c.hundredths >= 0 && c.hundredths < 100);
}

// Rounds down to whole milliseconds: 95.9 ms counts as 95.
std::int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

// The queue is drained first because a waiting key would end the wait early. The lower bound
// allows 5 ms for timer rounding, and the upper one leaves room for a busy machine.
TEST_F(WindowTest, WaitSleepsItsTimeWithoutEvents) {
    drain_keys(*host_);
    const auto start = std::chrono::steady_clock::now();
    host_->wait(100);
    EXPECT_GE(elapsed_ms(start), 95);
    EXPECT_LT(elapsed_ms(start), 1000);
}

// The key is pushed from a second thread while this one is inside wait(). The limit of 1500 ms
// lies far from both the 50 ms before the key and the full 3000 ms, so a slow machine is not
// mistaken for a missed wake-up.
TEST_F(WindowTest, WaitReturnsWhenAKeyArrives) {
    drain_keys(*host_);
    std::thread typist([] {
        sleep_ms(50);
        push_text("k");
    });
    const auto start = std::chrono::steady_clock::now();
    host_->wait(3000);
    const std::int64_t took = elapsed_ms(start);
    // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole process.
    typist.join();
    EXPECT_LT(took, 1500);
    Key key;
    ASSERT_TRUE(host_->poll_key(key));
    EXPECT_EQ(key, Key::character('k'));
}

TEST_F(WindowTest, WaitReturnsAtOnceWhenAKeyIsWaiting) {
    drain_keys(*host_);
    push_text("ab");
    host_->wait(0);  // takes in both keys
    Key key;
    // One of the two keys is taken and 'b' stays in the host's own queue. SDL's queue no longer
    // holds it, so wait() has to look at the host's queue before it sleeps.
    ASSERT_TRUE(host_->poll_key(key));
    const auto start = std::chrono::steady_clock::now();
    host_->wait(2000);
    EXPECT_LT(elapsed_ms(start), 500);
}

std::vector<std::filesystem::path> screenshots_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // orbiline-YYYYMMDD-HHMMSS.png, perhaps with -N before the extension
        if (name.rfind("orbiline-", 0) == 0 && name.size() >= 28 && name[17] == '-' &&
            entry.path().extension() == ".png")
            found.push_back(entry.path());
    }
    return found;
}

TEST_F(WindowTest, ScreenshotKeysSaveTheCanvasWithoutOverwriting) {
    ScratchDirectory scratch("orbiline-shots");
    Screen s;
    s.print("SNAP");
    present_now(*host_, s);
    push_key_down(SDLK_F12);
    push_key_down(SDLK_F12, true);  // held: one picture
    // Handles the F12 presses before Print Screen is pushed. The two pictures will often fall in
    // the same second, which is when the second needs a name of its own.
    present_now(*host_, s);
    push_key_down(SDLK_PRINTSCREEN);
    present_now(*host_, s);
    const auto shots = screenshots_in(scratch.path());
    ASSERT_EQ(shots.size(), 2u);
    for (const auto& shot : shots) {
        // The file holds the canvas at 640 by 200, not the stretched window picture, with lit
        // pixels as 255 and dark ones as 0.
        const auto rows = read_grey_png(shot.string());
        ASSERT_EQ(rows.size(), 200u) << shot;
        ASSERT_EQ(rows[0].size(), 640u);
        // Differences are counted and checked once, as a check for each of the 128000 pixels could
        // flood the output.
        int differences = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                differences += rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] !=
                               (s.pixel(x, y) ? 255 : 0);
        EXPECT_EQ(differences, 0) << shot;
    }
    const std::filesystem::path last = host_->last_screenshot();
    // Directory order is unspecified, so the newest picture may be either entry.
    EXPECT_TRUE(last == shots[0].filename() || last == shots[1].filename()) << last;
    EXPECT_TRUE(drain_keys(*host_).empty());
}

// The sound field is what has_sound() must say once a beep has been tried with that driver.
struct AudioCase {
    const char* name;
    const char* driver;
    bool sound;
};
void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.driver;
}

class AudioTest : public WindowTest, public ::testing::WithParamInterface<AudioCase> {
  protected:
    // The driver and the file name are settled before the base SetUp(), so they are in place by
    // the time the host exists. The process id keeps test processes running side by side from
    // sharing a file.
    void SetUp() override {
        audio_driver_ = GetParam().driver;
        env_.set("SDL_DISKAUDIOFILE", (std::filesystem::temp_directory_path() /
                                       ("orbiline-beep-" + std::to_string(::getpid()) + ".raw"))
                                          .c_str());
        WindowTest::SetUp();
    }
    void TearDown() override {
        // The host goes first so that it no longer uses the file when it is removed. Removing a
        // file that was never created is not an error, which matters for the drivers that write
        // none.
        host_.reset();
        std::filesystem::remove(std::getenv("SDL_DISKAUDIOFILE"));
    }
    // Restores the variable when the fixture is destroyed, which is after TearDown() has read it.
    EnvironmentChange env_;
};

// The device is opened by the first beep, not with the host. With an unknown driver the five beeps
// must pass quietly, and drawing must still work afterwards.
TEST_P(AudioTest, BeepNeverFails) {
    EXPECT_FALSE(host_->has_sound());  // nothing opened before the first beep
    for (int i = 0; i < 5; ++i) host_->beep();
    EXPECT_EQ(host_->has_sound(), GetParam().sound);
    Screen s;
    present_now(*host_, s);
    EXPECT_EQ(host_->frames_drawn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Window, AudioTest,
                         ::testing::Values(AudioCase{"Dummy", "dummy", true},
                                           AudioCase{"Disk", "disk", true},
                                           AudioCase{"NoSuchDriver", "no-such-driver", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The samples of a disk driver's file that are loud enough to hear.
int loud_samples(const std::filesystem::path& file) {
    // A file that does not exist yet reads as empty and gives 0, so the caller can poll before the
    // driver has written anything.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    int loud = 0;
    // Takes two bytes a sample in the machine's byte order and leaves out an odd last byte: 5
    // bytes give 2 samples. This matters when the file is read while it is still being written.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        if (sample > 2000 || sample < -2000) ++loud;
    }
    return loud;
}

// The disk driver writes what would be played: a beep is an audible tone, not silence.
TEST(WindowBeep, ToneReachesTheSoundDevice) {
    std::string why;
    if (!start_test_display(&why)) GTEST_SKIP() << why;
    EnvironmentChange env;
    const auto file =
        std::filesystem::temp_directory_path() / ("orbiline-tone-" + std::to_string(::getpid()));
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", file.c_str());
    // This comes to 2205 loud samples, so a short click does not pass as a tone.
    constexpr int kAudible = 44100 / 20;
    // Declared outside the block because it is checked after the host is gone and the file
    // removed.
    int loud = 0;
    {
        auto host = SdlHost::open({}, &why);
        ASSERT_TRUE(host) << why;
        host->beep();
        ASSERT_TRUE(host->has_sound());
        // The driver's thread writes the tone as it would play it, however late it runs.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reads the whole file again on each round, and stops at enough loud samples or after ten
        // seconds.
        while ((loud = loud_samples(file)) <= kAudible &&
               std::chrono::steady_clock::now() < give_up)
            sleep_ms(20);
    }
    std::filesystem::remove(file);
    EXPECT_GT(loud, kAudible);
}

}  // namespace
}  // namespace orbiline::testing
