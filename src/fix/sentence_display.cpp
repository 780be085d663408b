/*
 * Decodes the receiver sentence's fields into the same DisplayFix record that reports fill.
 * decode_receiver_sentence reads the fields by number, keeping several printed texts beside the
 * numbers read from them, and finishes with the channel table. A channel field is five characters,
 * each looked up or offset by its code, with tables built at compile time. Empty channel fields
 * are rewritten in the caller's SentenceFields, which is why it is not const.
 */
#include <algorithm>
#include <cstring>

#include "base/numbers.h"
#include "fix/angle_text.h"
#include "fix/calendar.h"
#include "fix/field_text.h"
#include "fix/fix_report_display.h"

namespace orbiline {

namespace {

constexpr int kFirstChannelField = 10;

// The pieces are counted from 1 and follow each other without gaps: six date digits, one mode
// character and six clock digits, 13 characters in all. A shorter field therefore has no complete
// clock.
void decode_time(std::string_view field, DisplayFix& fix) {
    fix.year = numeric_value(field_piece(field, 1, 2));
    fix.month = numeric_value(field_piece(field, 3, 2));
    fix.day = numeric_value(field_piece(field, 5, 2));
    fix.time_mode.assign(field_piece(field, 7, 1));
    fix.hour = numeric_value(field_piece(field, 8, 2));
    fix.minute = numeric_value(field_piece(field, 10, 2));
    fix.second = numeric_value(field_piece(field, 12, 2));
    const std::int16_t year = to_int16_saturated(fix.year);
    // Two-digit years from 80 up belong to the 1900s and the rest to the 2000s: 96 is read as 1996
    // and 24 as 2024. A value outside 0 to 99 is not taken for a leap year.
    fix.leap_year =
        year >= 0 && year <= 99 && calendar::is_leap_year(year >= 80 ? 1900 + year : 2000 + year);
    fix.utc_report = false;
    fix.has_clock = field.size() >= 13;
}

float field_float(std::string_view text) {
    return static_cast<float>(numeric_value(text));
}

// Degrees, minutes and tenths of seconds of one position field as printed, the letter apart.
void decode_angle(std::string_view field, std::size_t degree_digits, FixText& hemisphere,
                  float& degrees, float& minutes, float& seconds) {
    const AngleText a = read_angle_text(field, degree_digits);
    hemisphere.assign(a.letter);
    degrees = static_cast<float>(a.degrees);
    minutes = static_cast<float>(a.minutes);
    seconds = static_cast<float>(a.tenths) / 10.0f;
}

void decode_position(const SentenceFields& fields, DisplayFix& fix) {
    // Latitude has two degree digits and longitude three, so the count has to match the field.
    decode_angle(fields[2], 2, fix.lat_hemisphere, fix.lat_degrees, fix.lat_minutes,
                 fix.lat_seconds);
    decode_angle(fields[3], 3, fix.lon_hemisphere, fix.lon_degrees, fix.lon_minutes,
                 fix.lon_seconds);
    fix.has_position = true;
    fix.signed_position = false;
    fix.may_start_track = fields[2].starts_with('N');
}

// The precision class from its letter: A is 1, B is 2, ...; 0 when the field is empty.
std::int16_t class_of_letter(std::string_view letter) {
    if (letter.empty()) return 0;
    // The letter is not checked against the 17 classes, so a character outside "A" to "Q" gives a
    // number outside 1 to 17.
    return static_cast<std::int16_t>(static_cast<unsigned char>(letter[0]) - 'A' + 1);
}

constexpr int satellite_number(int c) {
    // "A" to "X" are 1 to 24, and "a" continues with 25.
    return c <= 'X' ? c - 64 : c - 72;
}

// Steps of 10 degrees, upper-case letters for one sign and lower-case for the other.
constexpr int elevation_degrees(int c) {
    // "J" is 90 and "b" is -10; both "A" and "a" stand for 0.
    return c < 'a' ? (c - 'A') * 10 : -(c - 'a') * 10;
}

constexpr int azimuth_degrees(int c) {
    // Unlike the elevation, lower case starts one step away from zero: "a" is -10 and "r" is -180,
    // while "S" is 180.
    return c < 'a' ? (c - 'A') * 10 : -(c - 'a' + 1) * 10;
}

// Where the sky plot puts the letters: azimuth 0..359 clockwise from north, and the elevation
// without its sign (lower-case letters count like upper-case ones).
constexpr int sky_azimuth_degrees(int c) {
    // The same directions on a full circle: "a" gives 1320 - 970 = 350, which is -10 degrees, and
    // "r" gives 180. Change this together with azimuth_degrees, or the table and the plot would
    // disagree.
    return c >= 'a' ? 1320 - 10 * c : 10 * c - 650;
}

constexpr int sky_elevation_degrees(int c) {
    return c < 'a' ? 10 * (c - 65) : 10 * (c - 97);
}

// What each character code means in each place of a channel field, looked up once per place.
struct ChannelLetters {
    std::array<std::int16_t, 256> satellite{}, elevation{}, azimuth{}, sky_elevation{},
        sky_azimuth{};
};

// Every one of the 256 codes gets an entry, so a lookup by unsigned char cannot leave the tables.
// Codes that are not letters simply get what the formulas yield.
constexpr ChannelLetters make_channel_letters() {
    ChannelLetters t;
    for (int c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        t.satellite[i] = static_cast<std::int16_t>(satellite_number(c));
        t.elevation[i] = static_cast<std::int16_t>(elevation_degrees(c));
        t.azimuth[i] = static_cast<std::int16_t>(azimuth_degrees(c));
        t.sky_elevation[i] = static_cast<std::int16_t>(sky_elevation_degrees(c));
        t.sky_azimuth[i] = static_cast<std::int16_t>(sky_azimuth_degrees(c));
    }
    return t;
}

constexpr ChannelLetters kChannelLetters = make_channel_letters();

// The five characters of a channel field as codes 0..255; a missing character counts as "A".
std::array<unsigned char, 5> channel_codes(std::string_view field) {
    // Starting from all "A" supplies the missing characters of a short field; in a longer field,
    // the characters after the fifth are ignored.
    std::array<unsigned char, 5> codes{'A', 'A', 'A', 'A', 'A'};
    if (field.size() >= codes.size()) {
        std::memcpy(codes.data(), field.data(), codes.size());
        return codes;
    }
    for (std::size_t i = 0; i < field.size(); ++i) codes[i] = static_cast<unsigned char>(field[i]);
    return codes;
}

}  // namespace

void decode_channel_field(std::string_view field, DisplayChannel& channel) {
    const auto codes = channel_codes(field);
    const unsigned char elevation = codes[1], azimuth = codes[2];
    channel.satellite = kChannelLetters.satellite[codes[0]];
    channel.elevation_deg = kChannelLetters.elevation[elevation];
    channel.azimuth_deg = kChannelLetters.azimuth[azimuth];
    channel.sky_elevation_deg = kChannelLetters.sky_elevation[elevation];
    channel.sky_azimuth_deg = kChannelLetters.sky_azimuth[azimuth];
    // The two raw codes side by side, at most 0xFFFF: "D" and "J" give 0x444A. Keys made from a
    // report start at 0x10000, so the two kinds never match.
    channel.sky_key = static_cast<std::uint32_t>(elevation << 8 | azimuth);
    channel.state = static_cast<std::int16_t>(codes[3] - 64);
    // "A" is level 1 and "Z" is 26, the same span that signal_level_of gives.
    channel.level = static_cast<std::int16_t>(codes[4] - 64);
}

namespace {

void decode_channels(SentenceFields& fields, DisplayFix& fix) {
    // Field 11 alone decides for the whole table. The constant is the number just before the first
    // channel field, so channel k is in field 10 + k.
    fix.has_channels = !fields[kFirstChannelField + 1].empty();
    if (!fix.has_channels) return;
    for (int k = 1; k <= static_cast<int>(fix.channels.size()); ++k) {
        const int n = kFirstChannelField + k;
        // The filler is stored in the fields themselves, so a later reader of them sees the text
        // that was decoded. It reads as satellite 1 at elevation 0, with state and level 1.
        if (fields[n].empty()) fields.set(n, "AAAAA");
        decode_channel_field(fields[n], fix.channels[static_cast<std::size_t>(k - 1)]);
    }
}

}  // namespace

void decode_receiver_sentence(SentenceFields& fields, DisplayFix& fix) {
    decode_time(fields[1], fix);
    decode_position(fields, fix);
    fix.height_text = fields.field[4];
    fix.height_m = field_int16(fields[4]);
    fix.speed_kmh = field_float(fields[5]);
    fix.heading_text = fields.field[6];
    fix.heading_deg = field_int16(fields[6]);
    fix.precision_class_text = fields.field[8];
    fix.precision_class = class_of_letter(fields[8]);
    // 0 marks a class that came as a letter; a report sets 1 for the HDOP or 2 for the PDOP.
    fix.precision_kind = 0;
    fix.fix_kind_text = fields.field[9];
    fix.fix_dimension = field_int16(fields[9]);
    fix.datum_text = fields.field[10];
    decode_channels(fields, fix);
}

}  // namespace orbiline
