// The display record, made here for every source. From a receiver of today (NMEA, gpsd): one
// epoch's FixReport turned into the DisplayFix the display reads, with the texts printed the way
// the display prints them.
// - Position: signed, to degrees, minutes and tenths of seconds (rounded to the nearest tenth),
//   with the hemisphere letters; the track may start at any valid position. An epoch without a
//   valid position keeps the last one in the record and plots nothing.
// - Time and date: UTC; the weekday comes from the date. Without a date the last one stays.
// - Height (above mean sea level) and speed (km/h) as given; missing values keep the last ones.
// - Heading: the true course; an empty course, or one at a speed below 2 km/h, keeps the last.
//   Until a course is shown the compass has no needle (has_course false).
// - Fix kind "3" (2D) or "4" (3D); WGS-84. The precision class has one basis: the PDOP while
//   the receiver sends it (in one of the last five epochs, the last one sent), the HDOP only for
//   a receiver that never has; none for one that stopped sending it.
// - The eight channels: the used satellites, strongest signal first, then the strongest others
//   in view; " SCAN " in view without a signal, " LOCK " with one, "in USE" used. A channel with
//   no satellite shows number 0, no signal. An epoch without satellites leaves the table as it is.
// From the receiver sentence: its printed fields (its side record) with every rule of this
// receiver: unsigned positions with their letters apart (the track starts at the first latitude
// beginning "N"), the printed texts as they come (quirks and all: minutes of 60, any letter),
// and an empty channel field 11 leaving the table as it is.
// The record is rewritten in place; nothing is allocated.
#pragma once
#include <string_view>

#include "fix/display_fix.h"
#include "fix/fix_report.h"
#include "fix/sentence_fields.h"

namespace orbiline {

void fill_display_fix(const FixReport& report, DisplayFix& fix);

// Fills the record from the receiver sentence's fields. An empty channel field (when field 11 has
// data) becomes "AAAAA" in the fields; a character missing from a short channel field counts as
// "A".
void decode_receiver_sentence(SentenceFields& fields, DisplayFix& fix);

// One channel field (a missing character counts as "A"), as the table and the sky plot read it.
void decode_channel_field(std::string_view field, DisplayChannel& channel);

// The precision class (1 to 17) of a dilution of precision, by the sky plot's class ranges of
// the DOP rounded to the nearest whole number (1.05 is class 1, "1").
std::int16_t precision_class_of(double dop);

// A DOP standing for a precision class: the upper end of the class's range (class 3 gives 3,
// class 12 "13 - 15" gives 15, class 17 "Over 100" gives 99.99), so that precision_class_of
// gives the class back. Approximate: the class says no more than its range. 0 for a number
// outside 1 to 17.
double dop_of_precision_class(int precision_class);

// The signal bar level (1 to 26) of a signal in dB-Hz above 0: one step per 2 dB-Hz.
std::int16_t signal_level_of(double snr_dbhz);

}  // namespace orbiline
