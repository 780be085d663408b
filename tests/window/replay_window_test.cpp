// The real program replaying a file in a window: what the user sees must be the headless run's
// picture of the same file and keys, at 4:3; and the window must cost little time.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "support/grey_png.h"
#include "support/run_binary.h"
#include "support/sentences.h"
#include "window_fixture.h"

namespace orbiline::testing {
namespace {

namespace fs = std::filesystem;

// A drive to the north-east, one sentence a second.
void write_replay(const fs::path& path, int sentences) {
    std::ofstream out(path, std::ios::binary);
    SentenceParts parts;
    char text[32];
    for (int i = 0; i < sentences; ++i) {
        const int second = i % 60, minute = i / 60 % 60, hour = 3 + i / 3600;
        std::snprintf(text, sizeof text, "9602283%02d%02d%02d", hour, minute, second);
        parts.date_time = text;
        std::snprintf(text, sizeof text, "N35%02d%03d", 40 + i / 600 % 20, i % 600);
        parts.latitude = text;
        std::snprintf(text, sizeof text, "E139%02d%03d", 45 + i / 450 % 15, (i * 4 / 3) % 600);
        parts.longitude = text;
        out << make_sentence(parts) << "\r\n";
    }
}

// The window sits in the middle of the test screen (no window manager, no decorations).
constexpr int kWindowX = (kTestScreenWidth - kWindowWidth) / 2;
constexpr int kWindowY = (kTestScreenHeight - kWindowHeight) / 2;

// Window pixels on the test screen that differ from the canvas picture at 4:3.
int window_differences(const std::vector<std::vector<unsigned char>>& canvas) {
    std::vector<std::uint32_t> screen;
    int w = 0, h = 0;
    if (!read_test_display(screen, w, h) || w != kTestScreenWidth) return -1;
    int bad = 0;
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x) {
            const std::uint32_t want =
                canvas[static_cast<std::size_t>(y * 5 / 12)][static_cast<std::size_t>(x)] ? 0xFFFFFF
                                                                                          : 0;
            bad += screen[static_cast<std::size_t>((kWindowY + y) * w + kWindowX + x)] != want;
        }
    return bad;
}

class WindowReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!start_test_display(&why)) GTEST_SKIP() << why;
        dir_ = fs::temp_directory_path() /
               ("orbiline-winreplay-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    RunResult orbiline(bool headless, const std::string& keys, const std::string& png,
                       const std::string& file = "DRIVE.LOG", const char* audio = "dummy") {
        std::vector<std::string> args{"--mode",  "0",           "--file", file,      "--start",
                                      "259,112", "--plot-mode", "0",      "--scale", "1",
                                      "--keys",  keys,          "--png",  png};
        if (headless) args.insert(args.begin(), "--headless");
        const std::map<std::string, std::string> env{
            {"GPS", ""}, {"ASP", ""}, {"SPD", ""}, {"SDL_AUDIODRIVER", audio}};
        return run_program(built_program("orbiline"), args, dir_.string(), env, 240);
    }

    fs::path dir_;
};

TEST_F(WindowReplay, WindowShowsTheHeadlessPicture) {
    const int n = 600;
    write_replay(dir_ / "DRIVE.LOG", n);
    // Views opened and closed, units switched; the end of input stays on screen for a while.
    const std::string keys =
        "at:100 F6 at:200 F8 at:350 F8 at:400 F7 at:" + std::to_string(n) + " wait:1500 E";
    const RunResult headless = orbiline(true, keys, "headless.png");
    ASSERT_EQ(headless.status, 0) << headless.err;
    const auto canvas = read_grey_png((dir_ / "headless.png").string());
    ASSERT_EQ(canvas.size(), 200u);

    std::atomic<bool> done = false;
    RunResult windowed;
    std::thread run([&] {
        windowed = orbiline(false, keys, "window.png");
        done = true;
    });
    int best = -1;
    while (!done && best != 0) {
        sleep_ms(100);
        const int bad = window_differences(canvas);
        if (bad >= 0 && (best < 0 || bad < best)) best = bad;
    }
    run.join();
    ASSERT_EQ(windowed.status, 0) << windowed.err;
    EXPECT_EQ(read_grey_png((dir_ / "window.png").string()), canvas)
        << "the two runs drew different canvases";
    EXPECT_EQ(best, 0) << "the window never showed the final canvas";
}

