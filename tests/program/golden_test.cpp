// The receiver-sentence screens recorded in tests/data/golden/: the sample drive replayed with
// each key script of tests/data/golden/cases must give the same PNG and text, byte for byte.
// tests/data/golden/regenerate records them again, on purpose only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ORBILINE_SOURCE_DIR;
const fs::path kGolden = kSource / "tests/data/golden";

struct GoldenCase {
    std::string name, keys;
};

std::vector<GoldenCase> golden_cases() {
    std::vector<GoldenCase> cases;
    std::ifstream in(kGolden / "cases");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto blank = line.find(' ');
        cases.push_back(
            {line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1)});
    }
    return cases;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ScreenIsUnchanged) {
    const GoldenCase& c = GetParam();
    testing::ScratchDirectory scratch{"golden"};
    const fs::path dir = scratch.path();
    fs::copy_file(kSource / "samples/drive.log", dir / "DRIVE.LOG");
    fs::copy_file(kSource / "samples/WAYPOI.DAT", dir / "WAYPOI.DAT");
    const auto r = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", "DRIVE.LOG", "--start", "259,112", "--plot-mode",
         "0", "--scale", "1", "--keys", c.keys, "--png", "out.png", "--text", "out.txt"},
        dir.string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::read_file(dir / "out.txt"), testing::read_file(kGolden / (c.name + ".txt")));
    EXPECT_TRUE(testing::read_file(dir / "out.png") ==
                testing::read_file(kGolden / (c.name + ".png")))
        << "the picture differs from " << c.name << ".png";
}

INSTANTIATE_TEST_SUITE_P(Drive, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orbiline
