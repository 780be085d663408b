// Options that answer the start-up questions reach them whole or end the program with status 2
// and a message naming the option: nothing is cut at the end of the line or dropped as
// untypeable. A file name is taken whole, however long and whatever its characters, so a long or
// foreign file name replays that file and never another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* option;  // named in the message when status is 2
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

// The file question takes 53 characters (columns 28 to 80).
const std::string kFits(53, 'f');
const std::string kTooLong(54, 'g');

const OptionCase kCases[] = {
    {"name_that_fits", {"--mode", "0", "--file", kFits}, 0, ""},
    {"name_longer_than_the_line", {"--mode", "0", "--file", kTooLong}, 0, ""},
    {"name_not_ascii", {"--mode", "0", "--file", "dr\xc3\xafve.log"}, 0, ""},
    {"ellipsoid_not_ascii",
     {"--mode", "1", "--com1", "/dev/no-such-port", "--menu", "3", "--ellipsoid", "\xc3\xa9"},
     2,
     "--ellipsoid"},
    {"mode_with_a_tab", {"--mode", "0\t1"}, 2, "--mode"},
};

class TypedOption : public ::testing::TestWithParam<OptionCase> {
  protected:
    void SetUp() override {
        // The names given hold a sentence; the names a line editor would make of them hold none.
        for (const std::string& name : {kFits, kTooLong, std::string("dr\xc3\xafve.log")})
            std::ofstream(dir / name, std::ios::binary) << testing::make_sentence() << "\r\n";
        for (const std::string& name : {kTooLong.substr(0, 53), std::string("drve.log")})
            std::ofstream(dir / name, std::ios::binary) << "\r\n";
    }
    testing::ScratchDirectory scratch{"orbiline-typed"};
    const fs::path& dir = scratch.path();
};

TEST_P(TypedOption, ReachesItsQuestionWholeOrIsRejected) {
    const OptionCase& c = GetParam();
    std::vector<std::string> args{"--headless", "--start", "259,112", "--plot-mode",
                                  "0",          "--scale", "1",       "--keys",
                                  "at:1 E",     "--text",  "out.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testing::run_program(testing::built_program("orbiline"), args, dir.string(),
                                        {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    ASSERT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
        EXPECT_NE(r.err.find(std::string(c.option) + ":"), std::string::npos) << r.err;
    } else {
        const std::string screen = testing::read_file(dir / "out.txt");
        EXPECT_NE(screen.find("[ E O F ]"), std::string::npos);
        EXPECT_NE(screen.find("Position=N35:40:12.3"), std::string::npos) << screen;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, TypedOption, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
