/*
 * Cuts one NMEA line into fields while checking its checksum, and turns the text of single fields
 * into times, dates and degrees. scan_sentence runs scan_fields over the whole line first and only
 * then has scan_address map the address to its enums. Within scan_fields, scan_blocks takes whole
 * 16-byte blocks where SSE2 exists and a byte loop finishes the rest; the two share the running
 * checksum, field count and field start, so a field may lie across the boundary between them. The
 * time, date and coordinate readers work in locals and store their result once every check has
 * passed.
 */
#include "sources/nmea_fields.h"

#include <array>
#include <bit>
#include <charconv>

#include "fix/calendar.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orbiline {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Packs the letters into one integer, so that a switch or a single comparison can match them: 'G',
// 'P' gives 0x475000. The cast to unsigned char stops a byte from 0x80 up from being sign-extended
// over its neighbours.
constexpr std::uint32_t key_of(char a, char b, char c = 0) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<unsigned char>(c);
}

bool find_talker(char a, char b, NmeaTalker& talker) {
    switch (key_of(a, b)) {
        case key_of('G', 'P'):
            talker = NmeaTalker::gp;
            return true;
        case key_of('G', 'N'):
            talker = NmeaTalker::gn;
            return true;
        case key_of('G', 'L'):
            talker = NmeaTalker::gl;
            return true;
        case key_of('G', 'A'):
            talker = NmeaTalker::ga;
            return true;
        case key_of('G', 'B'):
        case key_of('B', 'D'):  // BeiDou has two talker IDs
            talker = NmeaTalker::gb;
            return true;
        case key_of('G', 'Q'):
        case key_of('Q', 'Z'):  // and so has QZSS
            talker = NmeaTalker::gq;
            return true;
        default:
            return false;
    }
}

bool find_type(char a, char b, char c, NmeaType& type) {
    // The index in this table is cast to NmeaType below, so the order must be that of the enum:
    // GSV at index 3 is NmeaType::gsv. An entry added to only one of them would shift the types
    // after it.
    static constexpr std::uint32_t kTypes[] = {
        key_of('G', 'G', 'A'), key_of('R', 'M', 'C'), key_of('G', 'S', 'A'),
        key_of('G', 'S', 'V'), key_of('V', 'T', 'G'), key_of('G', 'L', 'L'),
        key_of('Z', 'D', 'A'), key_of('G', 'N', 'S'), key_of('G', 'S', 'T')};
    const std::uint32_t key = key_of(a, b, c);
    for (std::size_t k = 0; k < std::size(kTypes); ++k) {
        if (key == kTypes[k]) {
            type = static_cast<NmeaType>(k);
            return true;
        }
    }
    return false;
}

// What a character of a sentence's body is to the scanner.
enum class BodyChar : std::uint8_t { bad, plain, comma };

// The table starts out as `bad`, the enum's zero value, and printable ASCII is then made plain.
// The exceptions must follow that loop, which would otherwise overwrite them.
constexpr std::array<BodyChar, 256> make_body_chars() {
    std::array<BodyChar, 256> table{};
    for (int c = ' '; c <= '~'; ++c) table[static_cast<std::size_t>(c)] = BodyChar::plain;
    for (char c : {'*', '$', '!'}) table[static_cast<unsigned char>(c)] = BodyChar::bad;
    table[','] = BodyChar::comma;
    return table;
}
// Holds the same rules as the vector compares in scan_blocks. A change to one needs the same
// change in the other, or the verdict on a character would depend on where it stands in the line.
constexpr std::array<BodyChar, 256> kBodyChars = make_body_chars();

// Cuts at a comma found at body[at].
bool cut_field(std::string_view body, std::size_t at, NmeaFields& out, std::size_t& count,
               std::size_t& start) {
    // One slot stays free because scan_fields stores the field after the last comma without a
    // check of its own: 39 commas give 40 fields, and a 40th comma fails here.
    if (count == NmeaFields::kMaxFields - 1) return false;
    out.field[count++] = std::string_view(body.data() + start, at - start);
    start = at + 1;
    return true;
}

