// The receiver-sentence screens recorded in tests/data/golden/: the sample drive replayed with
// each key script of tests/data/golden/cases must give the same PNG and text, byte for byte;
// and so must the receiver page of each capture in tests/data/golden/receivers.
// tests/data/golden/regenerate and regenerate-receivers record them again, on purpose only.
#include <gtest/gtest.h>

#include <algorithm>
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

// Replays `file` in dir with the key script and compares the screen with the golden `name`.
void expect_golden_screen(const fs::path& dir, const std::string& file, const std::string& keys,
                          const std::string& name) {
    const auto r = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", file, "--start", "259,112", "--plot-mode", "0",
         "--scale", "1", "--keys", keys, "--png", "out.png", "--text", "out.txt"},
        dir.string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::read_file(dir / "out.txt"), testing::read_file(kGolden / (name + ".txt")));
    EXPECT_TRUE(testing::read_file(dir / "out.png") ==
                testing::read_file(kGolden / (name + ".png")))
        << "the picture differs from " << name << ".png";
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ScreenIsUnchanged) {
    const GoldenCase& c = GetParam();
    testing::ScratchDirectory scratch{"golden"};
    const fs::path dir = scratch.path();
    fs::copy_file(kSource / "samples/drive.log", dir / "DRIVE.LOG");
    fs::copy_file(kSource / "samples/WAYPOI.DAT", dir / "WAYPOI.DAT");
    expect_golden_screen(dir, "DRIVE.LOG", c.keys, c.name);
}

INSTANTIATE_TEST_SUITE_P(Drive, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const auto& info) { return info.param.name; });

// A receiver page: its name, the capture in tests/data/ (replayed as RX.LOG), the key script.
struct ReceiverCase {
    std::string name, capture, keys;
};

std::vector<ReceiverCase> receiver_cases() {
    std::vector<ReceiverCase> cases;
    std::ifstream in(kGolden / "receivers");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ReceiverCase c;
        fields >> c.name >> c.capture;
        std::getline(fields >> std::ws, c.keys);
        cases.push_back(c);
    }
    return cases;
}

class ReceiverGolden : public ::testing::TestWithParam<ReceiverCase> {};

TEST_P(ReceiverGolden, PageIsUnchanged) {
    const ReceiverCase& c = GetParam();
    testing::ScratchDirectory scratch{"receiver-golden"};
    fs::copy_file(kSource / "tests/data" / c.capture, scratch.path() / "RX.LOG");
    expect_golden_screen(scratch.path(), "RX.LOG", c.keys, c.name);
}

INSTANTIATE_TEST_SUITE_P(Captures, ReceiverGolden, ::testing::ValuesIn(receiver_cases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace orbiline
