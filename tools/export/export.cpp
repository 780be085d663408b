#include "export/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <unordered_map>

#include "base/errors.h"
#include "export/line_kinds.h"
#include "fix/angle_text.h"
#include "fix/datum.h"
#include "platform/channel.h"
#include "platform/file_channel.h"
#include "platform/output_file.h"
#include "platform/shared_library.h"
#include "recording/gpx_text.h"
#include "recording/gpx_track.h"
#include "recording/nmea_writer.h"
#include "sources/receiver_report.h"
#include "waypoints/waypoint_file.h"

namespace orbiline {

namespace {

// An input that cannot be read or used: a message and status 2.
struct InputError {
    std::string message;
};

[[noreturn]] void cannot_read(const std::string& path, int err) {
    throw InputError{"cannot read " + path + ": " + std::strerror(err)};
}

// The lines of a recorded file as a replay reads them, one at a time: they end at CR or LF (a
// CR LF is one line end), a character 26 ends the file, a line longer than the program takes is
// skipped; empty lines are passed over. A file of any size is read in memory of one line.
class FileLines {
  public:
    explicit FileLines(const std::string& path) : path_(path) {
        try {
            channel_.open_input(1, path);
        } catch (const ChannelError& e) {
            throw InputError{"cannot read " + e.detail()};
        }
        line_.reserve(256);
    }
    // The next line, valid until the next call; false at the end of the file.
    bool next(std::string_view& line) {
        try {
            do {
                if (channel_.at_end(1)) return false;
                channel_.read_line(1, line_);
            } while (line_.empty());
        } catch (const ChannelError& e) {
            throw InputError{"cannot read " + path_ + ": " + e.detail()};
        }
        line = line_;
        return true;
    }

  private:
    std::string path_;
    Channel channel_;
    std::string line_;
};

// Calls take(line) for every line of the file (see FileLines).
template <class Take>
void for_each_line(const std::string& path, Take take) {
    FileLines lines(path);
    for (std::string_view line; lines.next(line);) take(line);
}

// The text as a terminal can show it: what is not printable ASCII is "?", as on the screen.
std::string printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E) c = '?';
    return shown;
}

// Signed degrees of a WAYPOI.DAT position: any letter but `negative` counts as the positive one.
bool waypoint_degrees(std::string_view text, std::size_t digits, char negative, double& degrees) {
    const AngleText a = read_angle_text(text, digits);
    if (a.letter.empty()) return false;
    return signed_degrees(a, a.letter[0], negative, degrees);
}

