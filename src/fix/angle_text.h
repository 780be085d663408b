// The position text of the receiver sentence (fields 2 and 3) and of WAYPOI.DAT, read once for
// every use: the hemisphere letter, degree_digits of degrees, two of minutes and three of tenths
// of a second ("N3541234", "E13945123"). read_angle_text checks nothing: each piece is read as
// the receiver prints it (a missing piece is 0), so the display can show any text as it came.
// The users ask what they need of the pieces: the report signed degrees of a valid angle, the
// plot and the waypoint page seconds of arc as 32-bit reals. arc_tenths goes the other way: the
// pieces an angle in degrees is written with (the display's position, the simulator's texts).
// Nothing is allocated.
#pragma once
#include <cmath>
#include <cstddef>
#include <string_view>

#include "fix/field_text.h"

namespace orbiline {

struct AngleText {
    std::string_view letter;  // the first character; empty for an empty text
    double degrees = 0, minutes = 0, tenths = 0;

    bool letter_is(char c) const { return !letter.empty() && letter[0] == c; }
    // Minutes and tenths of a second within a degree and a minute, no piece negative.
    bool in_range() const {
        return minutes < 60 && tenths < 600 && degrees >= 0 && minutes >= 0 && tenths >= 0;
    }
    // The magnitude in degrees, sign apart.
    double magnitude() const { return degrees + minutes / 60 + tenths / 36000; }
    // The magnitude in seconds of arc, each term a 32-bit real before they are added.
    float seconds_of_arc() const {
        return 3600 * static_cast<float>(degrees) + 60 * static_cast<float>(minutes) +
               static_cast<float>(tenths) / 10;
    }
};

inline AngleText read_angle_text(std::string_view text, std::size_t degree_digits) {
    AngleText a;
    a.letter = field_piece(text, 1, 1);
    a.degrees = numeric_value(field_piece(text, 2, degree_digits));
    a.minutes = numeric_value(field_piece(text, 2 + degree_digits, 2));
    a.tenths = numeric_value(field_piece(text, 4 + degree_digits, 3));
    return a;
}

// Signed degrees of a valid angle whose letter is `positive` or `negative`; false otherwise.
inline bool signed_degrees(const AngleText& a, char positive, char negative, double& degrees) {
    if (!(a.letter_is(positive) || a.letter_is(negative)) || !a.in_range()) return false;
    degrees = a.letter_is(negative) ? -a.magnitude() : a.magnitude();
    return true;
}

// An angle's magnitude to the nearest tenth of a second of arc, and its pieces.
struct ArcTenths {
    long long tenths = 0;
    long long degrees() const { return tenths / 36000; }
    long long minutes() const { return tenths / 600 % 60; }
    long long seconds_tenths() const { return tenths % 600; }
};

inline ArcTenths arc_tenths(double degrees) {
    return {std::llround(std::abs(degrees) * 36000)};
}

}  // namespace orbiline
