// orbiline-sim: the receiver's side of the line. See --help.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/port.h"
#include "sim/receiver.h"
#include "sim/route.h"
#include "sim/run.h"
#include "sim/waypoints.h"

namespace {

using namespace orbiline::sim;

// Without a file name the built-in route is used. On failure the message has been printed and
// route is left as it was.
bool load_route(const Options& o, std::vector<RoutePoint>& route) {
    if (o.route_file.empty()) {
        route = default_route();
        return true;
    }
    std::ifstream in(o.route_file, std::ios::binary);
    if (!in) {
        std::cerr << "orbiline-sim: cannot read " << o.route_file << "\n";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    RouteError error;
    const auto parsed = parse_route(text.str(), error);
    if (!parsed) {
        std::cerr << "orbiline-sim: " << o.route_file;
        // A line number of 0 marks an error that belongs to no single line, so only the file name
        // is shown.
        if (error.line > 0) std::cerr << ":" << error.line;
        std::cerr << ": " << error.message << "\n";
        return false;
    }
    route = *parsed;
    return true;
}

// A pty wins over a device, and a device over the output file. Null means the chosen port did not
// open; there is no fallback to the next kind, and simulate prints the message.
std::unique_ptr<Port> open_port(const Options& o) {
    if (o.pty) {
        auto pty = std::make_unique<PtyPort>(o.link);
        if (!pty->ok()) return nullptr;
        std::printf("%s\n", pty->slave_path().c_str());
        // Flushed now, because stdout is buffered when piped and a program waiting for the path
        // would otherwise not see it while the simulation runs.
        std::fflush(stdout);
        return pty;
    }
    if (!o.device.empty()) {
        auto device = std::make_unique<DevicePort>(o.device);
        if (!device->ok()) return nullptr;
        return device;
    }
    auto file = std::make_unique<FilePort>(o.out);
    if (!file->ok()) return nullptr;
    return file;
}

int write_waypoints(const std::string& path, const std::vector<RoutePoint>& route) {
    std::ofstream out(path, std::ios::binary);
    out << waypoint_file(route);
    // Closed before the test, since buffered data may fail to be written only at this point.
    out.close();
    if (!out) {
        std::cerr << "orbiline-sim: cannot write " << path << "\n";
        return 2;
    }
    return 0;
}

int simulate(const Options& o) {
    std::vector<RoutePoint> route;
    if (!load_route(o, route)) return 2;
    // Writing waypoints replaces the simulation: the port is not opened.
    if (!o.waypoints.empty()) return write_waypoints(o.waypoints, route);
    // Systems besides GPS are simulated only for NMEA output. The stream settings below take the
    // same systems_of result, so the sentences name what the receiver tracks.
    Receiver receiver({o.start_utc, o.seed, o.no_fix_seconds, o.nmea ? systems_of(o) : kGpsOnly,
                       o.lose_fix_at_s, o.lose_fix_s},
                      drive(route, o.no_fix_seconds));
    const std::unique_ptr<Port> port = open_port(o);
    if (!port) {
        std::perror("orbiline-sim: cannot open the output");
        return 2;
    }
    const StreamSettings stream{o.nmea,
                                o.noise,
                                o.short_lines,
                                o.mode,
                                o.local_offset_minutes,
                                o.seed,
                                {o.nmea_order, systems_of(o)}};
    const RunPlan plan{o.count.value_or(receiver.length()),
                       o.speed,
                       o.burst,
                       o.burst_at,
                       o.unplug_seconds,
                       o.unplug_at,
                       o.end_mark,
                       o.wait_command,
                       o.rate_hz};
    // Null for a device or file port, which makes the hook do nothing. The pointer is borrowed
    // from port, which outlives the run.
    auto* pty = dynamic_cast<PtyPort*>(port.get());
    const ReplugHook replugged = [pty] {
        if (!pty) return;
        // The path is printed again after a replug, since a reader needs the current one.
        std::printf("%s\n", pty->slave_path().c_str());
        std::fflush(stdout);
    };
    return run(receiver, stream, *port, plan, replugged);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    // Bad options end with status 2 before help is considered; help itself ends with 0.
    if (!parse_options(args, options, error)) {
        std::cerr << "orbiline-sim: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << help_text();
        return 0;
    }
    return simulate(options);
}
