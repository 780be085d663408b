// The window host: the canvas in a resizable SDL2 window at 4:3, keys from the keyboard, a beep
// through the sound card (opened at the first beep). present() is cheap when nothing is due (one
// coarse clock read): the window is redrawn only when the canvas changed or the window needs it, at
// most once per frame spacing (a display refresh, or longer where drawing is slow, so that drawing
// never takes more than a small share of the time), and events are pumped at most every few
// milliseconds. Only the canvas rows that changed are sent to the texture. Canvas row r fills
// window rows ceil(2.4 r) .. ceil(2.4 (r+1)) - 1 of the 640x480 picture, which the renderer
// letterboxes into the window with nearest scaling. F12 and PrintScreen save the canvas as
// orbiline-YYYYMMDD-HHMMSS.png in the current directory; they never reach the program. Closing
// the window gives one Key::close(). While a prompt reads (Screen::input_cursor) the window
// shows a blinking underline cursor in the text cell of the screen's cursor, as a text console
// does; it is drawn over the picture, never into the canvas. Without a sound card the beep is
// silent and nothing is printed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "canvas/lit_colour.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace orbiline {

struct WindowOptions {
    std::string colour = "white";  // white, green, amber
    std::string title = "ORBILINE";
};

// The size of the picture the canvas becomes before the window scales it.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// The first picture row that shows canvas row r (r = 200 gives the picture height).
constexpr int first_window_row(int r) {
    return (r * 12 + 4) / 5;
}

constexpr std::int64_t kRefreshNs = 16'000'000;  // one display refresh
constexpr std::int64_t kSlowestFrameNs = 250'000'000;
constexpr std::int64_t kFrameShare = 40;  // drawing takes at most 1/kFrameShare
// The time between two frames when drawing one takes frame_cost_ns.
constexpr std::int64_t frame_spacing_ns(std::int64_t frame_cost_ns) {
    const std::int64_t spacing = frame_cost_ns * kFrameShare;
    return spacing < kRefreshNs        ? kRefreshNs
           : spacing > kSlowestFrameNs ? kSlowestFrameNs
                                       : spacing;
}

class SdlHost : public Host {
  public:
    static constexpr std::int64_t kPumpNs = 4'000'000;  // at most one event pump per this
    static constexpr int kQueueSize = 256;
    static constexpr int kPollsPerClockRead = 32;
    static constexpr int kWaitSliceMs = 10;
    static constexpr int kCheckPointsPerService = 16;
    static constexpr std::int64_t kCursorBlinkNs = 266'000'000;  // on as long, then off as long

    // Opens the window; nullptr with *why filled when there is no display or the colour is
    // unknown. Throws MissingLibrary when SDL2 is not installed.
    static std::unique_ptr<SdlHost> open(const WindowOptions& options, std::string* why);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Remembers the screen: wait() draws it too when it changed, so it must outlive the host's
    // later wait() calls.
    void present(const Screen& screen) override {
        const std::int64_t now = now_ns();
        if (now >= next_service_ns_) service(screen, now);
    }
    bool poll_key(Key& key) override;
    void wait(int timeout_ms) override;
    void beep() override;
    ClockReading clock() override;
    std::int64_t monotonic_ms() override;
    bool interactive() const override { return true; }
    // Served at every kCheckPointsPerService-th check point: keys and frames come a few
    // microseconds later, and the window costs the replay next to nothing.
    int check_points_per_service() const override { return kCheckPointsPerService; }

    // Draws the last uploaded canvas again and reads the window's pixels back as 0xRRGGBB, row by
    // row; false when the renderer cannot read.
    bool capture(std::vector<std::uint32_t>& pixels, int& width, int& height);
    SDL_Window* window() const { return window_; }
    std::int64_t frames_drawn() const { return frames_drawn_; }
    // The time from one frame to the next at the moment, from what drawing has cost so far.
    std::int64_t frame_spacing() const { return frame_spacing_ns(frame_cost_ns_); }
    // True when a changed canvas given to present() now is drawn, by the clock present() reads:
    // the frame spacing has passed since the last frame, and the pump spacing since the last
    // service.
    bool frame_due() const {
        const std::int64_t now = now_ns();
        return now >= next_frame_ns_ && now >= next_service_ns_;
    }
    // True once a beep found a sound device; the device is opened by the first beep.
    bool has_sound() const { return audio_device_ != 0; }
    // The file the last screenshot went to ("" before the first).
    const std::string& last_screenshot() const { return last_screenshot_; }

  private:
    SdlHost() = default;
    static std::int64_t now_ns();
    bool open_window(const WindowOptions& options, std::string* why);
    void open_audio();
    void build_lookup(std::uint32_t rgb);

    void service(const Screen& screen, std::int64_t now);
    void pump_events();
    void handle(const SDL_Event& event);
    void handle_key_down(const SDL_Event& event);
    void handle_text(const char* text);
    void handle_window_event(const SDL_Event& event);
    void push_key(const Key& key);

    // The text cell where the cursor shows now (row 0: none), for the screen at time now.
    struct CursorCell {
        int row = 0, col = 0;
        bool operator==(const CursorCell&) const = default;
    };
    static CursorCell cursor_cell(const Screen& screen, std::int64_t now);
    void draw_cursor();

    bool upload(const Screen& screen);
    void convert_rows(const std::uint8_t* plane, int first, int last, std::uint8_t* out, int pitch);
    void render();
    void draw_frame(const Screen& screen, bool changed);
    void save_screenshot(const Screen& screen);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t audio_device_ = 0;
    void* alsa_library_ = nullptr;  // kept loaded while SDL may use it
    bool video_started_ = false;
    bool audio_started_ = false;
    bool audio_tried_ = false;

    // byte -> its 8 pixels, leftmost first
    std::array<std::array<std::uint32_t, 8>, 256> lookup_{};
    std::array<std::uint32_t, kWindowWidth> row_{};
    std::uint32_t lit_rgb_ = 0xFFFFFF;
    CursorCell cursor_wanted_, cursor_drawn_;
    std::vector<std::int16_t> tone_;

    std::int64_t next_service_ns_ = 0;
    std::int64_t next_frame_ns_ = 0;
    std::int64_t frame_cost_ns_ = 0;        // a running average
    const Screen* last_screen_ = nullptr;   // given to present()
    const Screen* shown_screen_ = nullptr;  // in the texture
    std::array<std::uint8_t, kBytesPerRow * kScreenHeight> shown_plane_{};
    std::uint64_t shown_generation_ = 0;
    bool uploaded_ = false;
    bool needs_redraw_ = false;
    bool screenshot_wanted_ = false;
    std::int64_t frames_drawn_ = 0;
    std::string last_screenshot_;

    std::array<Key, kQueueSize> queue_{};
    int queue_head_ = 0;
    int queue_count_ = 0;
    int empty_polls_ = 0;
};

// The window host as the program's Host.
std::unique_ptr<Host> make_sdl_host(const WindowOptions& options, std::string* why);

}  // namespace orbiline
