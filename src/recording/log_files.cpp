#include "recording/log_files.h"

#include <cstdio>
#include <filesystem>

#include "base/errors.h"
#include "base/numbers.h"

namespace orbiline {

namespace {

constexpr int kLogChannel = 2;
constexpr int kCommentChannel = 3;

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

std::string comment_name_for(std::string_view log_name) {
    return "C" + std::string(log_name.substr(1));
}

// Creates the file of channel under prefix + name, or under the first free name after it.
void create_file(Channel& ch, int channel, const std::string& prefix, std::string& name) {
    first_free_name(name, [&](const std::string& candidate) {
        try {
            ch.create_output(channel, prefix + candidate);
            return true;
        } catch (const ChannelError& e) {
            if (e.number() != 58) throw;
            return false;
        }
    });
}

bool log_written(const RecordingState& r, const LogLine& line) {
    return r.log_paused == 0 && line.live;
}

void hold_line(RecordingState& r, std::string_view line) {
    if (r.held_count == r.held_lines.size()) r.held_lines.emplace_back();
    r.held_lines[r.held_count++].assign(line);
}

// Writes text once and empties it, so that a step called again after a failed write goes on
// from there.
void write_once(Channel& channel, std::string& text) {
    channel.write_line(kLogChannel, text);
    text.clear();
}

// gpsd's SKY lines kept from before the first fix go ahead of its TPV, once.
void log_first_skies(RecordingState& r, Channel& channel) {
    if (!r.first_sky.empty()) write_once(channel, r.first_sky);
    if (!r.later_sky.empty()) write_once(channel, r.later_sky);
}

// The lines kept from the first fix's cycle, each once.
void write_held_lines(RecordingState& r, Channel& channel) {
    for (; r.held_written < r.held_count; ++r.held_written)
        channel.write_line(kLogChannel, r.held_lines[r.held_written]);
}

}  // namespace

std::string make_log_file_name(const ClockReading& clock) {
    const std::string d = date_text(clock);
    const std::string t =
        plain_number_text(static_cast<double>(seconds_since_midnight(clock)) + 100000.0);
    return d.substr(8, 2) + d.substr(0, 2) + d.substr(3, 2) + t.substr(2, 2) + "." +
           extension_of(t);
}

void choose_log_file_name(std::string& name, const std::string& directory_prefix) {
    first_free_name(name, [&](const std::string& candidate) {
        return !name_taken(directory_prefix + candidate) &&
               !name_taken(comment_name_for(candidate));
    });
}

void open_log_file(Channel& channel, const std::string& directory_prefix, std::string& name) {
    create_file(channel, kLogChannel, directory_prefix, name);
}

std::string_view toggle_log_writing(RecordingState& r, bool live) {
    if (!live) return {};
    r.log_paused = r.log_paused != 0 ? 0 : 1;
    return r.log_paused != 0 ? "[FREEZE ]" : "[Writing]";
}

void log_received_line(RecordingState& r, Channel& channel, const LogLine& line) {
    if (!log_written(r, line) || !line.first_fix_seen) return;
    log_first_skies(r, channel);
    channel.write_line(kLogChannel, line.text);
}

void log_gathered_line(RecordingState& r, Channel& channel, const LogLine& line) {
    if (line.live && !line.first_fix_seen) {
        hold_line(r, line.text);
        return;
    }
    log_received_line(r, channel, line);
}

void log_sky_line(RecordingState& r, Channel& channel, const LogLine& line, bool lists_satellites) {
    if (line.first_fix_seen) {
        log_received_line(r, channel, line);
    } else if (lists_satellites || r.first_sky.empty()) {
        r.first_sky.assign(line.text);
        r.later_sky.clear();
    } else {
        r.later_sky.assign(line.text);
    }
}

void log_fix_lines(RecordingState& r, Channel& channel, const LogLine& line, bool& line_logged) {
    if (!line.first_fix_seen) {
        // No fix yet: the cycle kept had none; the line goes with the next when it began it.
        r.held_count = 0;
        if (!line_logged && line.opens_next_epoch && line.live) hold_line(r, line.text);
        line_logged = true;
        return;
    }
    if (log_written(r, line)) write_held_lines(r, channel);
    r.held_count = 0;
    r.held_written = 0;
    if (line_logged) return;
    log_received_line(r, channel, line);
    line_logged = true;
}

void open_comment_file(RecordingState& r, Channel& channel, std::string_view log_file_name) {
    r.comment_file_open = 1;
    r.comment_file_name = comment_name_for(log_file_name);
    create_file(channel, kCommentChannel, "", r.comment_file_name);
}

void write_comment_line(Channel& channel, std::string_view text) {
    channel.write_line(kCommentChannel, text);
}

}  // namespace orbiline