// The body's fields and checksum sixteen characters at a time, as far as whole blocks go: `k`
// is left at the first character not taken. False for a bad character or too many fields.
bool scan_blocks(std::string_view body, NmeaFields& out, std::size_t& count, std::size_t& start,
                 std::size_t& k, unsigned& sum) {
#if defined(__SSE2__)
    constexpr std::size_t kBlock = 16;
    __m128i xors = _mm_setzero_si128();
    // A body of 70 characters has 64 taken here and leaves 6 to the caller's byte loop; one
    // shorter than 16 is left to it entirely.
    for (; k + kBlock <= body.size(); k += kBlock) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(body.data() + k));  // NOLINT
        xors = _mm_xor_si128(xors, block);
        // Signed bytes: those from 0x80 up are below ' ' too.
        const __m128i bad =
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(' ')),
                                      _mm_cmpgt_epi8(block, _mm_set1_epi8('~'))),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('*')),
                                                   _mm_cmpeq_epi8(block, _mm_set1_epi8('$'))),
                                      _mm_cmpeq_epi8(block, _mm_set1_epi8('!'))));
        if (_mm_movemask_epi8(bad) != 0) return false;
        auto commas =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(','))));
        // Each round clears the lowest set bit, so the commas come out from left to right.
        // cut_field depends on that order, since each field starts where the one before it ended.
        for (; commas != 0; commas &= commas - 1) {
            const std::size_t at = k + static_cast<std::size_t>(std::countr_zero(commas));
            if (!cut_field(body, at, out, count, start)) return false;
        }
    }
    // Folds the sixteen column sums into the lowest byte by halves. XOR does not depend on order,
    // so the result equals that of a byte-by-byte pass and the caller can go on from it.
    xors = _mm_xor_si128(xors, _mm_srli_si128(xors, 8));
    xors = _mm_xor_si128(xors, _mm_srli_si128(xors, 4));
    xors = _mm_xor_si128(xors, _mm_srli_si128(xors, 2));
    xors = _mm_xor_si128(xors, _mm_srli_si128(xors, 1));
    sum ^= static_cast<unsigned>(_mm_cvtsi128_si32(xors)) & 0xffu;
#else
    (void)body, (void)out, (void)count, (void)start, (void)k, (void)sum;
#endif
    return true;
}

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (!is_digit(c)) return false;
    }
    return !text.empty();
}

// Checks nothing: the caller must have made sure that both characters exist and are digits.
int two_digits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Degrees and minutes: all digits before the last two of the whole part are degrees.
bool read_degrees_minutes(std::string_view number, double max_degrees, double& degrees) {
    std::size_t whole = 0;  // the digits before the point (all of them when read_decimal holds)
    while (whole < number.size() && is_digit(number[whole])) ++whole;
    // The last two whole digits are the minutes, so fewer cannot be split. A sign is refused
    // because the hemisphere letter carries it. For an empty number the first test already holds,
    // and front() is not reached.
    if (whole < 2 || number.front() == '-' || number.front() == '+') return false;
    double value = 0;
    if (!read_decimal(number, value)) return false;
    int whole_degrees = 0;
    // With exactly two whole digits there is no degree part and the degrees stay 0. For
    // "4404.14036" the degrees are 44, the minutes 4404.14036 - 4400 = 4.14036, and the result
    // about 44.069006.
    if (whole > 2 && !read_unsigned(number.substr(0, whole - 2), 999, whole_degrees)) {
        return false;
    }
    const double minutes = value - whole_degrees * 100.0;
    if (minutes > 60.0) return false;  // 60 itself: a receiver rounding 59.9999995 up
    const double result = whole_degrees + minutes / 60.0;
    // The limit is put on the sum, so a latitude of 90 degrees and half a minute fails although
    // each part is in range by itself.
    if (result > max_degrees) return false;
    degrees = result;
    return true;
}

bool read_coordinate(std::string_view number, std::string_view hemisphere, double max_degrees,
                     char positive, char negative, bool& present, double& degrees) {
    if (number.empty()) {  // some receivers keep the letter of an empty coordinate
        present = false;
        return true;
    }
    // A number without its letter is refused rather than taken as north or east, which would put
    // the position in the wrong hemisphere.
    if (hemisphere.size() != 1) return false;
    const char h = hemisphere.front();
    if (h != positive && h != negative) return false;
    double value = 0;
    if (!read_degrees_minutes(number, max_degrees, value)) return false;
    present = true;
    degrees = h == negative ? -value : value;
    return true;
}

}  // namespace

NmeaScan scan_address(std::string_view line, NmeaTalker& talker, NmeaType& type) {
    // The length test must come first, as it makes the indexes up to 6 valid. Demanding a comma or
    // '*' at index 6 keeps longer addresses from matching by their first five letters.
    if (line.size() < 7 || (line[0] != '$' && line[0] != '!') || (line[6] != ',' && line[6] != '*'))
        return NmeaScan::not_read;
    if (!find_talker(line[1], line[2], talker) || !find_type(line[3], line[4], line[5], type)) {
        return NmeaScan::not_read;
    }
    return NmeaScan::ok;
}

