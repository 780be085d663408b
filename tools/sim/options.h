// The simulator's command line: what it reads and where it writes, the time mode and start,
// the seed, and the faults to put on the line. help_text() documents every option and the
// route file format.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/clock.h"
#include "sim/nmea.h"

namespace orbiline::sim {

struct Options {
    std::string route_file;            // empty: the built-in drive
    std::optional<std::size_t> count;  // default: the whole route
    std::string out;                   // empty or "-": standard output
    std::string device;
    bool pty = false;
    std::string link;
    double speed = 1;
    TimeMode mode = TimeMode::Utc;
    int local_offset_minutes = 9 * 60;
    std::int64_t start_utc = 0;  // set from kDefaultStart unless --start
    std::uint64_t seed = 1;
    double no_fix_seconds = 20;
    bool noise = false;
    bool short_lines = false;
    std::size_t burst = 0;
    std::size_t burst_at = 60;
    double unplug_seconds = 0;
    std::size_t unplug_at = 120;
    bool nmea = false;
    NmeaOrder nmea_order = NmeaOrder::Classic;
    std::optional<GnssSet> systems;  // default: what the order's receiver tracks
    int rate_hz = 1;                 // fixes a second
    double lose_fix_at_s = -1;       // below 0: the fix is never lost
    double lose_fix_s = 0;
    bool end_mark = false;
    bool wait_command = false;  // send nothing before the receiver command has come
    std::string waypoints;      // write WAYPOI.DAT for the route here, then stop
    bool help = false;
};

inline constexpr std::string_view kDefaultStart = "1996-02-28T23:30:00";

// Fills options from the arguments (without the program name). On a mistake returns false with
// a message in error.
bool parse_options(std::span<const std::string_view> args, Options& options, std::string& error);
// The systems tracked: those given, or the order's own.
GnssSet systems_of(const Options& options);
std::string help_text();

}  // namespace orbiline::sim
