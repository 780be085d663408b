/*
 * Formats one epoch as the receiver's fixed-width line. receiver_sentence appends the fields from
 * left to right, so each helper must give its full width with or without a fix, or the columns
 * after it would shift. Height, speed and the figures in the notes are capped for that reason.
 */
#include "sim/sentence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fix/angle_text.h"

namespace orbiline::sim {

namespace {

// Tens of degrees to the nearest step.
int tens(double degrees) {
    // Halves round away from zero: 45 degrees gives 5, -5 gives -1.
    return static_cast<int>(std::lround(degrees / 10));
}

// The hemisphere letter carries the sign. 35.5 degrees north with two degree digits becomes
// "N3530000".
std::string angle_text(char hemisphere, double degrees, int degree_digits) {
    const ArcTenths arc = arc_tenths(degrees);
    char text[32];
    std::snprintf(text, sizeof text, "%c%0*lld%02lld%03lld", hemisphere, degree_digits,
                  arc.degrees(), arc.minutes(), arc.seconds_tenths());
    return text;
}

// Rounds, then clamps: a speed of 1200 in three columns is written as 999.
void append_number(std::string& out, double value, int width, long lo, long hi) {
    const long v = std::clamp(std::lround(value), lo, hi);
    char text[32];
    std::snprintf(text, sizeof text, "%*ld", width, v);
    out += text;
}

// Both forms are 13 characters: 2 + 2 + 4 + 4 and a blank, or 2 + 2 and nine blanks. The cap of
// 99.9 keeps a DOP within four.
void append_notes(std::string& out, const Epoch& e) {
    char text[32];
    if (e.fix)
        std::snprintf(text, sizeof text, "%2d%2d%4.1f%4.1f ", std::min(e.visible, 99), e.used,
                      std::min(e.dop.hdop, 99.9), std::min(e.dop.pdop, 99.9));
    else
        std::snprintf(text, sizeof text, "%2d%2d         ", std::min(e.visible, 99), e.used);
    out += text;
}

void append_fix(std::string& out, const Epoch& e) {
    if (!e.fix) {
        out.append(8 + 9 + 5 + 3 + 3, ' ');
        return;
    }
    out += latitude_text(e.reported.lat_deg);
    out += longitude_text(e.reported.lon_deg);
    append_number(out, e.reported.height_m, 5, -9999, 99999);
    append_number(out, e.truth.speed_kmh, 3, 0, 999);
    // 359.6 rounds to 360, which the remainder turns into 0.
    const long heading = std::lround(e.truth.heading_deg) % 360;
    append_number(out, static_cast<double>(heading), 3, 0, 359);
}

}  // namespace

std::string latitude_text(double degrees) {
    return angle_text(degrees < 0 ? 'S' : 'N', degrees, 2);
}

std::string longitude_text(double degrees) {
    return angle_text(degrees < 0 ? 'W' : 'E', degrees, 3);
}

char satellite_letter(int prn) {
    return prn <= 24 ? static_cast<char>('A' + prn - 1) : static_cast<char>('a' + prn - 25);
}

char elevation_letter(double degrees) {
    const int k = std::clamp(tens(degrees), -9, 9);
    // k is negative in the second case, so -10 degrees gives 'b'; 'a' itself does not occur.
    return k >= 0 ? static_cast<char>('A' + k) : static_cast<char>('a' - k);
}

char azimuth_letter(double degrees) {
    // 355 degrees rounds to 36 steps, folded to 0 for north; 270 gives 27, then -9 and the letter
    // 'i'.
    int k = tens(wrap_degrees(degrees)) % 36;
    if (k > 18) k -= 36;  // west of north counts negative
    return k >= 0 ? static_cast<char>('A' + k) : static_cast<char>('a' - k - 1);
}

char level_letter(int level) {
    return static_cast<char>('A' + std::clamp(level, 1, 26) - 1);
}

std::string channel_field(const ChannelReport& c) {
    return {satellite_letter(c.prn), elevation_letter(c.look.elevation_deg),
            azimuth_letter(c.look.azimuth_deg), static_cast<char>(c.state), level_letter(c.level)};
}

int sentence_number(std::size_t i) {
    return static_cast<int>(i % 99) + 1;
}

std::string receiver_sentence(const Epoch& e, int number, TimeMode mode, int local_offset_minutes) {
    std::string out;
    out.reserve(kSentenceLength + 2);
    char head[8];
    std::snprintf(head, sizeof head, "SONY%02d", std::clamp(number, 1, 99));
    out += head;
    out += date_time_field(e.utc, mode, local_offset_minutes);
    append_fix(out, e);
    append_notes(out, e);
    out += e.fix ? precision_letter(e.dop_value()) : precision_letter(1000);
    out += !e.fix ? '0' : e.three_d ? '4' : '3';
    out += e.datum;
    for (const ChannelReport& c : e.channels) out += channel_field(c);
    // Completes the length: 6 + 13 + 28 + 13 + 3 + 40 + 5 = 108.
    out.append(5, ' ');
    return out;
}

}  // namespace orbiline::sim
