// Number helpers shared by every subsystem.
// numeric_value reads the number a text spells (never fails: garbage gives 0); the conversions
// take the nearest integer with halves to even, and the text forms are the program's plain
// number texts. None of them allocates except the functions returning std::string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbiline {

// The number a text spells: blanks, tabs and line feeds anywhere are ignored; optional sign,
// digits with an optional point, optional exponent (E or D); "&H" hex and "&O" (or "&") octal;
// reading stops at the first character that cannot continue the number; 0 when none.
// "&H"/"&O" stand at the start (no sign before them) and read an unsigned value. A value beyond
// the range of a double gives the largest finite double with its sign; never throws.
// (Inline: receiver fields are read by the dozen for every sentence, and nearly all of them are
// a few plain digits, perhaps after blanks, which are read here at once.)
double numeric_value_in_full(std::string_view text);
inline double numeric_value(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (text.size() - at <= 15) {
        std::uint64_t whole = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            whole = whole * 10 + static_cast<unsigned>(text[at] - '0');
        if (at == text.size()) return static_cast<double>(whole);
    }
    return numeric_value_in_full(text);
}

// Nearest integer, halves to the even neighbour. Throws ChannelError(6) ("Overflow") when the
// result does not fit 16 bits.
std::int16_t to_int16(double value);
// Nearest integer, halves to even, as a double (no range limit). Below 2^52 in magnitude, adding
// 2^52 leaves no bits below the units, so the addition itself rounds to the nearest integer,
// halves to even; from 2^52 on every double is whole already. A result of 0 from a value below
// 0 is +0, as the whole part of -0.3 plus one is.
inline double round_half_even(double value) {
    constexpr double kTwo52 = 4503599627370496.0;
    const double magnitude = value < 0 ? -value : value;
    if (!(magnitude < kTwo52)) return value;
    const double rounded = (magnitude + kTwo52) - kTwo52;
    if (rounded == 0) return value == 0 ? value : 0.0;
    return value < 0 ? -rounded : rounded;
}
// The same as to_int16, but a value outside the 16-bit range is held at its nearest limit
// (never throws). Used where outside input (receiver fields) must not end the program.
inline std::int16_t to_int16_saturated(double value) {
    if (value != value) return 0;  // NaN
    const double r = round_half_even(value);
    return static_cast<std::int16_t>(r < -32768.0 ? -32768.0 : r > 32767.0 ? 32767.0 : r);
}
// The whole-number part: the largest integer not above value.
double whole_part(double value);

// The program's plain text of a 32-bit real: a leading blank for values >= 0 (a minus sign
// otherwise), at most seven significant digits, no trailing zeros, no exponent for the values
// the program uses. 100 gives " 100", 1075 gives " 1075", 1127.5 gives " 1127.5". A value
// below 1 has no 0 before its point (" .5"); one that needs more than seven digits takes an
// exponent (" 1.234568E+07", " 1.5E-08"). Infinities and NaN give " Inf", "-Inf", " NaN".
std::string plain_number_text(float value);
// The same for a 64-bit real with at most 16 significant digits (the 16th rounded half up from
// the exact decimal expansion); beyond sixteen digits the exponent letter is D (" 1D+16").
std::string plain_number_text(double value);

}  // namespace orbiline
