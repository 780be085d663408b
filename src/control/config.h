// The start-up choices and the settings derived from them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orbiline {

// A file the user named for this run to write.
struct UserOutput {
    std::string option;  // "--gpx", "--png", "--text" or "--nmea-out"
    std::string path;
};

struct RunConfig {
    std::int16_t operating_mode = 0;  // 1 live (serial port), 0 replay (recorded file)
    std::string port_name;            // "COM1" or "COM2"
    std::string input_file_name;      // the replay file name as typed
    std::string log_file_name;        // formed at start-up in live mode
    std::string directory_prefix;     // the text of GPS, glued in front of file names
    float circle_aspect = 0.47f;      // ASP, at least 0.47
    float radius_factor = 1.0f / 0.47f;
    std::int16_t start_x = 0, start_y = 0;
    std::int16_t plot_mode = 0;  // 1 suppresses the compass needle
    float plot_scale = 10;       // km per grid square, > 0
    std::string ellipsoid_letter = "B";
    std::string receiver_command = "@SKB";
    std::string waypoint_file_name = "WAYPOI.DAT";
    std::string gpx_waypoint_file;  // --waypoints: a GPX file instead of WAYPOI.DAT
    std::string soft_key_enter = "\r";
    std::string line_end = "\r\n";
    std::int16_t menu_choice = 0;
    // The receiver on the serial port: false the IPS dialogue (ellipsoid question and receiver
    // command), true an NMEA receiver, which is asked nothing and sent nothing.
    bool nmea_receiver = false;
    // gpsd instead of the serial port (--gpsd): live mode, channel 1 the daemon's lines, nothing
    // asked about the receiver and nothing sent to it.
    bool gpsd_source = false;
    std::string gpsd_host = "localhost", gpsd_port = "2947";
    int baud = 9600;  // serial speed; kAutoBaud tries the common speeds until lines arrive
    static constexpr int kAutoBaud = 0;
    // The files this run writes that the user named: a replay file typed at the prompt may be
    // none of them. --gpx and --nmea-out are opened once the input is known not to be one.
    std::vector<UserOutput> user_outputs;
    std::string gpx_file;  // --gpx
    std::string nmea_out;  // --nmea-out as given
    bool outputs_open = false;
    bool live() const { return operating_mode == 1; }
};

// The start-up answers given on the command line, each used once at its question.
struct StartupAnswers {
    std::string mode, file, menu, ellipsoid, start, plot_mode, scale;
};

}  // namespace orbiline