std::string file_name_of(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The kind that claims the line, or null.
LineKind* kind_of(std::vector<std::unique_ptr<LineKind>>& kinds, std::string_view line) {
    for (auto& kind : kinds)
        if (kind->claims(line)) return kind.get();
    return nullptr;
}

DecodedFix decode(std::vector<std::unique_ptr<LineKind>>& kinds, std::string_view line) {
    LineKind* kind = kind_of(kinds, line);
    return kind ? kind->take(line) : DecodedFix{};
}

// Calls take(fix) for every fix of a recorded file, in order, and seen(line) for every line
// before its fixes.
template <class Seen, class Take>
void for_each_fix(std::vector<std::unique_ptr<LineKind>>& kinds, const std::string& path, Seen seen,
                  Take take) {
    for (auto& kind : kinds) kind->reset();
    const auto add = [&](const DecodedFix& d) {
        if (d.fix) take(d);
    };
    for_each_line(path, [&](std::string_view line) {
        seen(line);
        LineKind* kind = kind_of(kinds, line);
        if (!kind) return;
        add(kind->take(line));
        for (DecodedFix d = kind->more(); d.fix; d = kind->more()) add(d);
    });
    for (auto& kind : kinds) add(kind->finish());
}

// The NMEA output: cycles gathered and written in large blocks; a full disk leaves the file
// holding whole cycles only. Failures throw ChannelError.
class NmeaFile {
  public:
    NmeaFile() = default;
    ~NmeaFile() {
        if (fd_ > 1) ::close(fd_);
    }
    NmeaFile(const NmeaFile&) = delete;
    NmeaFile& operator=(const NmeaFile&) = delete;

    void open(const std::string& path) {
        block_.reserve(kBlockBytes + 64 * 1024);
        if (path == "-") {
            fd_ = 1;
            return;
        }
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) throw ChannelError(write_error_number(errno), std::strerror(errno));
    }
    void add(const FixReport& fix) {
        append_nmea_cycle(block_, fix);
        if (block_.size() >= kBlockBytes) flush();
    }
    void flush() {
        const off_t start = ::lseek(fd_, 0, SEEK_CUR);
        const int err = write_fully(fd_, block_);
        if (err != 0) {
            if (start >= 0 && ::ftruncate(fd_, start) == 0) ::lseek(fd_, start, SEEK_SET);
            throw ChannelError(write_error_number(err), std::strerror(err));
        }
        block_.clear();
    }

  private:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    int fd_ = -1;
    std::string block_;
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// The comments of one log: sentence line -> comment texts.
struct Comments {
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> by_line;
};

class Exporter {
  public:
    Exporter(const ExportOptions& o, std::ostream& err) : o_(o), err_(err) {}

    int run() {
        try {
            check_inputs();
            if (o_.nmea)
                write_nmea();
            else
                write_gpx();
        } catch (const InputError& e) {
            err_ << "orbiline-export: " << printable(e.message) << "\n";
            return 2;
        } catch (const ChannelError& e) {
            err_ << "orbiline-export: cannot write " << printable(o_.output) << ": "
                 << printable(e.detail()) << "\n";
            return e.number() == 61 ? 3 : 2;
        } catch (const std::runtime_error& e) {
            err_ << "orbiline-export: " << e.what() << "\n";
            return 2;
        } catch (const MissingLibrary& missing) {
            err_ << "orbiline-export: " << missing.what() << "\n";
            return kMissingLibraryStatus;
        }
        return 0;
    }

  private:
    void write_gpx() {
        open_output();
        write_waypoint_file();
        for (std::size_t i = 0; i < o_.logs.size(); ++i) write_comment_waypoints(i);
        for (std::size_t i = 0; i < o_.logs.size(); ++i) write_track(i);
        writer_.finish();
    }

    // Every fix of every recording as the cycle --nmea-out writes for it.
    void write_nmea() {
        NmeaFile out;
        out.open(o_.output);
        auto kinds = make_line_kinds(datum_, ReportUse::nmea);
        for (const std::string& log : o_.logs)
            for_each_fix(
                kinds, log, [](std::string_view) {}, [&](const DecodedFix& d) { out.add(*d.fix); });
        out.flush();
    }

    // Every input is readable before the output is made, and none is the output, so a mistyped
    // name leaves an existing output as it was and no input is written over.
    void check_inputs() {
        std::vector<std::string> all = o_.logs;
        if (!o_.waypoint_file.empty()) all.push_back(o_.waypoint_file);
        for (const std::string& log : o_.logs) all.push_back(comment_file_of(log));
        const std::string output = o_.output == "-" ? "/dev/stdout" : o_.output;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool comments = i >= all.size() - o_.logs.size();
            if (comments && ::access(all[i].c_str(), F_OK) != 0) continue;
            check_readable(all[i]);
            if (same_file(output, all[i]))
                throw InputError{"the output " + o_.output + " is the same file as the input " +
                                 all[i]};
        }
        comments_.resize(o_.logs.size());
    }

    // Without blocking: a named pipe no one writes is read as empty, not waited for.
    static void check_readable(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st {};
        const bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
        const int err = fd < 0 ? errno : EISDIR;
        if (fd >= 0) ::close(fd);
        if (!ok) cannot_read(path, err);
    }

    void open_output() {
        const std::string creator = std::string("orbiline-export ") + ORBILINE_VERSION;
        if (o_.output == "-")
            writer_.open_descriptor(1, GpxTrackWriter::Flush::batched, creator);
        else
            writer_.open(o_.output, GpxTrackWriter::Flush::batched, creator);
        kinds_ = make_line_kinds(datum_);
        comment_kinds_ = make_line_kinds(datum_);
    }

    // As the program's start-up reads it: an item that cannot be read ends the reading, and the
    // records read before it stay.
    void write_waypoint_file() {
        if (o_.waypoint_file.empty()) return;
        Channel channel;
        WaypointTable table;
        try {
            open_waypoint_file(channel, o_.waypoint_file);
            read_waypoints(channel, table);
        } catch (const ChannelError&) {
            close_waypoint_file(channel);
        }
        for (int n = 1; n <= table.count; ++n) write_dat_waypoint(table.entry(n));
    }

    void write_dat_waypoint(const Waypoint& w) {
        FixReport fix;
        double lat = 0, lon = 0;
        if (!waypoint_degrees(w.latitude_text, 2, 'S', lat) ||
            !waypoint_degrees(w.longitude_text, 3, 'W', lon) || lat > 90 || lon > 180) {
            err_ << "orbiline-export: " << printable(o_.waypoint_file) << ": waypoint \""
                 << printable(w.name) << "\" left out: no position\n";
            return;
        }
        if (o_.waypoint_datum == 'B') {
            const auto wgs = datum_.tokyo_to_wgs84({lat, lon});
            if (!wgs) return;
            lat = wgs->latitude_deg;
            lon = wgs->longitude_deg;
        }
        fix.has_position = true;
        fix.latitude_deg = lat;
        fix.longitude_deg = lon;
        writer_.add_waypoint(fix, w.name, {});
    }

    void write_comment_waypoints(std::size_t i) {
        const std::string path = comment_file_of(o_.logs[i]);
        if (::access(path.c_str(), F_OK) != 0) return;
        Comments& c = comments_[i];
        std::string sentence;
        bool odd = true;
        for_each_line(path, [&](std::string_view line) {
            if (odd) {
                sentence.assign(line);
            } else {
                add_comment(c, sentence, line);
            }
            odd = !odd;
        });
    }

    void add_comment(Comments& c, const std::string& sentence, std::string_view comment) {
        std::string& desc = c.by_line[sentence];
        if (!desc.empty()) desc += '\n';
        desc.append(comment);
        const DecodedFix d = decode(comment_kinds_, sentence);
        if (d.fix) writer_.add_waypoint(*d.fix, comment, d.datum_note);
    }

    void write_track(std::size_t i) {
        const std::string name = file_name_of(o_.logs[i]);
        Comments& c = comments_[i];
        writer_.begin_track(name, {});
        const std::size_t points_before = writer_.points();
        std::string note, pending;
        const auto add = [&](const DecodedFix& d) {
            if (!gpx_position_ok(*d.fix)) {
                writer_.end_segment();
                return;
            }
            if (d.datum_note != note) {
                note.assign(d.datum_note);
                writer_.begin_track(name, note);
            }
            writer_.add_point(*d.fix, pending);
            pending.clear();
        };
        const auto seen = [&](std::string_view line) {
            if (!c.by_line.empty()) take_comment(c, line, pending);
        };
        for_each_fix(kinds_, o_.logs[i], seen, add);
        if (writer_.points() == points_before)
            err_ << "orbiline-export: " << printable(o_.logs[i])
                 << ": no fix with a position; its track is empty\n";
    }

    // A comment goes to the first line of the log that is its sentence.
    static void take_comment(Comments& c, std::string_view line, std::string& pending) {
        const auto it = c.by_line.find(line);
        if (it == c.by_line.end()) return;
        if (!pending.empty()) pending += '\n';
        pending += it->second;
        c.by_line.erase(it);
    }

    const ExportOptions& o_;
    std::ostream& err_;
    DatumService datum_;
    GpxTrackWriter writer_;
    std::vector<std::unique_ptr<LineKind>> kinds_, comment_kinds_;
    std::vector<Comments> comments_;
};

}  // namespace

std::string comment_file_of(const std::string& log_path) {
    const std::filesystem::path path(log_path);
    std::string name = path.filename().string();
    if (name.empty()) return {};
    name[0] = 'C';
    return (path.parent_path() / name).string();
}

int run_export(const ExportOptions& options, std::ostream& err) {
    return Exporter(options, err).run();
}

}  // namespace orbiline
