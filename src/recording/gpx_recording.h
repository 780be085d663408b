// The --gpx track of a run: every fix with a valid position becomes a track point as soon as
// its fix update has shown it; a fix without one ends the segment. Receiver sentences come
// through record_gpx_fix; any other source hands its FixReport to record_fix_report. A comment
// typed with F2 goes into the desc of the point of the fix it was typed at: written over that
// point when it is in the file already, else given to the next point. A full disk throws
// ChannelError 61 for the caller's recovery, which ends the program as for the log's full disk,
// with the file valid up to its last point. Any other write that fails (a pipe whose reader has
// gone, a device error) ends the track at once with a message on standard error, the run going
// on; the run then ends with status 1 (failed).
// One epoch is one point: a later word on an epoch (gpsd's later TPVs of one time) writes that
// epoch's point again in place with the new values (one without a position leaves it); where
// the file cannot be written over (a pipe, a device) the epoch's point is held and written once
// the next epoch begins or the run ends.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "fix/datum.h"
#include "recording/gpx_track.h"
#include "sources/receiver_report.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

// What a GPX step reads besides the fix: the line the fix came from, by which a comment finds
// its point, and the track's name (the log's in a live run, else the file replayed).
struct GpxLine {
    std::string_view text;
    std::string_view track_name;
};

struct GpxRecording {
    GpxTrackWriter writer;
    ReceiverReport report;   // the latest receiver fix, filled again for every sentence
    std::string track_note;  // desc of the track being written
    char note_letter = 0;    // the datum letter unconverted_note is for
    std::string unconverted_note;
    bool track_started = false;
    std::string last_point_line;  // the line of the fix whose point was written last
    std::string pending_desc;     // comments for the next point
    std::string path;             // the file, for messages
    bool failed = false;          // the file could not be written to its end
    bool epoch_point = false;     // the last point is of the epoch still open
    bool holding = false;         // held is that point, not written yet
    FixReport held;
};

// Opens the track file and makes the datum service in its slot; ProgramEnd (status 2) with a
// clear message when either cannot be made.
void open_gpx_track(GpxRecording& g, std::unique_ptr<DatumService>& datum, const std::string& path);
// The fix update's GPX step for a receiver sentence, when a track file is open: its report, in
// WGS-84 where its datum allows (the service open_gpx_track made).
void record_gpx_fix(GpxRecording& g, const SentenceFields& fields, const DatumService& datum,
                    const GpxLine& line);
// A fix of any source. datum_note is empty for WGS-84 positions, else says how they are not.
// step says whether the fix is an epoch's whole report, the first word on one or a later word.
void record_fix_report(GpxRecording& g, const FixReport& fix, const GpxLine& line,
                       std::string_view datum_note = {}, EpochStep step = EpochStep::whole);
// F2: the comment typed while current_line was the line read last.
void note_gpx_comment(GpxRecording& g, std::string_view comment, std::string_view current_line);
// Closes the track file at the end of the run, line the line read last; a failure is told on
// standard error and marks the track failed.
void finish_gpx_track(GpxRecording& g, const GpxLine& line);
// The desc that says positions were written in the receiver's own datum letter.
std::string unconverted_datum_note(char letter);

}  // namespace orbiline
