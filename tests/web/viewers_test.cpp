// Fifty viewers and one that never reads, on a replay as fast as it goes: the replay keeps its
// rate and the program its memory.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "support/run_binary.h"
#include "web_fixture.h"
#include "ws_client.h"

namespace orbiline::testing {
namespace {

namespace fs = std::filesystem;
constexpr int kSentences = 300000;
constexpr int kViewers = 50;

// A journey of kSentences sentences from the receiver simulator: laps of the bench's route.
void make_replay(const fs::path& dir) {
    std::ifstream lap(fs::path(ORBILINE_SOURCE_DIR) / "bench/tokyo-loop.route");
    std::string text((std::istreambuf_iterator<char>(lap)), std::istreambuf_iterator<char>());
    std::ofstream route(dir / "route.txt");
    for (int i = 0; i < kSentences / 3000 + 2; ++i) route << text << "\n";
    route << "35.68124 139.76470 4 0 30\n";
    route.close();
    const RunResult made =
        run_program(built_program("orbiline-sim"),
                    {"--route", (dir / "route.txt").string(), "--count", std::to_string(kSentences),
                     "--out", (dir / "big.log").string()});
    ASSERT_EQ(made.status, 0) << made.err;
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The row of the screen a viewer has that shows text, 0 for none.
int row_showing(const WsViewer& v, const std::string& text) {
    const std::string pixels = v.pixels();
    const std::vector<std::uint8_t> bits(pixels.begin(), pixels.end());
    for (int row = 1; row <= 25; ++row)
        if (canvas_text(bits, row, 1, 80).find(text) != std::string::npos) return row;
    return 0;
}

// The processor time of the program's main thread (the display and the recorders), in seconds.
double main_thread_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);  // utime and stime
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The processors this test may run on (fewer than the machine's under taskset or a CI quota).
int processors_of_this_test() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

struct ReplayRun {
    double seconds = 0;
    double main_cpu = 0;
    long growth_kb = 0;
};

// The replay waits at its start-position question, with the viewers connected; the answer
// starts it, and its time ends when the end of the input reaches the controlling viewer.
ReplayRun replay(const fs::path& dir, int viewers) {
    Served s({"--mode", "0", "--file", "big.log", "--plot-mode", "0", "--scale", "2"}, dir.string(),
             (dir / "state").string());
    const std::string key = s.url().substr(s.url().find("key=") + 4);
    WsViewer controller(s.port(), key);
    while (row_showing(controller, "START Posion") == 0)
        if (!controller.read()) throw std::runtime_error("no start-position question");

    std::unique_ptr<ViewerCrowd> crowd;
    std::unique_ptr<WsViewer> sleeper;  // connects and never reads
    if (viewers > 0) {
        crowd = std::make_unique<ViewerCrowd>(s.port(), viewers);
        sleeper = std::make_unique<WsViewer>(s.port());
    }

    const long start_kb = resident_kb(s.child().pid());
    const auto start = std::chrono::steady_clock::now();
    for (const char* k : {"c2", "c5", "c9", "c,", "c1", "c1", "c2", "Enter"}) controller.send(k);
    auto at_end = [&] {
        const std::string pixels = controller.pixels();
        return canvas_text({pixels.begin(), pixels.end()}, 2, 62, 9) == "[ E O F ]";
    };
    while (!at_end())
        if (!controller.read()) throw std::runtime_error("no end of the replay");
    const auto end = std::chrono::steady_clock::now();
    const double main_cpu = main_thread_seconds(s.child().pid());
    const long end_kb = resident_kb(s.child().pid());
    controller.send("cE");
    const int status = s.wait(120000);
    EXPECT_EQ(status, 0);
    if (crowd) {
        EXPECT_GE(crowd->fewest_frames(), 2u);  // each saw the replay move
    }
    ReplayRun run;
    run.seconds = std::chrono::duration<double>(end - start).count();
    run.growth_kb = end_kb - start_kb;
    run.main_cpu = main_cpu;
    return run;
}

TEST(ManyViewers, ReplayKeepsItsRateAndMemory) {
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer a replay runs many times slower and its memory is held in quarantine:
    // neither the rate nor the growth says anything about the server.
    GTEST_SKIP() << "rates and memory are measured without AddressSanitizer";
#endif
    ScratchDirectory dir("web-viewers");
    make_replay(dir.path());
    // Taken in turns, the best of each: the machine's other work comes and goes (and with it
    // the processor time the replay itself takes, by a fifth and more).
    // The replay itself grows (PROJ is loaded at the first fix); the viewers add nothing to that
    // once they are connected.
    double alone = 1e9, watched = 1e9, alone_cpu = 1e9, watched_cpu = 1e9;
    long alone_growth = 1L << 30, watched_growth = 0;
    for (int round = 0; round < 8; ++round) {
        const ReplayRun a = replay(dir.path(), 0);
        const ReplayRun w = replay(dir.path(), kViewers);
        alone = std::min(alone, a.seconds);
        watched = std::min(watched, w.seconds);
        alone_cpu = std::min(alone_cpu, a.main_cpu);
        watched_cpu = std::min(watched_cpu, w.main_cpu);
        alone_growth = std::min(alone_growth, a.growth_kb);
        watched_growth = std::max(watched_growth, w.growth_kb);
    }
    // The display and the recorders do no work per viewer: fifty viewers served from the main
    // thread would take it many times its time alone. What the bound leaves is the machine's
    // other work, which slows a thread's processor time too (caches, memory) by a fifth and
    // more on a busy machine.
    EXPECT_LT(watched_cpu, alone_cpu * 1.5)
        << "main thread " << alone_cpu << " s alone, " << watched_cpu << " s watched";
    // ...and, where the server and this test's fifty clients have processors of their own, the
    // replay takes no longer for them (on two processors the clients take its time).
    if (processors_of_this_test() >= 4) {
        EXPECT_LT(watched, alone * 1.5) << "alone " << alone << " s, watched " << watched << " s";
    }
    EXPECT_LT(watched_growth, alone_growth + 1024)
        << "grew " << alone_growth << " kB alone, " << watched_growth << " kB watched";
}

}  // namespace
}  // namespace orbiline::testing
