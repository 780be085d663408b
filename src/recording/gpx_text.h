// GPX 1.1 text: the document's opening and closing, points (trkpt, wpt) from a FixReport with
// the schema's element order, and escaped text. Every function appends to a string that keeps
// its storage, so a point formatted again and again allocates nothing once the string is grown.
// Texts are made valid XML in well-formed UTF-8: markup characters become entities, control
// characters XML forbids are left out, U+FFFE and U+FFFF become U+FFFD, and bytes that are not
// well-formed UTF-8 (overlong forms, surrogates, code points above U+10FFFF, bytes F5 to FF) are
// read as Latin-1. Longitudes come out in [-180, 180).
#pragma once
#include <string>
#include <string_view>

#include "fix/fix_report.h"

namespace orbiline {

// The namespace of the program's own elements (speed in m/s, course in degrees).
inline constexpr std::string_view kGpxExtensionNamespace = "urn:orbiline:gpx:motion:1";

void append_gpx_header(std::string& out, std::string_view creator);
inline constexpr std::string_view kGpxEnd = "</gpx>\n";

// value with the given decimals (at most 9), rounded to the nearest; a whole number with at
// least min_digits digits (leading zeros). Shared with the NMEA writer.
void append_fixed(std::string& out, double value, int decimals);
void append_int(std::string& out, long value, int min_digits = 1);

void append_escaped(std::string& out, std::string_view text);
// <tag>text</tag>, escaped; nothing for an empty text.
void append_text_element(std::string& out, std::string_view tag, std::string_view text);

// The point's opening tag with lat and lon, then ele and time where the fix has them.
void append_point_head(std::string& out, std::string_view tag, const FixReport& fix);
// fix, sat, hdop, pdop, the speed and course extension, and the closing tag.
void append_point_rest(std::string& out, std::string_view tag, const FixReport& fix);

// True when the fix has a position a GPX point can hold (latitude within [-90, 90]).
bool gpx_position_ok(const FixReport& fix);

}  // namespace orbiline
