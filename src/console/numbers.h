// Number helpers shared by every subsystem.
// numeric_value reads the number a text spells (never fails: garbage gives 0); the conversions
// take the nearest integer with halves to even, and the text forms are the program's plain
// number texts. None of them allocates except the functions returning std::string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orbiline {

// The number a text spells: blanks, tabs and line feeds anywhere are ignored; optional sign,
// digits with an optional point, optional exponent (E or D); "&H" hex and "&O" (or "&") octal;
// reading stops at the first character that cannot continue the number; 0 when none.
// "&H"/"&O" stand at the start (no sign before them) and read an unsigned value. A value beyond
// the range of a double gives the largest finite double with its sign; never throws.
double numeric_value(std::string_view text);

// Nearest integer, halves to the even neighbour. Throws ChannelError(6) ("Overflow") when the
// result does not fit 16 bits.
std::int16_t to_int16(double value);
// The same, but a value outside the 16-bit range is held at its nearest limit (never throws).
// Used where outside input (receiver fields) must not end the program.
std::int16_t to_int16_saturated(double value);
// Nearest integer, halves to even, as a double (no range limit).
double round_half_even(double value);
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
