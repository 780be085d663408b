// A program on the fake host that runs a replay sentence by sentence, set up as start-up sets it
// up for the sample drive (start 259,112, plot mode 0, scale 2, the sample WAYPOI.DAT), with the
// function keys attached; each line goes through the main cycle's steps.
#pragma once
#include <string>
#include <vector>

#include "control/program.h"
#include "support/fake_host.h"

namespace orbiline::testing {

struct RunningProgram {
    RunningProgram();
    // One line as the reception step would take it: skipped unless it is a receiver sentence,
    // else cut and the fix update run, with the check points around it. The fake clock moves
    // on 100 ms after each sentence, so keys typed meanwhile come due.
    void feed(const std::string& line);
    // A fix of a receiver of today (an NMEA epoch, a gpsd TPV), shown as the reception step
    // shows a completed one.
    void show_report(const FixReport& fix);

    FakeHost host;
    Program p{host};

  private:
    void update();
};

// The lines of samples/drive.log without their line ends.
std::vector<std::string> sample_drive_lines();

}  // namespace orbiline::testing
