// A Program on the fake host with the running screen's frame drawn, and helpers that place a
// fix at a chosen pixel: with unit factors one second of arc moves the track one pixel.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "control/program.h"
#include "control/views.h"
#include "plot/frame.h"
#include "plot/geometry.h"
#include "plot/track.h"
#include "support/fake_host.h"

namespace orbiline::testing {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// The fake host with a user who answers a waiting prompt: each wait types the next answer (with
// Enter) and sets the clock to the time it was given. With no answer left a prompt ends the
// program, as on a headless run.
class AnsweringHost : public FakeHost {
  public:
    bool interactive() const override { return !answers.empty(); }
    void wait(int timeout_ms) override {
        FakeHost::wait(timeout_ms);
        if (during_prompt) during_prompt();
        if (answers.empty()) return;
        type(answers.front() + "\r");
        answers.pop_front();
        if (answer_time >= 0) set_seconds(answer_time);
    }
    void set_seconds(int seconds) { set_time(seconds / 3600, seconds / 60 % 60, seconds % 60); }

    std::deque<std::string> answers;
    int answer_time = -1;  // seconds since midnight when answered; -1 leaves the clock
    std::function<void()> during_prompt;
};

class PlotTest : public ::testing::Test {
  protected:
    static constexpr float kRefSeconds = 100000;

    void SetUp() override {
        init_ellipsoid(p.plot);
        draw_screen_frame(p);
    }

    // A northern fix at latitude 35 waiting to start the track at (x, y), at the given scale.
    void fix_waiting_at(float scale, int x, int y) {
        p.config.plot_scale = scale;
        p.plot.origin_x = static_cast<std::int16_t>(x);
        p.plot.origin_y = static_cast<std::int16_t>(y);
        p.fix.lat_decimal_degrees = 35;
        p.fix.lat_total_seconds = 128412.3f;
        p.fix.lon_total_seconds = 502512.3f;
    }
    // The track as if started at (x, y) with unit factors.
    void start_unit_track(int x, int y) {
        PlotState& s = p.plot;
        s.waiting_for_first_fix = 0;
        s.factors_ready = 1;
        s.pixels_per_second_lon = s.pixels_per_second_lat = 1;
        s.origin_x = s.track_x = static_cast<std::int16_t>(x);
        s.origin_y = s.track_y = static_cast<std::int16_t>(y);
        s.ref_lat_seconds = s.ref_lon_seconds = kRefSeconds;
    }
    // The current fix at the position that maps to (x, y) from the current reference point.
    void fix_at(int x, int y) {
        const PlotState& s = p.plot;
        p.fix.lon_total_seconds = s.ref_lon_seconds + static_cast<float>(x - s.origin_x);
        p.fix.lat_total_seconds = s.ref_lat_seconds - static_cast<float>(y - s.origin_y);
    }
    void plot_at(int x, int y) {
        fix_at(x, y);
        plot_fix(p);
    }
    Pixel track() const { return {p.plot.track_x, p.plot.track_y}; }
    Pixel origin() const { return {p.plot.origin_x, p.plot.origin_y}; }

    static bool on_grid_line(int x, int y) { return (x - 55) % 51 == 0 || (y - 24) % 35 == 0; }
    // The lit pixels of the plot area apart from the grid lines.
    PixelSet lit_in_area() const {
        PixelSet lit;
        for (int y = 25; y <= 198; ++y)
            for (int x = 56; x <= 462; ++x)
                if (!on_grid_line(x, y) && p.screen.pixel(x, y)) lit.insert({x, y});
        return lit;
    }
    // The marker's pixels around (cx, cy), as lit_in_area sees them.
    static PixelSet marker_at(int cx, int cy) {
        PixelSet m;
        for (int d = -2; d <= 2; ++d)
            for (int y : {cy + d, cy - d})
                if (!on_grid_line(cx + d, y)) m.insert({cx + d, y});
        return m;
    }

    AnsweringHost host;
    Program p{host};
};

}  // namespace orbiline::testing
