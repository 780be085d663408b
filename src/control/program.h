// The one Program: an instance of every record and the services, on one host.
// Subsystem operations are free functions taking Program&. A test builds a fresh Program on a
// fake host; nothing is global.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "canvas/screen.h"
#include "control/config.h"
#include "control/pacing.h"
#include "control/recovery.h"
#include "control/sentence.h"
#include "fix/datum.h"
#include "fix/display_fix.h"
#include "fix/fix_state.h"
#include "platform/channel.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/stop_signals.h"
#include "plot/plot_state.h"
#include "recording/gpx_recording.h"
#include "recording/nmea_out.h"
#include "recording/recording_state.h"
#include "satellites/receiver_page_state.h"
#include "satellites/satellite_state.h"
#include "waypoints/waypoint_state.h"

namespace orbiline {

struct Program : KeySource {
    explicit Program(Host& host);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // KeySource: take in the host's key presses and the key script's due keys.
    void pump() override;
    // A silent host is never served: its check points only deliver the key script's keys. A stop
    // signal is taken at every check point, on any host.
    void pump_at_check_point() override {
        if (!stop_asked() && (host_silent_ || --check_points_left_ > 0)) {
            pump_script();
            return;
        }
        check_points_left_ = check_points_per_service_;
        pump();
    }
    void wait_for_key(std::string_view prompt) override;
    // The channels' wait hook: serves the host and the key script, and gives the wait up for a
    // stop signal or the closed window, which the next pump carries out; while the reception
    // step reads, also for F10 armed (end_asked) or the receiver's pause. The reader acts on the
    // read cut short; nothing is thrown through the channel.
    WaitAnswer wait_for_channel();
    // pump without ending: a stop signal or the closed window is left for the next pump to carry
    // out (false then).
    bool pump_in_wait();
    // A stop signal came or the window was closed, and the next pump ends the program.
    bool stop_asked() const { return stop_requested() || window_closed_; }
    // stop_asked, or F10 pressed and armed: the next check point ends the program.
    bool end_asked() const;
    // True when no key can come any more: a host that is not interactive with its script used up.
    bool input_exhausted() const;

    Host& host;
    // services
    Screen screen;
    KeyEvents key_events;
    Keyboard keyboard;
    Channel channel;
    KeyScript script;
    // records
    RunConfig config;
    StartupAnswers answers;
    RecoveryState recovery;
    std::string current_line;
    ReceptionState reception;
    SentenceFields fields;
    DisplayFix display_fix;              // the fix the display shows next, filled by its source
    std::int64_t sentences_handled = 0;  // accepted sentences whose fix update has ended
    bool reception_waiting = false;      // the reception step reads channel 1: F10 cuts its waits
    FixState fix;
    TimeSettings time;
    PanelState panel;
    PlotState plot;
    SatelliteViews satellites;
    ReceiverPageState receiver;
    WaypointTable waypoints;
    WaypointPage page;
    Navigation nav;
    RecordingState recording;
    GpxRecording gpx;
    NmeaOutRecording nmea_out;
    std::unique_ptr<DatumService> datum;  // made at start-up when a GPX file needs it
    // replay pacing: 0 as fast as lines can be read, else times the receiver's own clock
    double pace = 0;
    PaceState pace_state;

  private:
    // The key script's due keys; no clock is read while it waits for a sentence.
    void pump_script() {
        if (!script.exhausted() && !script.stalled(sentences_handled)) deliver_script_keys();
    }
    void deliver_script_keys();
    // Presents the canvas and takes in the host's keys, up to a closing of the window.
    void serve_host();

    bool host_silent_;  // the host's present and poll_key do nothing
    int check_points_per_service_;
    int check_points_left_ = 0;
    bool window_closed_ = false;  // a closing of the window not carried out yet
};

}  // namespace orbiline
