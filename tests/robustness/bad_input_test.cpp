// Replay files that no receiver would write, through the real program: binary junk, a line of
// 10 MB, NUL bytes, lines ended by CR alone, a 26 in mid-file, a last line cut short, and
// sentences whose fields hold garbage. The program never crashes: it shows what it can, ends at
// "[ E O F ]" and exits with status 0, also with the views open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

std::string sentence_at(int second) {
    testing::SentenceParts parts;
    parts.date_time = "9602283233" + std::string(second < 10 ? "00" : "0") + std::to_string(second);
    parts.date_time.resize(13, '0');
    return testing::make_sentence(parts);
}

std::string good_sentences(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += sentence_at(i % 60) + "\r\n";
    return text;
}

std::string random_bytes(std::mt19937& random, std::size_t n, bool with_line_ends) {
    std::string bytes;
    while (bytes.size() < n) {
        const char c = static_cast<char>(random() % 256);
        if (c == 26) continue;  // the end of the input has its own case
        if (!with_line_ends && (c == '\r' || c == '\n')) continue;
        bytes += c;
    }
    return bytes;
}

// Where the fields of a sentence lie: first character (1-based) and length.
struct Span {
    int first, length;
};
constexpr Span kFieldSpans[] = {{7, 13},  {20, 8},  {28, 9},  {37, 5}, {42, 3}, {45, 3},
                                {48, 13}, {61, 1},  {62, 1},  {63, 1}, {64, 5}, {69, 5},
                                {74, 5},  {79, 5},  {84, 5},  {89, 5}, {94, 5}, {99, 5},
                                {104, 1}, {105, 2}, {107, 1}, {108, 1}};

// Every field in turn filled with texts that spell too much, too little or nothing, and with
// random bytes; the rest of the sentence stays good.
std::string garbage_fields() {
    static const std::vector<std::string> kTexts{
        "9E9",   "-9E9",      "-",     "&HFFFF", "&H7FFFFFFF", "1E400",  "-1E400",
        "..",    "&O7777777", "1D308", "+.E",    "\x80\xff",   "NaN",    "-0",
        "99999", "-99999",    "&",     "E",      "1E-400",     "\t\t\t", "zz",
        "AaZz",  "~~~~~",     "`{|}",  "@@@@@",  "0000"};
    std::mt19937 random(5);
    const std::string good = sentence_at(1);
    std::string text;
    for (const Span& span : kFieldSpans) {
        std::vector<std::string> fillings = kTexts;
        for (int i = 0; i < 12; ++i) fillings.push_back(random_bytes(random, 13, false));
        for (std::string filling : fillings) {
            filling.resize(static_cast<std::size_t>(span.length), ' ');
            std::string line = good;
            line.replace(static_cast<std::size_t>(span.first - 1), filling.size(), filling);
            text += line + "\r\n";
        }
    }
    return text;
}

struct BadFile {
    const char* name;
    std::function<std::string()> contents;
    bool enough_sentences_for_views = true;  // at least three, so that the view keys work
};

void PrintTo(const BadFile& file, std::ostream* os) {
    *os << file.name;
}

const BadFile kBadFiles[] = {
    {"BinaryJunk",
     [] {
         std::mt19937 random(1);
         return random_bytes(random, 200000, true) + "\r\n" + good_sentences(3) +
                random_bytes(random, 5000, true);
     }},
    {"TenMegabyteLine",
     [] {
         return good_sentences(2) + "SONY01" + std::string(10 << 20, '7') + "\r\n" +
                good_sentences(2);
     }},
    {"TenMegabytesWithoutLineEnd", [] { return good_sentences(4) + std::string(10 << 20, 'x'); }},
    {"NulBytes",
     [] {
         std::string text = good_sentences(5);
         for (std::size_t i = 3; i < text.size(); i += 7) text.insert(i, 1, '\0');
         return text + std::string(1000, '\0');
     }},
    {"CarriageReturnsAlone",
     [] {
         std::string text;
         for (int i = 0; i < 30; ++i) text += sentence_at(i) + "\r";
         return text;
     }},
    {"LineFeedsAlone",  // one line of 30 sentences: a line feed alone ends no line
     [] {
         std::string text;
         for (int i = 0; i < 30; ++i) text += sentence_at(i) + "\n";
         return text;
     },
     false},
    {"EndMarkInMidFile", [] { return good_sentences(10) + "\x1a" + "junk after the end\r\n"; }},
    {"TruncatedLastLine", [] { return good_sentences(10) + sentence_at(10).substr(0, 50); }},
    {"EmptyFile", [] { return std::string(); }, false},
    {"OnlyLineEnds", [] { return std::string(5000, '\n') + std::string(5000, '\r'); }, false},
    {"GarbageFields", garbage_fields},
    {"ShortSentences",
     [] {
         std::string text;
         const std::string good = sentence_at(7);
         for (std::size_t n = 4; n <= good.size() + 20; ++n)
             text += (good + std::string(20, '9')).substr(0, n) + "\r\n";
         return text;
     }},
};

// The views that draw from the fields: none, the sky plot, the waypoint page with a point, and
// the title each shows.
const char* const kKeyScripts[] = {"", "at:2 F8", "at:2 F9 \"B\""};
const char* const kViewTitles[] = {"", "Satellite Position", "WayPoint Information"};

class BadInput : public ::testing::TestWithParam<std::tuple<BadFile, const char*>> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orbiline-bad-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples" / "WAYPOI.DAT", dir / "WAYPOI.DAT",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(BadInput, EndsAtTheEndOfInput) {
    const auto& [file, keys] = GetParam();
    {
        std::ofstream out(dir / "BAD.LOG", std::ios::binary);
        const std::string contents = file.contents();
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }
    const auto r = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", "BAD.LOG", "--start", "259,112", "--plot-mode", "0",
         "--scale", "2", "--keys", keys, "--text", "out.txt"},
        dir.string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 120);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream text(dir / "out.txt");
    std::vector<std::string> rows;
    for (std::string row; std::getline(text, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(61, 9), "[ E O F ]");
    const std::string title =
        kViewTitles[std::find(std::begin(kKeyScripts), std::end(kKeyScripts), keys) -
                    std::begin(kKeyScripts)];
    if (!title.empty() && file.enough_sentences_for_views) {
        std::string screen;
        for (const auto& row : rows) screen += row;
        EXPECT_NE(screen.find(title), std::string::npos) << "the view did not open";
    }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<BadFile, const char*>>& info) {
    const char* const views[] = {"", "SkyPlot", "WaypointPage"};
    std::size_t view = 0;
    while (kKeyScripts[view] != std::get<1>(info.param)) ++view;
    return std::string(std::get<0>(info.param).name) + views[view];
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput,
                         ::testing::Combine(::testing::ValuesIn(kBadFiles),
                                            ::testing::ValuesIn(kKeyScripts)),
                         case_name);

}  // namespace
}  // namespace orbiline
