// gpsd's epochs through the exporter and the program: gpsd 3.22 sends several TPVs for one time
// as the sentences of the receiver's cycle come. Each epoch is one GPX point holding gpsd's last
// word on it (with the satellites of the SKY that word came after), and one fix for key scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "sources/gpsd_oracle.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

class GpsdEpochs : public ::testing::TestWithParam<const char*> {
  protected:
    testing::RunResult orbiline(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--headless", "--mode",  "0",       "--file",
                                      "in.json",    "--start", "259,112", "--plot-mode",
                                      "0",          "--scale", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return testing::run_program(testing::built_program("orbiline"), args,
                                    scratch.path().string(),
                                    {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}, {"TZ", "UTC0"}});
    }
    testing::ScratchDirectory scratch{"gpsd-epochs"};
};

// Every epoch with a position once, with gpsd's last word, from the exporter and from a replay.
TEST_P(GpsdEpochs, OnePointPerEpochWithGpsdsLastWord) {
    const fs::path stream = testing::test_data(std::string("gpsd-json/") + GetParam() + ".json");
    fs::copy_file(stream, scratch.path() / "in.json");
    const auto epochs = testing::last_words(testing::expected_fixes(stream));
    ASSERT_GE(epochs.size(), 10u);

    const auto exported =
        testing::run_program(testing::built_program("orbiline-export"),
                             {"in.json", "-o", "export.gpx"}, scratch.path().string());
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(testing::gpx_schema_errors(scratch.path() / "export.gpx"), "");
    {
        SCOPED_TRACE("orbiline-export");
        testing::expect_one_point_per_epoch(scratch.path() / "export.gpx", epochs);
    }

    const auto replayed = orbiline({"--gpx", "replay.gpx"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(testing::gpx_schema_errors(scratch.path() / "replay.gpx"), "");
    SCOPED_TRACE("replay");
    testing::expect_one_point_per_epoch(scratch.path() / "replay.gpx", epochs);
}

// The streams' names without ".json".
INSTANTIATE_TEST_SUITE_P(Streams, GpsdEpochs,
                         ::testing::Values("ublox-neo-m9n-nmea", "quectel-l76k-nmea", "nmea-rtk"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Into a pipe, where nothing can be written over, each epoch's point is written once the next
// epoch begins (the last at the end): still one point per epoch, with gpsd's last word.
TEST(GpsdEpochPipe, OnePointPerEpochIntoAPipe) {
    testing::ScratchDirectory scratch{"gpsd-epochs"};
    const fs::path stream = testing::test_data("gpsd-json/ublox-neo-m9n-nmea.json");
    fs::copy_file(stream, scratch.path() / "in.json");
    const fs::path fifo = scratch.path() / "track.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread drain([&] {
        char block[4096];
        while (received.find("</gpx>") == std::string::npos) {
            pollfd fd{reader, POLLIN, 0};
            if (::poll(&fd, 1, 30000) <= 0) break;
            const ssize_t n = ::read(reader, block, sizeof block);
            if (n > 0) received.append(block, static_cast<std::size_t>(n));
            if (n == 0 && !received.empty()) break;  // the writer has gone
            if (n == 0) ::poll(nullptr, 0, 5);       // no writer yet
        }
    });
    const auto run =
        testing::run_program(testing::built_program("orbiline"),
                             {"--headless", "--mode", "0", "--file", "in.json", "--start",
                              "259,112", "--plot-mode", "0", "--scale", "1", "--gpx", "track.fifo"},
                             scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    drain.join();
    ::close(reader);
    ASSERT_EQ(run.status, 0) << run.err;
    std::ofstream(scratch.path() / "piped.gpx", std::ios::binary) << received;
    EXPECT_EQ(testing::gpx_schema_errors(scratch.path() / "piped.gpx"), "");
    testing::expect_one_point_per_epoch(scratch.path() / "piped.gpx",
                                        testing::last_words(testing::expected_fixes(stream)));
}

// at:N counts epochs, not TPVs: the u-blox stream begins with seven TPVs of 22:37:45, so the
// third fix is 22:37:47 (counting TPVs it would still be 22:37:45).
TEST(GpsdEpochCount, KeyScriptsCountEpochs) {
    testing::ScratchDirectory scratch{"gpsd-epochs"};
    fs::copy_file(testing::test_data("gpsd-json/ublox-neo-m9n-nmea.json"),
                  scratch.path() / "in.json");
    const auto run = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", "in.json", "--start", "259,112", "--plot-mode", "0",
         "--scale", "1", "--keys", "at:3 F10", "--text", "out.txt"},
        scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}, {"TZ", "UTC0"}});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream rows(testing::read_file(scratch.path() / "out.txt"));
    std::string row;
    std::getline(rows, row);
    std::getline(rows, row);
    EXPECT_EQ(row.substr(0, 38), "DATE..TIME=20/07/11 (SAT) 22:37:47 UTC");
}

}  // namespace
}  // namespace orbiline
