// The log file (live: every line as received from the first fix's cycle on; F5 pauses it) and
// the comment file (F2). Files are created new, never emptied or followed through a link: a name
// that is taken gives way to the next free one of its form (the last three characters counted
// up). Every line reaches the operating system as it is written, CR LF at its end.
// A write that fails throws the channel's ChannelError; the caller's recovery may call the same
// step again, which goes on from the line that failed (no line is written twice).
#pragma once
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "platform/host.h"
#include "recording/recording_state.h"

namespace orbiline {

// The log's text at row 2, column 62 until the first fix.
inline constexpr std::string_view kLogWaiting = "[Waiting]";

// What a log step reads of the run besides the line: whether it is live (a replay writes no
// log) and whether a fix has started the track yet (the log begins with the first fix's cycle).
struct LogLine {
    std::string_view text;  // the line as received, NULs and all
    bool live = false;
    bool first_fix_seen = false;
    // The line that completed the fix also began the next epoch (an NMEA cycle's first line).
    bool opens_next_epoch = false;
};

// yymmddss.fff of the date and clock: the seconds since midnight plus 100000 as a number text.
std::string make_log_file_name(const ClockReading& clock);
// Counts name up to the first name free for the log (under directory_prefix) and its comment
// file; ChannelError 58 when none is.
void choose_log_file_name(std::string& name, const std::string& directory_prefix);
// Creates the log file (channel 2), counting name on when it was taken since it was chosen.
void open_log_file(Channel& channel, const std::string& directory_prefix, std::string& name);
// F5 and the first fix: writing stops or goes on. Returns the log's text for row 2, column 62;
// nothing in a replay, which has no log.
std::string_view toggle_log_writing(RecordingState& r, bool live);
void log_received_line(RecordingState& r, Channel& channel, const LogLine& line);
// A line of an epoch still gathering: logged, or, live until the first fix, kept with its cycle.
void log_gathered_line(RecordingState& r, Channel& channel, const LogLine& line);
// A gpsd SKY line: logged; before the first fix, kept instead so that the log begins with the
// last SKY that listed satellites and the one after it (what the first fix shows).
void log_sky_line(RecordingState& r, Channel& channel, const LogLine& line, bool lists_satellites);
// The fix update's log step: once (line_logged), the line that completed the fix; before it, at
// the first fix, the lines of its cycle kept so far.
void log_fix_lines(RecordingState& r, Channel& channel, const LogLine& line, bool& line_logged);
// Names the comment file after the log (C and the log's name from its second character) and
// creates it on channel 3 under the first free name of that form.
void open_comment_file(RecordingState& r, Channel& channel, std::string_view log_file_name);
// One line of the comment file, written with its line end in one write.
void write_comment_line(Channel& channel, std::string_view text);

}  // namespace orbiline
