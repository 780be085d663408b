#include "recording/log_files.h"

#include <cstdio>
#include <filesystem>

#include "base/numbers.h"
#include "control/program.h"
#include "control/recovery.h"
#include "control/sentence.h"
#include "control/views.h"
#include "recording/gpx_recording.h"

namespace orbiline {

namespace {

constexpr int kLogChannel = 2;
constexpr int kCommentChannel = 3;

void show_log_state(Program& p, std::string_view text) {
    p.screen.set_cursor(2, 62);
    p.screen.print_line(text);
}

// The date as mm-dd-yyyy.
std::string date_text(const ClockReading& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", c.month % 100, c.day % 100, c.year % 10000);
    return text;
}

// The three characters after the point of the name. The clock text ends in its last three
// characters; when it has only one or two digits after its point (hundredths of 25, 50, 75),
// those digits are padded with zeros so that the name keeps eight characters, a point and
// three digits.
std::string extension_of(const std::string& t) {
    const size_t point = t.find('.');
    if (point != std::string::npos && t.size() - point - 1 < 3) {
        std::string digits = t.substr(point + 1);
        digits.resize(3, '0');
        return digits;
    }
    return t.substr(t.size() - 3);
}

// Seconds since t0 by the clock, also across midnight.
float elapsed_since(Program& p, float t0) {
    const float t1 = seconds_since_midnight(p);
    float d = t1 - t0;
    if (t1 < t0) d += 86400;
    return d;
}

void finish_prompt_timing(Program& p, float t0) {
    const float d = elapsed_since(p, t0);
    if (d > 60) {
        p.keyboard.beep();
        p.keyboard.beep();
    }
    p.panel.catch_up_count = d;
}

void write_comment_line(Program& p, std::string_view text) {
    // One write for the text and its line end, so that a kill never leaves half a line.
    with_recovery(p, ErrorSite::Comment, [&] { p.channel.write_line(kCommentChannel, text); });
}

// name with its last three characters replaced by the three digits of n.
std::string numbered(const std::string& name, int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", n % 1000);
    return name.substr(0, name.size() - 3) + digits;
}

// Offers take the name and then the names after it, the last three characters counted up (999
// followed by 000), until take accepts one, which becomes the name. Every name of the form
// refused: error 58, the name unchanged.
template <class Take>
void first_free_name(std::string& name, Take take) {
    const int first =
        static_cast<int>(numeric_value(std::string_view(name).substr(name.size() - 3)));
    for (int i = 0; i < 1000; ++i) {
        const std::string candidate = numbered(name, first + i);
        if (take(candidate)) {
            name = candidate;
            return;
        }
    }
    throw ChannelError(58, "every name " + name.substr(0, name.size() - 3) + "000 to " +
                               name.substr(0, name.size() - 3) + "999 is taken");
}

bool name_taken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string comment_name_for(const std::string& log_name) {
    return "C" + log_name.substr(1);
}

// Creates the file of channel under prefix + name, or under the first free name after it.
void create_file(Program& p, int channel, const std::string& prefix, std::string& name) {
    first_free_name(name, [&](const std::string& candidate) {
        try {
            p.channel.create_output(channel, prefix + candidate);
            return true;
        } catch (const ChannelError& e) {
            if (e.number() != 58) throw;
            return false;
        }
    });
}

void discard_waiting_keys(Program& p) {
    while (!p.keyboard.poll_key().empty()) {
    }
}

}  // namespace

float seconds_since_midnight(Program& p) {
    const ClockReading c = p.host.clock();
    const long hundredths = ((c.hour * 60L + c.minute) * 60L + c.second) * 100L + c.hundredths;
    return static_cast<float>(hundredths / 100.0);
}

void make_log_file_name(Program& p) {
    const std::string d = date_text(p.host.clock());
    const std::string t =
        plain_number_text(static_cast<double>(seconds_since_midnight(p)) + 100000.0);
    p.config.log_file_name =
        d.substr(8, 2) + d.substr(0, 2) + d.substr(3, 2) + t.substr(2, 2) + "." + extension_of(t);
}

void choose_log_file_name(Program& p) {
    first_free_name(p.config.log_file_name, [&](const std::string& candidate) {
        return !name_taken(p.config.directory_prefix + candidate) &&
               !name_taken(comment_name_for(candidate));
    });
}

void open_log_file(Program& p) {
    const std::string chosen = p.config.log_file_name;
    with_recovery(p, ErrorSite::OpenChannels, [&] {
        create_file(p, kLogChannel, p.config.directory_prefix, p.config.log_file_name);
    });
    if (p.config.log_file_name == chosen) return;
    p.screen.set_cursor(1, 55);  // a name taken since it was chosen
    p.screen.print_line("O_FILE=" + p.config.log_file_name);
}

void show_log_waiting(Program& p) {
    p.screen.set_cursor(2, 62);
    p.screen.print("[Waiting]");
}

void toggle_log_writing(Program& p) {
    if (!p.config.live()) return;
    if (p.recording.log_paused != 0) {
        show_log_state(p, "[Writing]");
        p.recording.log_paused = 0;
    } else {
        show_log_state(p, "[FREEZE ]");
        p.recording.log_paused = 1;
    }
}

namespace {

bool log_written(const Program& p) {
    return p.recording.log_paused == 0 && p.config.live();
}

void write_log_line(Program& p, std::string_view line) {
    with_recovery(p, ErrorSite::Log, [&] { p.channel.write_line(kLogChannel, line); });
}

void hold_line(Program& p) {
    RecordingState& r = p.recording;
    if (r.held_count == r.held_lines.size()) r.held_lines.emplace_back();
    r.held_lines[r.held_count++].assign(received_line(p));
}

// gpsd's SKY lines kept from before the first fix go ahead of its TPV, once.
void log_first_skies(Program& p) {
    ReceptionState& r = p.reception;
    if (r.first_sky.empty()) return;
    write_log_line(p, r.first_sky);
    if (!r.later_sky.empty()) write_log_line(p, r.later_sky);
    r.first_sky.clear();
    r.later_sky.clear();
}

}  // namespace

void log_received_line(Program& p) {
    if (!log_written(p) || p.plot.waiting_for_first_fix != 0) return;
    log_first_skies(p);
    write_log_line(p, received_line(p));
}

void log_gathered_line(Program& p) {
    if (p.config.live() && p.plot.waiting_for_first_fix != 0) {
        hold_line(p);
        return;
    }
    log_received_line(p);
}

void log_fix_lines(Program& p) {
    RecordingState& r = p.recording;
    ReceptionState& reception = p.reception;
    if (p.plot.waiting_for_first_fix != 0) {
        // No fix yet: the cycle kept had none; the line goes with the next when it began it.
        r.held_count = 0;
        const bool opened = !reception.line_logged && reception.fix_from_report &&
                            reception.nmea.line_opened_epoch();
        if (opened && p.config.live()) hold_line(p);
        reception.line_logged = true;
        return;
    }
    if (log_written(p)) {
        for (std::size_t k = 0; k < r.held_count; ++k) write_log_line(p, r.held_lines[k]);
    }
    r.held_count = 0;
    if (reception.line_logged) return;
    log_received_line(p);
    reception.line_logged = true;
}

void write_comment(Program& p) {
    p.key_events.disarm(2);
    discard_waiting_keys(p);
    if (p.plot.waiting_for_first_fix == 0) {
        const int row = p.screen.cursor_row(), col = p.screen.cursor_col();
        const float t0 = seconds_since_midnight(p);
        if (p.recording.comment_file_open == 0) open_comment_file(p);
        p.screen.clear_rect(0, 23, 463, 8);
        write_comment_line(p, p.current_line);
        p.screen.set_cursor(2, 1);
        p.recording.comment_text = p.keyboard.prompt_line("Comment=", kPromptStripLastCol);
        write_comment_line(p, p.recording.comment_text);  // before a key pressed meanwhile runs
        note_gpx_comment(p, p.recording.comment_text);
        p.key_events.check();
        p.screen.set_cursor(row, col);
        if (!view_shown(p)) p.screen.draw_circle(p.plot.track_x, p.plot.track_y, 3, 15);
        finish_prompt_timing(p, t0);
    }
    p.key_events.arm(2);
}

void open_comment_file(Program& p) {
    p.recording.comment_file_open = 1;
    if (!p.config.live()) make_log_file_name(p);
    p.recording.comment_file_name = comment_name_for(p.config.log_file_name);
    with_recovery(p, ErrorSite::Comment,
                  [&] { create_file(p, kCommentChannel, "", p.recording.comment_file_name); });
}

}  // namespace orbiline
