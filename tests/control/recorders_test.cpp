// The main cycle's recorder steps on a program: the log's state on the screen, and a full disk
// under the GPX track ending the program as the log's full disk does.
#include "control/recorders.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "control/program.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

class RecorderSteps : public ::testing::Test {
  protected:
    // Nine columns hold each state text in full; "[FREEZE ]" is padded to the same length, so it
    // covers the text before it.
    std::string log_state() { return p.screen.read_text(2, 62, 9); }

    FakeHost host;
    Program p{host};
};

// log_paused starts at 1, so the first toggle starts the writing and the second freezes it.
TEST_F(RecorderSteps, LiveLogShowsWaitingThenEachToggle) {
    p.config.operating_mode = 1;
    p.recording.log_paused = 1;
    show_log_waiting(p);
    EXPECT_EQ(log_state(), "[Waiting]");
    toggle_log_writing(p);  // the first fix
    EXPECT_EQ(log_state(), "[Writing]");
    toggle_log_writing(p);  // F5
    EXPECT_EQ(log_state(), "[FREEZE ]");
}

// The operating mode keeps the value Program starts with; the toggle must change neither the flag
// nor the blank strip.
TEST_F(RecorderSteps, F5DoesNothingInAReplay) {
    toggle_log_writing(p);
    EXPECT_EQ(p.recording.log_paused, 0);
    EXPECT_EQ(log_state(), std::string(9, ' '));
}

// A 64 KB tmpfs fills after a modest number of points. Mounting needs privileges, so the test is
// skipped where it is refused.
TEST_F(RecorderSteps, FullDiskUnderTheTrackEndsWithStatus3) {
    testing::ScratchDirectory scratch{"orbiline-gpxfull"};
    const fs::path disk = scratch.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here";
    const fs::path file = disk / "t.gpx";
    p.recovery.in_force = true;
    p.config.input_file_name = "DRIVE.LOG";
    open_gpx_track(p, file.string());
    int status = -1;
    std::string message;
    try {
        // The bound only keeps the loop finite: if no ProgramEnd arrives, status stays -1 and the
        // check below fails.
        for (int i = 0; i < 100000; ++i) {
            p.current_line = testing::make_sentence();
            read_receiver_sentence(p);
            record_track_point(p);
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
        message = end.message;
    }
    EXPECT_EQ(status, 3);
    EXPECT_NE(message.find("disk full while writing the GPX track"), std::string::npos) << message;
    // The track must still be a complete, valid GPX document although the disk filled while it was
    // being written.
    EXPECT_EQ(testing::gpx_schema_errors(file), "");
    ::umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace orbiline
