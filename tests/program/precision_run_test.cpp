// The precision class of an NMEA receiver through the real program, fix by fix: one basis (the
// PDOP while GSA comes within five epochs), the letter and the sky plot's number the same class,
// the number the PDOP rounded to the nearest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/files.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

// Epoch n (from 0) at 12:00:n: RMC, GGA with HDOP 1.4, GSV, and a GSA with `pdop` on even
// epochs.
std::string epochs_with_gsa_every_other(int count, const std::string& pdop) {
    std::string text;
    for (int n = 0; n < count; ++n) {
        const std::string time = "12000" + std::to_string(n) + ".00";
        text += testing::nmea_sentence("GPRMC," + time +
                                       ",A,3540.2050,N,13945.2050,E,30.0,90.0,150624,,,A") +
                "\r\n";
        text += testing::nmea_sentence("GPGGA," + time +
                                       ",3540.2050,N,13945.2050,E,1,06,1.4,45.0,M,39.0,M,,") +
                "\r\n";
        text += testing::nmea_sentence(
                    "GPGSV,1,1,04,01,40,083,45,02,30,120,40,03,20,200,35,04,50,"
                    "300,42") +
                "\r\n";
        if (n % 2 == 0)
            text +=
                testing::nmea_sentence("GPGSA,A,3,01,02,03,04,05,06,,,,,,," + pdop + ",1.4,1.0") +
                "\r\n";
    }
    return text;
}

TEST(PrecisionRun, OneClassFromThePdopFixByFix) {
    struct Case {
        const char* pdop;
        const char* letter;
        const char* plot;  // row 23 from column 42
    };
    for (const Case& c : {Case{"2.6", "C", "PDOP =  3"}, Case{"1.05", "A", "PDOP =  1"}}) {
        testing::ScratchDirectory scratch{"orbiline-precision"};
        std::ofstream(scratch.path() / "in.nmea", std::ios::binary)
            << epochs_with_gsa_every_other(7, c.pdop);
        for (int fix = 1; fix <= 7; ++fix) {
            SCOPED_TRACE(std::string(c.pdop) + " fix " + std::to_string(fix));
            const std::string keys = "at:1 F8 at:" + std::to_string(fix) + " F10";
            const auto r = testing::run_program(
                testing::built_program("orbiline"),
                {"--headless", "--mode", "0", "--file", "in.nmea", "--start", "259,112",
                 "--plot-mode", "0", "--scale", "1", "--keys", keys, "--text", "out.txt"},
                scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
            ASSERT_EQ(r.status, 0) << r.err;
            std::istringstream in(testing::read_file(scratch.path() / "out.txt"));
            std::vector<std::string> rows;
            for (std::string row; std::getline(in, row);) rows.push_back(row);
            ASSERT_EQ(rows.size(), 25u);
            EXPECT_EQ(rows[2].substr(36, 8), std::string("Sat.=4-") + c.letter) << rows[2];
            if (fix >= 3) {  // the sky plot is up
                EXPECT_EQ(rows[22].substr(41, 9), c.plot) << rows[22];
            }
        }
    }
}

}  // namespace
}  // namespace orbiline
