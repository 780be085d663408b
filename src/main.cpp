// orbiline: the live display for the IPS-3000 receiver.
// Parses the command line, picks the window or the headless host, runs the program and, however
// it ends, writes the screen as PNG and text when asked to. A picture or text file that cannot
// be written, or a GPX track that could not be written to its end, turns a normal end (0) or an
// error report (1) into status 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/lit_colour.h"
#include "control/program.h"
#include "control/recorders.h"
#include "control/serial_speed.h"
#include "control/startup.h"
#include "hosts/headless_host.h"
#include "hosts/web_host.h"
#include "hosts/web_start.h"
#include "platform/output_file.h"
#include "platform/png.h"
#include "platform/shared_library.h"
#include "platform/stop_signals.h"
#include "sources/gpsd_connection.h"
#ifdef ORBILINE_HAS_WINDOW  // not in a build made with -DORBILINE_WINDOW=OFF
#include "hosts/sdl_host.h"
#endif

namespace {

using namespace orbiline;

// What the command line said. Options with a default here keep it when not given; gpsd and serve
// are set by main from whether their option appeared, because an empty address means the default
// and not absence.
struct Options {
    bool headless = false;
    std::string keys, png, text, com1, com2, colour = "white", gpx, waypoints;
    double pace = 0;
    std::string receiver = "ips", baud = "9600";
    bool gpsd = false;
    std::string gpsd_address;  // HOST[:PORT], empty for the default
    std::string nmea_out;      // --nmea-out TARGET, empty for none
    bool serve = false;
    std::string serve_address;  // [ADDR:]PORT, empty for the default
    bool serve_keys = false;
    StartupAnswers answers;
};

// True when strtod uses up the whole text: "12.5" passes, "12x" stops at the x and fails. Text
// with no number leaves end at its start.
bool is_number(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end != text.c_str() && *end == '\0';
}

// Bounds of a --pace other than 0. The message in check_pace spells out the same two numbers, so
// they must change together.
constexpr double kSlowestPace = 0.01;
constexpr double kFastestPace = 1e6;
constexpr std::size_t kLargestKeyScript = 1 << 20;

// A validator returns an empty text to accept and a message to refuse. "0" and "0.5" pass, "0.001"
// is below the slowest pace, and "nan" and "inf" are read by strtod but stopped by isfinite.
std::string check_pace(std::string& value) {
    char* end = nullptr;
    const double pace = std::strtod(value.c_str(), &end);
    if (!value.empty() && *end == '\0' && std::isfinite(pace) &&
        (pace == 0 || (pace >= kSlowestPace && pace <= kFastestPace)))
        return {};
    return "expected 0, or a number from 0.01 to 1000000";
}

std::string check_not_empty(std::string& value) {
    return value.empty() ? "expected a name, not an empty text" : std::string();
}

// Splits at the first comma, so "1,2,3" is refused: its second part, "2,3", is not a number.
std::string check_number_pair(std::string& value) {
    const auto comma = value.find(',');
    if (comma != std::string::npos && is_number(value.substr(0, comma)) &&
        is_number(value.substr(comma + 1)))
        return {};
    return "expected two numbers X,Y";
}

// CLI11 keeps references to the members of o and fills them during app.parse, so o must still
// exist then. The checks run there too, which is why make_host and run can use the parsed
// addresses without testing them again.
void add_options(CLI::App& app, Options& o) {
    app.add_flag("--headless", o.headless, "Run without a window (keys from --keys only)");
    app.add_option("--keys", o.keys, "Key script, or @FILE to read it from a file");
    // An empty name has to be refused here, because later code takes an empty member to mean that
    // the option was not given.
    const CLI::Validator a_name(check_not_empty, "NAME");
    app.add_option("--png", o.png, "Write the screen as PNG when the program ends")->check(a_name);
    app.add_option("--text", o.text, "Write the 25 text rows when the program ends")->check(a_name);
    app.add_option("--mode", o.answers.mode,
                   "Answer the operation mode question (0 file, 1 COM1, 2 COM2)");
    app.add_option("--file", o.answers.file, "Answer the input file name question");
    app.add_option("--menu", o.answers.menu, "Answer the start-position menu as function key N")
        ->check(CLI::Range(1, 10));
    app.add_option("--ellipsoid", o.answers.ellipsoid, "Answer the reference ellipsoid question");
    app.add_option("--start", o.answers.start, "Answer the start position question (X,Y)")
        ->check(CLI::Validator(check_number_pair, "X,Y"));
    app.add_option("--plot-mode", o.answers.plot_mode, "Answer the plot mode question (0 or 1)")
        ->check(CLI::Number);
    app.add_option("--scale", o.answers.scale, "Answer the plot scale question (km per square)")
        ->check(CLI::Number);
    app.add_option("--com1", o.com1, "Serial device for COM1 (default /dev/ttyS0)")->check(a_name);
    app.add_option("--com2", o.com2, "Serial device for COM2 (default /dev/ttyS1)")->check(a_name);
    // run compares this text with "nmea" exactly, so the allowed words here and the test there
    // belong together.
    app.add_option("--receiver", o.receiver,
                   "The receiver on the serial port: ips (the default: ellipsoid question and "
                   "receiver command) or nmea (asked nothing, sent nothing)")
        ->check(CLI::IsMember({"ips", "nmea"}));
    app.add_option("--baud", o.baud,
                   "Serial speed, 8N1: 4800, 9600 (default), 19200, 38400, 57600, 115200, "
                   "230400, 460800, or auto (try the common speeds until receiver lines arrive)")
        ->check(CLI::Validator(
            [](std::string& value) {
                // The number is thrown away here; the option stays text and run reads it again
                // into the configuration.
                int baud = 0;
                return read_baud(value, baud) ? std::string{} : "not a serial speed: " + value;
            },
            "SPEED"));
    // expected(0, 1) lets --gpsd stand alone, which leaves the address empty for the default.
    app.add_option("--gpsd", o.gpsd_address,
                   "Live from the gpsd daemon at HOST[:PORT] (default localhost:2947) instead of "
                   "a serial port; waits for gpsd and goes on when it is back")
        ->expected(0, 1)
        ->check(CLI::Validator(
            [](std::string& value) {
                return parse_gpsd_address(value) ? std::string{} : "not HOST[:PORT]: " + value;
            },
            "HOST[:PORT]"));
    app.add_option("--colour,--color", o.colour, "Colour of lit pixels: white, green, amber")
        ->check(CLI::IsMember({"white", "green", "amber"}));
    app.add_option("--pace", o.pace,
                   "Replay at X times the receiver's own clock (0: as fast as possible)")
        ->check(CLI::Validator(check_pace, "X"));
    app.add_option("--gpx", o.gpx, "Write every fix as a GPX 1.1 track point to FILE");
    // Only the form of the target is checked here. That "-" needs --headless depends on two
    // options, so main checks it once both are parsed.
    app.add_option("--nmea-out", o.nmea_out,
                   "Write every fix as NMEA 0183 (GGA RMC GSA GSV VTG ZDA) to TARGET: pty:LINK, "
                   "serial:DEVICE[@BAUD], a FIFO, a file, or - (standard output, with --headless)")
        ->check(CLI::Validator(
            [](std::string& value) {
                std::string why;
                return parse_nmea_target(value, &why) ? std::string{} : why;
            },
            "TARGET"));
    app.add_option("--waypoints", o.waypoints,
                   "Take the waypoints from a GPX file, not WAYPOI.DAT");
    app.add_option("--serve", o.serve_address,
                   "Serve the display to web pages at [ADDR:]PORT (default 127.0.0.1:8947)")
        ->expected(0, 1)
        ->check(CLI::Validator(
            [](std::string& value) {
                return parse_serve_address(value) ? std::string{} : "not [ADDR:]PORT: " + value;
            },
            "[ADDR:]PORT"));
    app.add_flag("--serve-keys", o.serve_keys,
                 "Every page presses keys, not only those with the key (loopback only)");
    app.set_version_flag("--version", std::string("orbiline ") + ORBILINE_VERSION);
}

// Throws instead of returning, so the callers can go straight on with a valid descriptor or byte
// count. run prints the message and ends with status 2.
[[noreturn]] void key_script_unreadable(const std::string& path, const std::string& why) {
    throw ProgramEnd{2, "orbiline: cannot read the key script " + path + ": " + why};
}

// Reads at most a megabyte and one byte: no user writes a longer script.
std::string read_key_script(int fd, const std::string& path) {
    std::string text;
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A signal that interrupts the read before any byte arrives is no error; the read is
        // simply made again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) key_script_unreadable(path, std::strerror(errno));
        if (n == 0) return text;
        text.append(block, static_cast<std::size_t>(n));
        // Tested after each block, so a script of exactly 1048576 bytes passes, and an endless
        // source such as a device is given up at most one 64 KiB block later.
        if (text.size() > kLargestKeyScript)
            throw ProgramEnd{2, "orbiline: the key script " + path + " is longer than a megabyte"};
    }
}

