#include "recording/gpx_recording.h"

#include <iostream>

#include "control/program.h"
#include "control/recovery.h"
#include "fix/datum.h"
#include "recording/gpx_text.h"

namespace orbiline {

namespace {

std::string track_name(const Program& p) {
    return p.config.live() ? p.config.log_file_name : p.config.input_file_name;
}

void start_track_if_needed(Program& p, std::string_view note) {
    GpxRecording& g = p.gpx;
    if (g.track_started && note == g.track_note) return;
    g.track_note.assign(note);
    g.writer.begin_track(track_name(p), note);
    g.track_started = true;
}

// Runs a write of the track. A full disk ends the program through the recovery (status 3); any
// other failure ends the track: nothing more is written to the file, and the run goes on.
template <class Op>
bool write_track(Program& p, Op op) {
    return with_recovery(p, ErrorSite::Track, [&] {
        try {
            op();
            return true;
        } catch (const ChannelError& e) {
            if (e.number() == 61) throw;
            p.gpx.writer.abandon();
            p.gpx.failed = true;
            std::cerr << "orbiline: --gpx: cannot write " << p.gpx.path << " any more ("
                      << e.detail() << "); the track ends here\n";
            return false;
        }
    });
}

void add_point(Program& p, const FixReport& fix, std::string_view datum_note) {
    GpxRecording& g = p.gpx;
    start_track_if_needed(p, datum_note);
    if (!write_track(p, [&] { g.writer.add_point(fix, g.pending_desc); })) return;
    g.pending_desc.clear();
    g.last_point_line.assign(p.current_line);
}

// The open epoch's point that a pipe could not take back: written now that the epoch is over.
void write_held_point(Program& p) {
    GpxRecording& g = p.gpx;
    if (!g.holding) return;
    g.holding = false;
    if (g.writer.is_open()) add_point(p, g.held, {});
}

// A later word on the open epoch: true when it is taken (its point written again or held, or
// left as it was for a word without a position); false when the epoch has no point yet.
bool refine_epoch_point(Program& p, const FixReport& fix) {
    GpxRecording& g = p.gpx;
    if (!g.epoch_point) return false;
    if (!gpx_position_ok(fix)) return true;
    if (g.holding) {
        g.held = fix;
        return true;
    }
    if (write_track(p, [&] { g.writer.replace_last_point(fix); }))
        g.last_point_line.assign(p.current_line);
    return true;
}

}  // namespace

std::string unconverted_datum_note(char letter) {
    return std::string("Positions in the receiver's datum \"") + letter +
           "\", written as received: not WGS-84.";
}

void open_gpx_track(Program& p, const std::string& path) {
    try {
        datum_service(p.datum);
        p.gpx.writer.open(path, GpxTrackWriter::Flush::every_point,
                          std::string("orbiline ") + ORBILINE_VERSION);
        p.gpx.path = path;
    } catch (const ChannelError& e) {
        throw ProgramEnd{2, "orbiline: --gpx: cannot write " + path + " (" + e.detail() + ")"};
    } catch (const std::runtime_error& e) {
        throw ProgramEnd{2, std::string("orbiline: --gpx: ") + e.what()};
    }
}

void finish_gpx_track(Program& p) {
    try {
        write_held_point(p);
        p.gpx.writer.finish();
    } catch (const ChannelError& e) {
        std::cerr << "orbiline: --gpx: " << e.detail() << "\n";
        p.gpx.failed = true;
    }
}

void record_gpx_fix(Program& p) {
    GpxRecording& g = p.gpx;
    if (!g.writer.is_open()) return;
    receiver_report(p.fields, *p.datum, g.report);
    if (g.report.datum != ReportDatum::unknown) {
        record_fix_report(p, g.report.fix);
        return;
    }
    if (g.note_letter != g.report.datum_letter) {
        g.note_letter = g.report.datum_letter;
        g.unconverted_note = unconverted_datum_note(g.note_letter);
    }
    record_fix_report(p, g.report.fix, g.unconverted_note);
}

void record_fix_report(Program& p, const FixReport& fix, std::string_view datum_note,
                       EpochStep step) {
    GpxRecording& g = p.gpx;
    if (!g.writer.is_open()) return;
    if (step == EpochStep::refines && refine_epoch_point(p, fix)) return;
    write_held_point(p);
    g.epoch_point = false;
    if (!g.writer.is_open()) return;
    if (!gpx_position_ok(fix)) {
        g.writer.end_segment();
        return;
    }
    g.epoch_point = step != EpochStep::whole;
    if (g.epoch_point && !g.writer.points_replaceable()) {
        g.held = fix;
        g.holding = true;
        return;
    }
    add_point(p, fix, datum_note);
}

void note_gpx_comment(Program& p, std::string_view comment) {
    GpxRecording& g = p.gpx;
    if (!g.writer.is_open() || comment.empty()) return;
    if (g.writer.points() > 0 && p.current_line == g.last_point_line) {
        std::string desc(g.writer.last_point_desc());
        if (!desc.empty()) desc += '\n';
        desc += comment;
        bool rewritten = false;
        if (!write_track(p, [&] { rewritten = g.writer.rewrite_last_point_desc(desc); }) ||
            rewritten)
            return;
    }
    if (!g.pending_desc.empty()) g.pending_desc += '\n';
    g.pending_desc += comment;
}

}  // namespace orbiline
