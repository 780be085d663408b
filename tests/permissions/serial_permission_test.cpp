// A serial port the user may not open (a real pseudo-terminal without the user's permission, as
// a port is for a user outside the group dialout): the run ends after the error report, and the
// message names the group and how to join it. As root the program runs as nobody (setpriv), for
// whom no permission check is waived.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

constexpr int kNobody = 65534;

class SerialPermission : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
        ASSERT_EQ(::chmod(name_, 0), 0);  // nobody but root may open it
        std::filesystem::permissions(scratch_.path(), std::filesystem::perms::all);
    }
    void TearDown() override {
        ::close(slave_);
        ::close(master_);
    }
    testing::RunResult run() {
        const std::vector<std::string> args{"--headless", "--mode", "1",           "--com1",
                                            name_,        "--menu", "3",           "--ellipsoid",
                                            "A",          "--keys", "wait:200 F10"};
        const std::string program = testing::built_program("orbiline");
        if (::geteuid() != 0) return testing::run_program(program, args, scratch_.path());
        std::vector<std::string> as_nobody{"--reuid=" + std::to_string(kNobody),
                                           "--regid=" + std::to_string(kNobody), "--clear-groups",
                                           "--", program};
        as_nobody.insert(as_nobody.end(), args.begin(), args.end());
        return testing::run_program("/usr/bin/setpriv", as_nobody, scratch_.path());
    }

    int master_ = -1, slave_ = -1;
    char name_[256] = {};
    testing::ScratchDirectory scratch_{"orbiline-permission"};
};

TEST_F(SerialPermission, TheMessageNamesTheGroupDialout) {
    const auto r = run();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(std::string(name_) + ": Permission denied; serial ports need the group "
                                              "dialout: sudo adduser $USER dialout"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace orbiline