std::string key_script_text(const std::string& keys) {
    // Without a leading @ the option's value is the script itself. "@" alone gives an empty path,
    // which open refuses.
    if (keys.empty() || keys[0] != '@') return keys;
    const std::string path = keys.substr(1);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) key_script_unreadable(path, std::strerror(errno));
    struct stat st {};
    std::string text;
    try {
        // A directory can be opened for reading, so it is told apart here and reported under its
        // own error text.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
            key_script_unreadable(path, std::strerror(EISDIR));
        text = read_key_script(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return text;
}

// A file the program reads or writes, by the option that names it.
struct NamedFile {
    const char* option;
    std::string path;
};

// The file or device --nmea-out writes, if it names one.
std::string nmea_file(const Options& o) {
    // The target passed its check during parsing, so no reason is asked for. A pty or standard
    // output gives an empty path, which refuse_shared_files skips.
    const auto target = o.nmea_out.empty() ? std::nullopt : parse_nmea_target(o.nmea_out, nullptr);
    if (!target || target->kind == NmeaTarget::Kind::pty ||
        target->kind == NmeaTarget::Kind::standard_output)
        return {};
    return target->name;
}

// The files the run writes that the user named.
std::vector<UserOutput> user_outputs(const Options& o) {
    return {{"--gpx", o.gpx}, {"--png", o.png}, {"--text", o.text}, {"--nmea-out", nmea_file(o)}};
}

// An output that is an input or another output would destroy it: such a run is refused before
// anything is written.
void refuse_shared_files(const Options& o) {
    // Only a script read from a file is an input file; keys typed on the command line leave the
    // path empty.
    const std::string script = o.keys.starts_with('@') ? o.keys.substr(1) : std::string();
    const std::vector<UserOutput> outputs = user_outputs(o);
    const NamedFile inputs[] = {{"--file", o.answers.file},
                                {"--waypoints", o.waypoints},
                                {"--keys", script},
                                {"--com1", o.com1},
                                {"--com2", o.com2}};
    // other is either a NamedFile or a UserOutput, hence auto; both have an option and a path. An
    // empty path on either side means that there is nothing to compare.
    auto refuse_same = [](const UserOutput& out, const auto& other) {
        if (out.path.empty() || other.path.empty() || !same_file(out.path, other.path)) return;
        throw ProgramEnd{2, std::string("orbiline: ") + out.option + " " + out.path +
                                " is the same file as " + other.option + " " + other.path};
    };
    // Each output is held against all five inputs, then against the outputs before it, so a pair
    // is tested once: four outputs make six pairs. With --gpx and --png both naming a.out, --png
    // is the one reported.
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (const NamedFile& input : inputs) refuse_same(outputs[i], input);
        for (std::size_t j = 0; j < i; ++j) refuse_same(outputs[i], outputs[j]);
    }
}

