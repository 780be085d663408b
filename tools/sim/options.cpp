/*
 * Turns the command line into an Options record in two steps. parse_options walks the arguments
 * once, handing those without a value to flag() and looking the others up in the table of
 * valued(), whose setters read the text and write the fields. Each reader returns false on bad
 * text, and the first bad argument ends the parse with a message. Only after the last argument
 * does consistent() judge the combination, so the order of different options does not matter.
 * Fields are written as the parse goes, so the record is fit for use only once parse_options has
 * returned true.
 */
#include "sim/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace orbiline::sim {

namespace {

// Reads text as one number with nothing left over: from_chars skips no blanks and takes no leading
// plus, and the end test refuses the rest, so "12" passes while "12x" and empty text fail. A value
// too large for T fails through ec, and a minus sign is an error when T is unsigned. After "12x"
// out already holds 12, so a caller must not use it on false.
template <typename T>
bool number_of(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// Both ends of the range are allowed. from_chars also reads "inf" and "nan" into a double, which
// isfinite turns away. out is written before the range is tested, so a refused number stays in it.
bool real_of(std::string_view text, double& out, double lo, double hi) {
    return number_of(text, out) && std::isfinite(out) && out >= lo && out <= hi;
}

// The match is exact, so "UTC" is refused, and mode then keeps its former value.
bool mode_of(std::string_view text, TimeMode& mode) {
    if (text == "utc")
        mode = TimeMode::Utc;
    else if (text == "gps")
        mode = TimeMode::Gps;
    else if (text == "local")
        mode = TimeMode::Local;
    else
        return false;
    return true;
}

// Reads a comma-separated list into a bit set; a repeated name only sets its bit again. For
// "gps,glonass" the first round takes "gps" and drops four characters, the second takes the
// remaining seven.
bool systems_named(std::string_view text, GnssSet& set) {
    // The list must grow with kSystems: an array longer than its list is filled up with empty
    // names, which an empty list item would match.
    static constexpr std::array<std::pair<std::string_view, Gnss>, kSystems> kNamed{
        {{"gps", Gnss::Gps},
         {"glonass", Gnss::Glonass},
         {"galileo", Gnss::Galileo},
         {"beidou", Gnss::Beidou}}};
    set = 0;
    while (!text.empty()) {
        // Without a comma find() gives npos, which min turns into the length, so the last name is
        // all that is left.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view name = text.substr(0, comma);
        const auto it = std::find_if(kNamed.begin(), kNamed.end(),
                                     [name](const auto& named) { return named.first == name; });
        // An empty item, as between two commas, matches no name and is refused too. set may hold
        // earlier names by then, which is why the --gnss setter reads into a local.
        if (it == kNamed.end()) return false;
        set |= bit_of(it->second);
        // Drops the name and its comma. The last name has no comma after it, and removing more
        // than is left would be undefined, hence the min.
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    // Empty text never enters the loop and is refused here.
    return set != 0;
}

// "START,SECONDS": seconds after switching on, and for how long.
bool loss_of(std::string_view text, Options& o) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    // "300,60" stores start 300 and length 60. A second comma stays in the length, where number_of
    // refuses it. The start may be 0, but a loss lasts at least a second; the start is stored even
    // if the length then proves bad.
    return real_of(text.substr(0, comma), o.lose_fix_at_s, 0, 1e7) &&
           real_of(text.substr(comma + 1), o.lose_fix_s, 1, 1e7);
}

using Setter = std::function<bool(Options&, std::string_view)>;

// Options that take a value: how each is read. A false return means a bad value.
const std::map<std::string_view, Setter>& valued() {
    // Built on the first call and kept; the keys are views of string literals, which live as long
    // as the program. Where a setter ends in a comma expression, the assignment comes first and
    // the last operand is the verdict.
    static const std::map<std::string_view, Setter> kValued{
        {"--route", [](Options& o, std::string_view v) { return o.route_file = v, !v.empty(); }},
        {"--count",
         [](Options& o, std::string_view v) {
             // Read into a plain number first, as count is an optional: it stays unset after bad
             // text, and a given 0 remains distinct from no --count at all.
             std::size_t n = 0;
             return number_of(v, n) && (o.count = n, true);
         }},
        {"--out", [](Options& o, std::string_view v) { return o.out = v, !v.empty(); }},
        {"--device", [](Options& o, std::string_view v) { return o.device = v, !v.empty(); }},
        {"--waypoints", [](Options& o, std::string_view v) { return o.waypoints = v, !v.empty(); }},
        {"--link", [](Options& o, std::string_view v) { return o.link = v, !v.empty(); }},
        {"--speed", [](Options& o, std::string_view v) { return real_of(v, o.speed, 0.01, 1000); }},
        {"--time-mode", [](Options& o, std::string_view v) { return mode_of(v, o.mode); }},
        {"--local-offset",
         [](Options& o, std::string_view v) {
             double hours = 0;
             if (!real_of(v, hours, -14, 14)) return false;
             // Rounded to the nearest minute, since the cast alone would cut a product that falls
             // just short of a whole one. 5.5 hours give 330, -3.5 give -210.
             o.local_offset_minutes = static_cast<int>(std::lround(hours * 60));
             return true;
         }},
        {"--start",
         [](Options& o, std::string_view v) {
             const auto t = parse_iso_time(v);
             // The result is tested before it is dereferenced, so a bad time leaves the start as
             // it was.
             return t && (o.start_utc = *t, true);
         }},
        {"--seed", [](Options& o, std::string_view v) { return number_of(v, o.seed); }},
        {"--no-fix",
         [](Options& o, std::string_view v) { return real_of(v, o.no_fix_seconds, 0, 3600); }},
        {"--burst", [](Options& o, std::string_view v) { return number_of(v, o.burst); }},
        {"--burst-at", [](Options& o, std::string_view v) { return number_of(v, o.burst_at); }},
        {"--unplug",
         [](Options& o, std::string_view v) { return real_of(v, o.unplug_seconds, 0, 3600); }},
        {"--unplug-at", [](Options& o, std::string_view v) { return number_of(v, o.unplug_at); }},
        {"--nmea-order",
         [](Options& o, std::string_view v) {
             const auto order = nmea_order_named(v);
             return order && (o.nmea_order = *order, true);
         }},
        {"--gnss",
         [](Options& o, std::string_view v) {
             GnssSet set = 0;
             return systems_named(v, set) && (o.systems = set, true);
         }},
        {"--rate",
         [](Options& o, std::string_view v) {
             // Receiver::tick divides by the rate, so 0 must not get through.
             return number_of(v, o.rate_hz) && o.rate_hz >= 1 && o.rate_hz <= 10;
         }},
        {"--lose-fix", [](Options& o, std::string_view v) { return loss_of(v, o); }},
    };
    return kValued;
}

// False is no error yet: it also comes back for an option that takes a value, which parse_options
// then looks up in the table.
bool flag(std::string_view arg, Options& o) {
    if (arg == "--pty")
        o.pty = true;
    else if (arg == "--noise")
        o.noise = true;
    else if (arg == "--short")
        o.short_lines = true;
    else if (arg == "--nmea")
        o.nmea = true;
    else if (arg == "--eof")
        o.end_mark = true;
    else if (arg == "--wait-command")
        o.wait_command = true;
    else if (arg == "--help" || arg == "-h")
        o.help = true;
    else
        return false;
    return true;
}

// The tests form a chain, so error names the first conflict found and no later one.
bool consistent(const Options& o, std::string& error) {
    // Each bool counts as 0 or 1. "--out -" is a choice as well, since its text is not empty.
    const int outputs = !o.out.empty() + !o.device.empty() + o.pty;
    // systems is tested for being set, not for its content: without --nmea, "--gnss gps" is
    // refused, whereas "--rate 1" equals the default and passes.
    const bool nmea_only = o.nmea_order != NmeaOrder::Classic || o.systems || o.rate_hz != 1;
    if (outputs > 1)
        error = "choose one of --out, --device and --pty";
    else if (!o.link.empty() && !o.pty)
        error = "--link needs --pty";
    else if (nmea_only && !o.nmea)
        error = "--nmea-order, --gnss and --rate need --nmea";
    else if (!systems_fit(o.nmea_order, systems_of(o)))
        error =
            "--gnss: the classic cycle sends GPS only, sirf and gsvfirst GPS and GLONASS; all "
            "need gps";
    else
        return true;
    return false;
}

}  // namespace

// Apart from start_utc, fields that no argument names keep what the caller put in. A repeated
// option overwrites its earlier value, so the last one counts.
bool parse_options(std::span<const std::string_view> args, Options& options, std::string& error) {
    // Relies on kDefaultStart being a time parse_iso_time can read. Set before the loop so that
    // --start can replace it.
    options.start_utc = *parse_iso_time(kDefaultStart);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool inline_value = false;
        // Splits at the first "=", so "--out=a=b" gives the option --out and the value "a=b".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        // A flag written with "=" skips this test and has no entry in the table, so "--pty=1" ends
        // as an unknown option.
        if (!inline_value && flag(arg, options)) continue;
        const auto it = valued().find(arg);
        if (it == valued().end()) {
            error = "unknown option " + std::string(args[i]) + " (see --help)";
            return false;
        }
        if (!inline_value) {
            if (i + 1 == args.size()) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--local-offset -5" works.
            // Moving i keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (!it->second(options, value)) {
            error = "bad value for " + std::string(arg) + ": " + std::string(value);
            return false;
        }
    }
    return consistent(options, error);
}

