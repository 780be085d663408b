// The datum service against PROJ's own cs2cs, over Japan from Hokkaido to Okinawa.
#include "fix/datum.h"

#include <gtest/gtest.h>

#include "support/cs2cs.h"

namespace orbiline {
namespace {

const std::vector<LatLon> kJapan{
    {35.6812, 139.7671},  // Tokyo Station
    {35.6272, 139.7750},  // Odaiba
    {43.0687, 141.3508},  // Sapporo
    {26.2124, 127.6809},  // Naha
    {33.5902, 130.4017},  // Fukuoka
    {24.3448, 124.1572},  // Ishigaki
};

TEST(Datum, TokyoToWgs84AgreesWithCs2cs) {
    const DatumService datum;
    const std::vector<LatLon> expected = testing::cs2cs_tokyo_to_wgs84(kJapan);
    ASSERT_EQ(expected.size(), kJapan.size());
    for (std::size_t i = 0; i < kJapan.size(); ++i) {
        const auto got = datum.tokyo_to_wgs84(kJapan[i]);
        ASSERT_TRUE(got);
        EXPECT_NEAR(got->latitude_deg, expected[i].latitude_deg, 1e-9) << i;
        EXPECT_NEAR(got->longitude_deg, expected[i].longitude_deg, 1e-9) << i;
    }
}

// The datums lie some hundreds of metres apart in Japan, and the way back lands where it started.
TEST(Datum, WayBackLandsWhereItStarted) {
    const DatumService datum;
    for (const LatLon& tokyo : kJapan) {
        const auto wgs = datum.tokyo_to_wgs84(tokyo);
        ASSERT_TRUE(wgs);
        EXPECT_GT(std::abs(wgs->longitude_deg - tokyo.longitude_deg), 0.001);
        const auto back = datum.wgs84_to_tokyo(*wgs);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->latitude_deg, tokyo.latitude_deg, 1e-7);  // about a centimetre
        EXPECT_NEAR(back->longitude_deg, tokyo.longitude_deg, 1e-7);
    }
}

}  // namespace
}  // namespace orbiline