NmeaScan scan_fields(std::string_view line, NmeaFields& out) {
    // The two hex digits must be the very last characters, so any line ending has to be off
    // already. Four characters are the least: the start character and "*hh" around an empty body.
    if (line.size() < 4 || line[line.size() - 3] != '*') return NmeaScan::bad;
    const int high = hex_value(line[line.size() - 2]);
    const int low = hex_value(line[line.size() - 1]);
    if (high < 0 || low < 0) return NmeaScan::bad;
    // The checksum covers neither the start character nor "*hh", so both are left out of the body.
    const std::string_view body = line.substr(1, line.size() - 4);
    unsigned sum = 0;
    std::size_t count = 0, start = 0, k = 0;
    if (!scan_blocks(body, out, count, start, k, sum)) return NmeaScan::bad;
    // Takes the tail after the last whole block, or the entire body without SSE2, going on with
    // the same `sum` and `start`.
    for (; k < body.size(); ++k) {
        const auto c = static_cast<unsigned char>(body[k]);
        sum ^= c;
        if (kBodyChars[c] == BodyChar::plain) continue;
        if (kBodyChars[c] == BodyChar::bad || !cut_field(body, k, out, count, start)) {
            return NmeaScan::bad;
        }
    }
    if (sum != static_cast<unsigned>(high * 16 + low)) return NmeaScan::bad;
    // What follows the last comma is a field too, even when empty. The count is stored only on
    // success, so after a failed scan `out` may hold new views under its old count.
    out.field[count++] = std::string_view(body.data() + start, body.size() - start);
    out.count = static_cast<std::uint8_t>(count);
    return NmeaScan::ok;
}

NmeaScan scan_sentence(std::string_view line, NmeaFields& out) {
    if (scan_fields(line, out) != NmeaScan::ok ||
        scan_address(line, out.talker, out.type) != NmeaScan::ok) {
        return NmeaScan::bad;
    }
    return NmeaScan::ok;
}

namespace detail {

bool read_long_decimal(std::string_view text, double& value) {
    // from_chars accepts a leading minus but no plus. read_decimal calls this only with more than
    // 15 digits, so there is a first character.
    if (text[0] == '+') text.remove_prefix(1);
    double result = 0;
    const auto [stop, error] =
        std::from_chars(text.data(), text.data() + text.size(), result, std::chars_format::fixed);
    // A number too large for a double comes back as an error and is refused, not turned into
    // infinity.
    if (error != std::errc{} || stop != text.data() + text.size()) return false;
    value = result;
    return true;
}

}  // namespace detail

bool read_time(std::string_view text, NmeaTime& time) {
    if (text.size() < 6 || !all_digits(text.substr(0, 6))) return false;
    if (text.size() > 6 && text[6] != '.') return false;
    if (text.size() > 7 && !all_digits(text.substr(7))) return false;
    const int hour = two_digits(text, 0), minute = two_digits(text, 2);
    const int whole_second = two_digits(text, 4);
    if (hour > 23 || minute > 59 || whole_second > 60) return false;
    int fraction_ms = 0;
    // Digits past the third are cut off, not rounded, so .9999 gives 999 ms and cannot spill into
    // the next second.
    for (std::size_t k = 7, scale = 100; k < text.size() && scale > 0; ++k, scale /= 10) {
        fraction_ms += (text[k] - '0') * static_cast<int>(scale);
    }
    double second = whole_second;
    // `second` keeps the full fraction that the milliseconds drop. A bare trailing point, as in
    // "160012.", passes and leaves the whole second.
    if (text.size() > 7) read_decimal(text.substr(4), second);
    // "160012.71" gives 57612 s and 710 ms, so 57612710. The leap second "235960" gives 86400000,
    // a full day, so the value is not always below one.
    time.ms_of_day = ((hour * 60 + minute) * 60 + whole_second) * 1000 + fraction_ms;
    time.hour = static_cast<std::int8_t>(hour);
    time.minute = static_cast<std::int8_t>(minute);
    time.second = second;
    return true;
}

bool is_valid_date(const NmeaDate& date) {
    return calendar::valid_date(date.year, date.month, date.day);
}

bool read_short_date(std::string_view text, NmeaDate& date) {
    if (text.size() != 6 || !all_digits(text)) return false;
    const int year = two_digits(text, 4);
    NmeaDate result;
    result.day = static_cast<std::int8_t>(two_digits(text, 0));
    result.month = static_cast<std::int8_t>(two_digits(text, 2));
    result.year = static_cast<std::int16_t>(year >= 80 ? 1900 + year : 2000 + year);
    // Day and month are any two digits up to here; the calendar check refuses such as month 13.
    // "100117" passes as 10 January 2017.
    if (!is_valid_date(result)) return false;
    date = result;
    return true;
}

bool read_latitude(std::string_view number, std::string_view hemisphere, bool& present,
                   double& degrees) {
    return read_coordinate(number, hemisphere, 90.0, 'N', 'S', present, degrees);
}

bool read_longitude(std::string_view number, std::string_view hemisphere, bool& present,
                    double& degrees) {
    return read_coordinate(number, hemisphere, 180.0, 'E', 'W', present, degrees);
}

}  // namespace orbiline
