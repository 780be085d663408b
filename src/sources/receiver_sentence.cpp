#include "sources/receiver_sentence.h"

#include <cstring>

#include "console/numbers.h"
#include "control/program.h"
#include "fix/field_text.h"

namespace orbiline {

namespace {

// First character (1-based) and length of each field.
struct FieldSpan {
    std::uint8_t first, length;
};
constexpr std::array<FieldSpan, SentenceFields::kCount> kFieldSpans{{
    {1, 6},  {7, 13}, {20, 8}, {28, 9},  {37, 5},  {42, 3},  {45, 3},  {48, 13},
    {61, 1}, {62, 1}, {63, 1}, {64, 5},  {69, 5},  {74, 5},  {79, 5},  {84, 5},
    {89, 5}, {94, 5}, {99, 5}, {104, 1}, {105, 2}, {107, 1}, {108, 1},
}};

constexpr int kFirstChannelField = 10;

void decode_time(std::string_view field, DisplayFix& fix) {
    fix.year = numeric_value(field_piece(field, 1, 2));
    fix.month = numeric_value(field_piece(field, 3, 2));
    fix.day = numeric_value(field_piece(field, 5, 2));
    fix.time_mode.assign(field_piece(field, 7, 1));
    fix.hour = numeric_value(field_piece(field, 8, 2));
    fix.minute = numeric_value(field_piece(field, 10, 2));
    fix.second = numeric_value(field_piece(field, 12, 2));
    const std::int16_t year = to_int16_saturated(fix.year);
    fix.leap_year = year == 96 || year == 0 || year == 4;
    fix.has_clock = field.size() >= 13;
}

float field_float(std::string_view text) {
    return static_cast<float>(numeric_value(text));
}

// Degrees, minutes and tenths of seconds of one position field, the hemisphere letter first.
void decode_angle(std::string_view field, std::size_t degree_digits, FixText& hemisphere,
                  float& degrees, float& minutes, float& seconds) {
    hemisphere.assign(field_piece(field, 1, 1));
    degrees = field_float(field_piece(field, 2, degree_digits));
    minutes = field_float(field_piece(field, 2 + degree_digits, 2));
    seconds = field_float(field_piece(field, 4 + degree_digits, 3)) / 10.0f;
}

void decode_position(const SentenceFields& fields, DisplayFix& fix) {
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
    return static_cast<std::int16_t>(static_cast<unsigned char>(letter[0]) - 'A' + 1);
}

// Character n (1 to 5) of a channel field as a code 0..255; a missing character counts as "A".
int channel_char(std::string_view field, int n) {
    if (static_cast<int>(field.size()) < n) return 'A';
    return static_cast<unsigned char>(field[n - 1]);
}

int satellite_number(int c) {
    return c <= 'X' ? c - 64 : c - 72;
}

// Steps of 10 degrees, upper-case letters for one sign and lower-case for the other.
int elevation_degrees(int c) {
    return c < 'a' ? (c - 'A') * 10 : -(c - 'a') * 10;
}

int azimuth_degrees(int c) {
    return c < 'a' ? (c - 'A') * 10 : -(c - 'a' + 1) * 10;
}

// Where the sky plot puts the letters: azimuth 0..359 clockwise from north, and the elevation
// without its sign (lower-case letters count like upper-case ones).
int sky_azimuth_degrees(int c) {
    return c >= 'a' ? 1320 - 10 * c : 10 * c - 650;
}

int sky_elevation_degrees(int c) {
    return c < 'a' ? 10 * (c - 65) : 10 * (c - 97);
}

std::int16_t to16(int value) {
    return static_cast<std::int16_t>(value);
}

void decode_channel(std::string_view field, DisplayChannel& channel) {
    const int elevation = channel_char(field, 2), azimuth = channel_char(field, 3);
    channel.satellite = to16(satellite_number(channel_char(field, 1)));
    channel.elevation_deg = to16(elevation_degrees(elevation));
    channel.azimuth_deg = to16(azimuth_degrees(azimuth));
    channel.sky_elevation_deg = to16(sky_elevation_degrees(elevation));
    channel.sky_azimuth_deg = to16(sky_azimuth_degrees(azimuth));
    channel.sky_key = static_cast<std::uint32_t>(elevation << 8 | azimuth);
    channel.state = to16(channel_char(field, 4) - 64);
    channel.level = to16(channel_char(field, 5) - 64);
}

void decode_channels(SentenceFields& fields, DisplayFix& fix) {
    fix.has_channels = !fields[kFirstChannelField + 1].empty();
    if (!fix.has_channels) return;
    for (int k = 1; k <= static_cast<int>(fix.channels.size()); ++k) {
        const int n = kFirstChannelField + k;
        if (fields[n].empty()) fields.set(n, "AAAAA");
        decode_channel(fields[n], fix.channels[static_cast<std::size_t>(k - 1)]);
    }
}

}  // namespace

bool is_receiver_sentence(std::string_view line) {
    if (line.size() < 4 || line.substr(0, 4) != "SONY") return false;
    return numeric_value(line.substr(4, 2)) != 0;
}

// A field whose whole storage can be filled from the line is copied as one block of fixed size
// (no call); only the few fields near the end of a short line are copied as far as they reach.
void cut_fields(std::string_view line, SentenceFields& fields) {
    constexpr std::size_t kStorage = sizeof(SentenceField::data);
    for (int k = 0; k < SentenceFields::kCount; ++k) {
        SentenceField& f = fields.field[k];
        const std::size_t first = kFieldSpans[k].first - 1u;
        if (first + kStorage <= line.size()) {
            std::memcpy(f.data.data(), line.data() + first, kStorage);
            f.length = kFieldSpans[k].length;
        } else {
            f.assign(first < line.size() ? line.substr(first, kFieldSpans[k].length)
                                         : std::string_view{});
        }
    }
}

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
    fix.fix_kind_text = fields.field[9];
    fix.fix_dimension = field_int16(fields[9]);
    fix.datum_text = fields.field[10];
    decode_channels(fields, fix);
}

void read_receiver_sentence(Program& p) {
    p.reception.line_logged = false;
    p.reception.fix_from_report = false;
    cut_fields(p.current_line, p.fields);
    decode_receiver_sentence(p.fields, p.display_fix);
}

}  // namespace orbiline