// Without a display the run is refused; it does not fall back to the headless host, which takes
// its keys from --keys only.
std::unique_ptr<Host> make_inner_host(const Options& o) {
    if (o.headless) return std::make_unique<HeadlessHost>();
#ifdef ORBILINE_HAS_WINDOW
    std::string why;
    WindowOptions window;
    window.colour = o.colour;
    if (auto host = make_sdl_host(window, &why)) return host;
    throw ProgramEnd{2, "orbiline: no display (" + why + "); use --headless"};
#else
    throw ProgramEnd{2, "orbiline: no display in this build; use --headless"};
#endif
}

std::uint32_t lit_colour(const Options& o) {
    // White stands unless window_colour_rgb writes another value.
    std::uint32_t rgb = 0xFFFFFF;
    window_colour_rgb(o.colour, &rgb);
    return rgb;
}

// The server beside the window or the headless runner; the page's addresses (and, on a
// terminal, the QR code of the first) go to standard error.
std::unique_ptr<Host> make_host(const Options& o) {
    if (!o.serve) {
        // Refused rather than ignored, so that nobody believes pages can press keys when no page
        // is served.
        if (o.serve_keys) throw ProgramEnd{2, "orbiline: --serve-keys needs --serve"};
        return make_inner_host(o);
    }
    ServeAddress where = *parse_serve_address(o.serve_address);
    if (o.serve_keys && !is_loopback_address(where.address))
        throw ProgramEnd{2, "orbiline: --serve-keys is only allowed on a loopback address"};
    WebServerOptions server;
    server.address = where.address;
    server.port = where.port;
    server.keys_for_all = o.serve_keys;
    server.lit_rgb = lit_colour(o);
    std::string why;
    server.key = kept_web_key(&why);
    if (server.key.empty()) throw ProgramEnd{2, "orbiline: --serve: no key: " + why};
    // Takes over the inner host, so the window or headless host lives as long as the web host
    // around it.
    auto host = WebHost::start(make_inner_host(o), server, &why);
    if (!host) throw ProgramEnd{2, "orbiline: --serve: " + why};
    where.port = host->port();
    // where.port has just been replaced by the port in use, which matters for port 0: the URLs
    // must show the port the system picked.
    const std::vector<std::string> urls = web_page_urls(where, server.key);
    for (const std::string& url : urls) std::cerr << "orbiline: serving " << url << "\n";
    // Block characters are of use only to someone looking at a terminal, so a redirected log gets
    // the URLs alone.
    if (::isatty(STDERR_FILENO)) std::cerr << qr_code_text(urls.front());
    return host;
}

