// orbiline: the live display for the IPS-3000 receiver.
// Parses the command line, picks the window or the headless host, runs the program and, however
// it ends, writes the screen as PNG and text when asked to.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "console/png.h"
#include "control/program.h"
#include "control/startup.h"
#include "hosts/headless_host.h"
#if __has_include("hosts/sdl_host.h")
#include "hosts/sdl_host.h"
#define ORBILINE_HAS_WINDOW 1
#endif

namespace {

using namespace orbiline;

struct Options {
    bool headless = false;
    std::string keys, png, text, com1, com2, colour = "white";
    double pace = 0;
    StartupAnswers answers;
};

bool is_number(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end != text.c_str() && *end == '\0';
}

std::string check_number_pair(std::string& value) {
    const auto comma = value.find(',');
    if (comma != std::string::npos && is_number(value.substr(0, comma)) &&
        is_number(value.substr(comma + 1)))
        return {};
    return "expected two numbers X,Y";
}

void add_options(CLI::App& app, Options& o) {
    app.add_flag("--headless", o.headless, "Run without a window (keys from --keys only)");
    app.add_option("--keys", o.keys, "Key script, or @FILE to read it from a file");
    app.add_option("--png", o.png, "Write the screen as PNG when the program ends");
    app.add_option("--text", o.text, "Write the 25 text rows when the program ends");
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
    app.add_option("--com1", o.com1, "Serial device for COM1 (default /dev/ttyS0)");
    app.add_option("--com2", o.com2, "Serial device for COM2 (default /dev/ttyS1)");
    app.add_option("--colour,--color", o.colour, "Colour of lit pixels: white, green, amber")
        ->check(CLI::IsMember({"white", "green", "amber"}));
    app.add_option("--pace", o.pace,
                   "Replay at X times the receiver's own clock (0: as fast as possible)")
        ->check(CLI::NonNegativeNumber);
    app.set_version_flag("--version", std::string("orbiline ") + ORBILINE_VERSION);
}

std::string key_script_text(const std::string& keys) {
    if (keys.empty() || keys[0] != '@') return keys;
    std::ifstream in(keys.substr(1));
    if (!in) throw ProgramEnd{2, "orbiline: cannot read the key script " + keys.substr(1)};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<Host> make_host(const Options& o) {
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

void write_outputs(const Options& o, const Screen& screen) {
    std::string error;
    if (!o.png.empty() && !write_png(screen, o.png, &error))
        std::cerr << "orbiline: cannot write " << o.png << ": " << error << "\n";
    if (!o.text.empty()) {
        std::ofstream out(o.text, std::ios::binary);
        out << screen_text(screen);
        if (!out) std::cerr << "orbiline: cannot write " << o.text << "\n";
    }
}

int run(const Options& o) {
    std::unique_ptr<Host> host;
    KeyScript script;
    try {
        script = KeyScript::parse(key_script_text(o.keys));
        host = make_host(o);
    } catch (const KeyScriptError& e) {
        std::cerr << "orbiline: --keys: bad token: " << e.token() << "\n";
        return 2;
    } catch (const ProgramEnd& end) {
        std::cerr << end.message << "\n";
        return end.status;
    }
    Program p(*host);
    p.script = std::move(script);
    p.answers = o.answers;
    p.pace = o.pace;
    if (!o.com1.empty()) p.channel.set_port_device("COM1", o.com1);
    if (!o.com2.empty()) p.channel.set_port_device("COM2", o.com2);
    int status = 0;
    try {
        start_up(p);
    } catch (const ProgramEnd& end) {
        if (!end.message.empty()) std::cerr << end.message << "\n";
        status = end.status;
    } catch (const std::exception& e) {
        std::cerr << "orbiline: internal error: " << e.what() << "\n";
        p.channel.close_all();
        status = 1;
    }
    write_outputs(o, p.screen);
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
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return run(options);
}
