/*
 * Connects the main cycle to the recorders by gathering the parts of the program each one needs.
 * Log, comment and track writes run under the recovery of their own site, so a retried step calls
 * its recorder again, while the NMEA output and the host's fix are handed over directly. Where a
 * fix is recorded or shown, fix_from_report chooses between the gpsd epoch and the NMEA fields, so
 * the reception step must have set it first.
 */
#include "control/recorders.h"

#include "control/program.h"
#include "control/recovery.h"
#include "recording/host_fix.h"
#include "recording/log_files.h"

namespace orbiline {

namespace {

void show_log_state(Program& p, std::string_view text) {
    p.screen.set_cursor(2, 62);
    p.screen.print_line(text);
}

// The third value turns true once the first fix has been seen. The last needs both a fix taken
// from a report and an NMEA line that opened its epoch.
LogLine log_line(const Program& p) {
    const ReceptionState& r = p.reception;
    return {received_line(p), p.config.live(), p.plot.waiting_for_first_fix == 0,
            r.fix_from_report && r.nmea.line_opened_epoch()};
}

// A log step under the log's recovery; a step run again goes on from the line that failed. A
// replay writes no log: there is nothing to hand on.
template <class Step>
void log_step(Program& p, Step step) {
    if (!p.config.live()) return;
    // log_line is called inside the retried operation, so every attempt describes the program as
    // it is then, not as it was before the error.
    with_recovery(p, ErrorSite::Log, [&] { step(p.recording, p.channel, log_line(p)); });
}

// Names the source of the line: the log being written in live mode, the file being read in a
// replay.
GpxLine gpx_line(const Program& p) {
    return {p.current_line, p.config.live() ? p.config.log_file_name : p.config.input_file_name};
}

// A track step: a full disk ends the program through the recovery (status 3).
template <class Step>
void track_step(Program& p, Step step) {
    with_recovery(p, ErrorSite::Track, [&] { step(p.gpx, gpx_line(p)); });
}

}  // namespace

void open_log_file(Program& p) {
    // A copy is kept because the open below can settle on another name. Comparing the two
    // afterwards leaves the row alone when the chosen name was used.
    const std::string chosen = p.config.log_file_name;
    with_recovery(p, ErrorSite::OpenChannels, [&] {
        open_log_file(p.channel, p.config.directory_prefix, p.config.log_file_name);
    });
    if (p.config.log_file_name == chosen) return;
    p.screen.set_cursor(1, 55);  // a name taken since it was chosen
    p.screen.print_line("O_FILE=" + p.config.log_file_name);
}

void show_log_waiting(Program& p) {
    p.screen.set_cursor(2, 62);
    p.screen.print(kLogWaiting);
}

void toggle_log_writing(Program& p) {
    const std::string_view state = toggle_log_writing(p.recording, p.config.live());
    // An empty text means there is no new state to show, and the row keeps what it has.
    if (!state.empty()) show_log_state(p, state);
}

void log_received_line(Program& p) {
    log_step(p,
             [](RecordingState& r, Channel& c, const LogLine& l) { log_received_line(r, c, l); });
}

void log_gathered_line(Program& p) {
    log_step(p,
             [](RecordingState& r, Channel& c, const LogLine& l) { log_gathered_line(r, c, l); });
}

void log_sky_line(Program& p) {
    const bool lists = p.reception.gpsd.sky_listed_satellites();
    log_step(
        p, [&](RecordingState& r, Channel& c, const LogLine& l) { log_sky_line(r, c, l, lists); });
}

void log_fix_lines(Program& p) {
    // A reference to the program's own flag, so a repeated attempt sees its current value.
    // take_gpsd_line clears it for each new line.
    bool& logged = p.reception.line_logged;
    log_step(p, [&](RecordingState& r, Channel& c, const LogLine& l) {
        log_fix_lines(r, c, l, logged);
    });
}

void record_track_point(Program& p) {
    // Tested before the track step, so a run without a track never enters its recovery. With a
    // track open, a fix from NMEA fields also needs the datum service, which is dereferenced
    // below.
    if (!p.gpx.writer.is_open()) return;
    const ReceptionState& r = p.reception;
    track_step(p, [&](GpxRecording& g, const GpxLine& line) {
        if (r.fix_from_report)
            record_fix_report(g, r.epoch, line, {}, r.epoch_step);
        else
            record_gpx_fix(g, p.fields, *p.datum, line);
    });
}

void open_comment_file(Program& p) {
    // A replay has no log whose name could be shared, so a name is made from the host's clock. In
    // live mode the comment file is opened from the log's own name.
    if (!p.config.live()) p.config.log_file_name = make_log_file_name(p.host.clock());
    with_recovery(p, ErrorSite::Comment,
                  [&] { open_comment_file(p.recording, p.channel, p.config.log_file_name); });
}

void write_comment_line(Program& p, std::string_view text) {
    with_recovery(p, ErrorSite::Comment, [&] { write_comment_line(p.channel, text); });
}

void note_gpx_comment(Program& p, std::string_view comment) {
    track_step(
        p, [&](GpxRecording& g, const GpxLine& line) { note_gpx_comment(g, comment, line.text); });
}

void show_fix_on_host(Program& p) {
    if (p.reception.fix_from_report)
        show_fix_on_host(p.host, p.reception.epoch);
    else
        show_fix_on_host(p.host, p.fields, p.gpx, p.datum);
}

void record_nmea_fix(Program& p) {
    if (!p.nmea_out.output.is_open()) return;
    if (p.reception.fix_from_report)
        record_nmea_fix(p.nmea_out, p.reception.epoch);
    else
        record_nmea_fix(p.nmea_out, p.current_line, *p.datum);
}

void open_gpx_track(Program& p, const std::string& path) {
    open_gpx_track(p.gpx, p.datum, path);
}

void open_nmea_out(Program& p, const NmeaTarget& target) {
    open_nmea_out(p.nmea_out, p.datum, target);
}

void finish_gpx_track(Program& p) {
    finish_gpx_track(p.gpx, gpx_line(p));
}

// The result has to be looked at by the caller: it is how a failed write of this output is told,
// since record_nmea_fix runs outside the recovery.
bool finish_nmea_out(Program& p) {
    return finish_nmea_out(p.nmea_out);
}

}  // namespace orbiline
