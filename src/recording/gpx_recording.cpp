#include "recording/gpx_recording.h"

#include <iostream>

#include "base/errors.h"
#include "recording/gpx_text.h"

namespace orbiline {

namespace {

void start_track_if_needed(GpxRecording& g, std::string_view track_name, std::string_view note) {
    if (g.track_started && note == g.track_note) return;
    g.track_note.assign(note);
    g.writer.begin_track(track_name, note);
    g.track_started = true;
}

// Runs a write of the track. A full disk is left to the caller (the program ends); any other
// failure ends the track: nothing more is written to the file, and the run goes on.
template <class Op>
bool write_track(GpxRecording& g, Op op) {
    try {
        op();
        return true;
    } catch (const ChannelError& e) {
        if (e.number() == 61) throw;
        g.writer.abandon();
        g.failed = true;
        std::cerr << "orbiline: --gpx: cannot write " << g.path << " any more (" << e.detail()
                  << "); the track ends here\n";
        return false;
    }
}

void add_point(GpxRecording& g, const FixReport& fix, const GpxLine& line,
               std::string_view datum_note) {
    start_track_if_needed(g, line.track_name, datum_note);
    if (!write_track(g, [&] { g.writer.add_point(fix, g.pending_desc); })) return;
    g.pending_desc.clear();
    g.last_point_line.assign(line.text);
}

// The open epoch's point that a pipe could not take back: written now that the epoch is over.
void write_held_point(GpxRecording& g, const GpxLine& line) {
    if (!g.holding) return;
    g.holding = false;
    if (g.writer.is_open()) add_point(g, g.held, line, {});
}

// A later word on the open epoch: true when it is taken (its point written again or held, or
// left as it was for a word without a position); false when the epoch has no point yet.
bool refine_epoch_point(GpxRecording& g, const FixReport& fix, std::string_view line) {
    if (!g.epoch_point) return false;
    if (!gpx_position_ok(fix)) return true;
    if (g.holding) {
        g.held = fix;
        return true;
    }
    if (write_track(g, [&] { g.writer.replace_last_point(fix); })) g.last_point_line.assign(line);
    return true;
}

}  // namespace

std::string unconverted_datum_note(char letter) {
    return std::string("Positions in the receiver's datum \"") + letter +
           "\", written as received: not WGS-84.";
}

void open_gpx_track(GpxRecording& g, std::unique_ptr<DatumService>& datum,
                    const std::string& path) {
    try {
        datum_service(datum);
        g.writer.open(path, GpxTrackWriter::Flush::every_point,
                      std::string("orbiline ") + ORBILINE_VERSION);
        g.path = path;
    } catch (const ChannelError& e) {
        throw ProgramEnd{2, "orbiline: --gpx: cannot write " + path + " (" + e.detail() + ")"};
    } catch (const std::runtime_error& e) {
        throw ProgramEnd{2, std::string("orbiline: --gpx: ") + e.what()};
    }
}

void finish_gpx_track(GpxRecording& g, const GpxLine& line) {
    try {
        write_held_point(g, line);
        g.writer.finish();
    } catch (const ChannelError& e) {
        std::cerr << "orbiline: --gpx: " << e.detail() << "\n";
        g.failed = true;
    }
}

void record_gpx_fix(GpxRecording& g, const SentenceFields& fields, const DatumService& datum,
                    const GpxLine& line) {
    if (!g.writer.is_open()) return;
    receiver_report(fields, datum, g.report);
    if (g.report.datum != ReportDatum::unknown) {
        record_fix_report(g, g.report.fix, line);
        return;
    }
    if (g.note_letter != g.report.datum_letter) {
        g.note_letter = g.report.datum_letter;
        g.unconverted_note = unconverted_datum_note(g.note_letter);
    }
    record_fix_report(g, g.report.fix, line, g.unconverted_note);
}

void record_fix_report(GpxRecording& g, const FixReport& fix, const GpxLine& line,
                       std::string_view datum_note, EpochStep step) {
    if (!g.writer.is_open()) return;
    if (step == EpochStep::refines && refine_epoch_point(g, fix, line.text)) return;
    write_held_point(g, line);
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
    add_point(g, fix, line, datum_note);
}

void note_gpx_comment(GpxRecording& g, std::string_view comment, std::string_view current_line) {
    if (!g.writer.is_open() || comment.empty()) return;
    if (g.writer.points() > 0 && current_line == g.last_point_line) {
        std::string desc(g.writer.last_point_desc());
        if (!desc.empty()) desc += '\n';
        desc += comment;
        bool rewritten = false;
        if (!write_track(g, [&] { rewritten = g.writer.rewrite_last_point_desc(desc); }) ||
            rewritten)
            return;
    }
    if (!g.pending_desc.empty()) g.pending_desc += '\n';
    g.pending_desc += comment;
}

}  // namespace orbiline