// Writes the picture and the text the user asked for; false (with a message) when one of them
// could not be written.
bool write_outputs(const Options& o, const Screen& screen) {
    bool ok = true;
    // Sets ok to false but lets write_outputs go on, so a picture that fails does not cost the
    // user the text file.
    auto report = [&](const char* what, const std::string& path, const std::string& why) {
        std::cerr << "orbiline: cannot write the " << what << " " << path << ": " << why << "\n";
        ok = false;
    };
    std::string error;
    if (!o.png.empty() && !write_png(screen, o.png, &error)) report("picture", o.png, error);
    if (!o.text.empty() && !write_user_file(o.text, screen_text(screen), &error))
        report("screen text", o.text, error);
    return ok;
}

int run(const Options& o) {
    // Declared before p, which holds a reference to the host, so p is destroyed first and the host
    // outlives it.
    std::unique_ptr<Host> host;
    KeyScript script;
    // Everything that can refuse the run comes before Program exists, and returns at once without
    // writing the outputs. Shared files are refused first, before a window opens or a server
    // starts.
    try {
        refuse_shared_files(o);
        script = KeyScript::parse(key_script_text(o.keys));
        host = make_host(o);
    } catch (const KeyScriptError& e) {
        std::cerr << "orbiline: --keys: bad token: " << e.token() << "\n";
        return 2;
    } catch (const ProgramEnd& end) {
        std::cerr << end.message << "\n";
        return end.status;
    } catch (const MissingLibrary& missing) {
        std::cerr << "orbiline: " << missing.what() << "\n";
        return kMissingLibraryStatus;
    }
    Program p(*host);
    p.script = std::move(script);
    p.answers = o.answers;
    p.pace = o.pace;
    p.config.nmea_receiver = o.receiver == "nmea";
    // The text passed read_baud during parsing, so the result is not tested here.
    read_baud(o.baud, p.config.baud);
    if (o.gpsd) {
        const GpsdAddress address = *parse_gpsd_address(o.gpsd_address);
        p.config.gpsd_source = true;
        p.config.gpsd_host = address.host;
        p.config.gpsd_port = address.port;
    }
    if (!o.com1.empty()) p.channel.set_port_device("COM1", o.com1);
    if (!o.com2.empty()) p.channel.set_port_device("COM2", o.com2);
    p.config.gpx_waypoint_file = o.waypoints;
    p.config.gpx_file = o.gpx;
    p.config.nmea_out = o.nmea_out;
    p.config.user_outputs = user_outputs(o);
    int status = 0;
    try {
        // Runs the program to its end. A ProgramEnd can be an ordinary end as well as an error, so
        // its status is taken as it is and its message printed only if there is one.
        start_up(p);
    } catch (const ProgramEnd& end) {
        if (!end.message.empty()) std::cerr << end.message << "\n";
        status = end.status;
    } catch (const MissingLibrary& missing) {
        std::cerr << "orbiline: " << missing.what() << "\n";
        status = kMissingLibraryStatus;
    } catch (const std::exception& e) {
        std::cerr << "orbiline: internal error: " << e.what() << "\n";
        status = 1;
        // After an unexpected error the channels are still closed here; a second exception from
        // that is dropped so that the track and the screen can still be written.
        try {
            p.channel.close_all();
        } catch (const std::exception&) {
        }
    }
    // The track is finished before p.gpx.failed is read, so a failure recorded while finishing
    // counts as well.
    finish_gpx_track(p);
    // finish_nmea_out stands first in the condition so that it runs whatever the status is; only a
    // 0 is turned into 1.
    if (!finish_nmea_out(p) && status == 0) status = 1;
    if (p.gpx.failed && status < 2) status = 1;
    // write_outputs also comes first, so the files are written after a failed run too. A status of
    // 2 or more is kept, as it says more than a failed file.
    if (!write_outputs(o, p.screen) && status < 2) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG, which ends the run as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"orbiline: live display for the IPS-3000 GPS receiver"};
    Options options;
    add_options(app, options);
    try {
        app.parse(argc, argv);
        // Counted because --gpsd without a value leaves gpsd_address as empty as no --gpsd at all.
        options.gpsd = app.count("--gpsd") > 0;
        if (options.nmea_out == "-" && !options.headless)
            throw CLI::ValidationError("--nmea-out", "- (standard output) needs --headless");
        options.serve = app.count("--serve") > 0;
    } catch (const CLI::ParseError& e) {
        // --help and --version also arrive as exceptions, for which app.exit prints the text and
        // returns 0. CLI11's various error codes all become 2, the status of a refused run.
        return app.exit(e) == 0 ? 0 : 2;
    }
    catch_stop_signals();
    try {
        // run turns the failures it expects into a status; what still escapes, such as an
        // exception while the outputs are written, is reported below and ends with 1.
        return run(options);
    } catch (const std::exception& e) {
        std::cerr << "orbiline: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "orbiline: internal error\n";
    }
    return 1;
}
