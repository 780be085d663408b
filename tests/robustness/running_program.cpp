/*
 * Sets up a program once, then takes it through fixes one at a time. Text lines enter by feed and
 * finished fixes by show_report; both end in update, so keys, counting and the clock behave alike
 * for either source.
 */
#include "robustness/running_program.h"

#include <fstream>

#include "control/commands.h"
#include "control/fix_update.h"
#include "control/sentence.h"
#include "control/startup.h"
#include "control/views.h"
#include "fix/fix_report_display.h"
#include "plot/geometry.h"

namespace orbiline::testing {

RunningProgram::RunningProgram() {
    initialise_settings(p);
    p.config.operating_mode = 0;
    p.config.input_file_name = "DRIVE.LOG";
    p.config.directory_prefix = std::string(ORBILINE_SOURCE_DIR) + "/samples/";
    p.config.start_x = 259;
    p.config.start_y = 112;
    p.config.plot_scale = 2;
    p.screen.clear();
    draw_screen_frame(p);
    init_ellipsoid(p.plot);
    load_waypoints(p);
    p.plot.origin_x = p.config.start_x;
    p.plot.origin_y = p.config.start_y;
    attach_commands(p);
}

void RunningProgram::feed(const std::string& line) {
    p.current_line = line;
    // A skipped line still replaces current_line, but no keys are checked and the clock stands
    // still.
    if (!is_receiver_sentence(line)) return;
    read_receiver_sentence(p);
    update();
}

void RunningProgram::show_report(const FixReport& fix) {
    p.reception.epoch = fix;
    p.reception.fix_from_report = true;
    fill_display_fix(fix, p.display_fix);
    update();
}

void RunningProgram::update() {
    p.key_events.check();
    update_fix(p);
    ++p.sentences_handled;
    // Keys that come due during the wait below are met by the first check of the next update.
    p.key_events.check();
    host.wait(100);
}

std::vector<std::string> sample_drive_lines() {
    // A file that cannot be opened gives an empty list, while blank lines within the file are
    // kept.
    std::ifstream in(std::string(ORBILINE_SOURCE_DIR) + "/samples/drive.log", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace orbiline::testing