// The track start beeps through the machine's own sound system; where there is no sound card
// the beep is silent and the terminal stays clean.
TEST_F(WindowReplay, ABeepPrintsNothing) {
    write_replay(dir_ / "DRIVE.LOG", 60);
    const RunResult r = orbiline(false, "at:60 E", "out.png", "DRIVE.LOG", "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

struct Fastest {
    double headless = 1e9, window = 1e9;
};

// The processor time (user and system) the programs run spent: unlike the time on the clock, it
// hardly grows when other work shares the machine.
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double seconds_of(const std::function<RunResult()>& run) {
    const double start = children_cpu_seconds();
    const RunResult r = run();
    const double s = children_cpu_seconds() - start;
    EXPECT_EQ(r.status, 0) << r.err;
    return s;
}

// The shortest of five runs each, headless and windowed taking turns: other work on the machine
// only ever adds time, and taking turns spreads it over both.
Fastest fastest_runs(const std::function<RunResult(bool headless)>& run) {
    Fastest f;
    for (int i = 0; i < 5; ++i) {
        f.headless = std::min(f.headless, seconds_of([&] { return run(true); }));
        f.window = std::min(f.window, seconds_of([&] { return run(false); }));
    }
    return f;
}

// A window that drew every change, or every sentence, would make a long replay many times
// slower (each present copies the whole canvas to the window); beyond opening and closing it,
// the window may cost at most as much again as the replay itself. It costs a few per cent on a
// quiet machine; a loaded one (two test runs at once) was seen to add half.
TEST_F(WindowReplay, WindowCostsLittleTime) {
    const int n = 60000;  // long enough that opening the window, measured apart, is small beside it
    write_replay(dir_ / "DRIVE.LOG", n);
    write_replay(dir_ / "ONE.LOG", 1);
    auto replay = [&](const char* file, int sentences) {
        return fastest_runs([&, file, sentences](bool headless) {
            return orbiline(headless, "at:" + std::to_string(sentences) + " E", "out.png", file);
        });
    };
    const Fastest one = replay("ONE.LOG", 1);
    const Fastest all = replay("DRIVE.LOG", n);
    const double open_close = one.window - one.headless;
    const double extra = all.window - all.headless - open_close;
    std::printf(
        "[ measure  ] replay of %d sentences, processor time: headless %.3f s, window %.3f s; "
        "opening and closing the window %.3f s; the rest %+.1f%%\n",
        n, all.headless, all.window, open_close, extra / all.headless * 100);
    EXPECT_LT(extra, all.headless * 1.0);
}

bool window_shows_something() {
    std::vector<std::uint32_t> screen;
    int w = 0, h = 0;
    if (!read_test_display(screen, w, h)) return false;
    for (int y = kWindowY; y < kWindowY + kWindowHeight; ++y)
        for (int x = kWindowX; x < kWindowX + kWindowWidth; ++x)
            if (screen[static_cast<std::size_t>(y * w + x)] != 0) return true;
    return false;
}

// Waits up to timeout_ms for the child; its exit status, or -1 when it did not end.
int wait_for_exit(pid_t child, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        sleep_ms(10);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// A replay from a pipe that falls silent after two sentences: F10 ends the run while the
// program waits for the next line.
TEST_F(WindowReplay, F10EndsTheRunWhileTheInputIsSilent) {
    const fs::path pipe = dir_ / "RECEIVER";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    SentenceParts parts;
    const std::string two = make_sentence(parts) + "\r\n" + make_sentence(parts) + "\r\n";
    ASSERT_EQ(::write(fd, two.data(), two.size()), static_cast<ssize_t>(two.size()));
    const RunResult r = orbiline(false, "at:2 wait:300 F10", "out.png", "RECEIVER");
    ::close(fd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_grey_png((dir_ / "out.png").string()).size(), 200u);
}

// Closing the window (here: the interrupt the terminal sends, which arrives as SDL's quit
// event) ends a slow replay at once, as F10 does: a normal end that still writes the picture.
TEST_F(WindowReplay, ClosingTheWindowEndsTheRun) {
    write_replay(dir_ / "DRIVE.LOG", 600);
    const std::string program = built_program("orbiline");
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(dir_.c_str());
        ::unsetenv("GPS");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.c_str(), program.c_str(), "--mode", "0", "--file", "DRIVE.LOG", "--start",
                "259,112", "--plot-mode", "0", "--scale", "1", "--pace", "1", "--png", "out.png",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        sleep_ms(50);
        shown = window_shows_something();
    }
    ::kill(child, SIGINT);
    EXPECT_TRUE(shown) << "the window never showed anything";
    EXPECT_EQ(wait_for_exit(child, 5000), 0);
    EXPECT_EQ(read_grey_png((dir_ / "out.png").string()).size(), 200u);
}

}  // namespace
}  // namespace orbiline::testing