// consistent() judges the set through this function too, so the default of the chosen order passes
// the same test as a given list.
GnssSet systems_of(const Options& options) {
    return options.systems.value_or(default_systems(options.nmea_order));
}

// Defaults and limits are typed into this text, not taken from Options or the setters, so a change
// there needs one here.
std::string help_text() {
    // The raw literal keeps its line breaks and quotes as written; a closing parenthesis directly
    // before a double quote would end it.
    return R"(orbiline-sim: a stand-in for the IPS-3000 receiver.
Drives a route, tracks a 24-satellite constellation from the moving position and sends one
108-character "SONY" sentence a second (CR LF), as the receiver does.

Usage: orbiline-sim [options]

Output (one of; standard output when none is given):
  --out FILE          write to FILE as fast as possible ("-" standard output)
  --device PATH       write to a serial device (raw, 9600 8N1) at the receiver's pace;
                      the receiver command is read from it
  --pty               make a pseudo-terminal pair (raw), print the slave's path on standard
                      output as one line, then run at the receiver's pace until the route
                      ends or the simulator is killed; for orbiline --com1 PATH
  --link PATH         with --pty: keep a symbolic link PATH to the slave (it follows the slave
                      when --unplug makes a new one; the new path is printed too)
  --speed X           with --device or --pty: X sentences a second instead of one
  --count N           stop after N sentences, or with --nmea N fixes (default: the whole
                      route)

Journey:
  --route FILE        drive the route in FILE instead of the built-in hour through Tokyo
  --start TIME        UTC of the first sentence, "YYYY-MM-DDTHH:MM:SS" (default 1996-02-28T23:30:00)
  --time-mode MODE    utc (weekday digit 0..6), gps (GPS time, letter A..G) or local (letter
                      a..g); each Sunday..Saturday (default utc)
  --local-offset H    hours local time is ahead of UTC (default 9, Japan)
  --no-fix SECONDS    seconds after switching on before the first fix (default 20); the
                      position fields stay blank until then, and the car waits at the start
  --seed N            choices of acquisition times, signal jitter, the unhealthy satellite and
                      the faults (default 1); the same seed gives the same output
  --lose-fix START,SECONDS
                      lose the fix START seconds after switching on for SECONDS (a tunnel):
                      satellites stay in view, none is used, no position is reported

Faults, for tests:
  --noise             junk lines between sentences (blank, wrong case, number 00, stray text,
                      binary bytes)
  --short             some sentences cut short
  --burst N           write N sentences at once without pause, from sentence --burst-at K
                      (default 60), to overflow the reader's buffer
  --burst-at K        the sentence at which --burst begins
  --unplug SECONDS    at sentence --unplug-at K (default 120) close the device or pty and open
                      it again after SECONDS; in a file the sentences of those seconds are missing
  --unplug-at K       the sentence at which --unplug happens
  --eof               send the end-of-file character (26) after the last sentence
  --wait-command      with --device or --pty: send nothing before the receiver command has
                      come, so that a reader that opens the line late misses nothing

Other:
  --waypoints FILE    write a WAYPOI.DAT for the route to FILE (its named points, or five
                      spread along it; Tokyo datum) and stop
  --nmea              NMEA 0183 instead (ZDA, GGA, RMC, GSA, GSV; WGS-84, UTC) of the same
                      journey, e.g. for gpsd's gpsdecode
  --nmea-order ORDER  with --nmea, the cycle of a kind of receiver:
                        classic  ZDA GGA RMC GSA GSV, GPS only (the default)
                        ublox    RMC VTG GGA GSA GSV GLL, NMEA 4.10: talker GN, one GSA a
                                 system with its system ID, GSV groups GP GL GA GB with the
                                 signal ID
                        sirf     GGA GSA GSV RMC, NMEA 3.0
                        gsvfirst GSV GSA VTG RMC GGA, NMEA 3.0
                        vtgfirst VTG RMC GGA GSA GSV, NMEA 4.10 as ublox
  --gnss LIST         with --nmea, the systems tracked, from gps,glonass,galileo,beidou
                      (gps needed; default: ublox and vtgfirst all four, the others gps;
                      sirf and gsvfirst at most gps,glonass)
  --rate HZ           with --nmea, 1 to 10 fixes a second (default 1): the times advance by
                      1/HZ s, and a paced port gets HZ fixes a second (times --speed)
  --help              this text

The receiver command: "@SK", a letter and CR sent to the device or pty set the datum: "A"
reports WGS-84 positions and datum letter A, any other letter the Tokyo datum and B (also
before any command).

Route file: one point per line, "LAT LON HEIGHT SPEED [PAUSE [NAME]]", separated by blanks or
commas;
LAT and LON in signed decimal degrees (north and east positive, WGS-84), HEIGHT in metres,
SPEED in km/h for the leg to the next point (above 0 except on the last point), PAUSE the
seconds to stand still on arriving there, NAME a word that makes the point a waypoint for
--waypoints. '#' starts a comment. At least two points. Example:
  # Tokyo Station to Ginza, a red light on the way
  35.68124 139.76470 4 30 0 TOKYO
  35.67390 139.75960 5 30 30
  35.67170 139.76500 4 0 0 GINZA
)";
}

}  // namespace orbiline::sim
