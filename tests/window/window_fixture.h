// A window host on the test display, and helpers that feed it events through SDL's own queue.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl_host.h"
#include "xvfb_display.h"

namespace orbiline::testing {

inline void push_key_down(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
}

inline void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

inline void push_window_event(SDL_WindowEventID what, SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

inline void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

inline void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Everything the host has to give now.
inline std::vector<Key> drain_keys(SdlHost& host) {
    host.wait(0);
    std::vector<Key> keys;
    Key key;
    while (host.poll_key(key)) keys.push_back(key);
    return keys;
}

// Waits until the host's next frame is due (true), or gives up after ten seconds.
inline bool wait_until_frame_due(const SdlHost& host) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!host.frame_due() && std::chrono::steady_clock::now() < give_up) sleep_ms(1);
    return host.frame_due();
}

// Waits out the frame spacing, so that the next present() draws.
inline void present_now(SdlHost& host, const Screen& screen) {
    EXPECT_TRUE(wait_until_frame_due(host));
    host.present(screen);
}

// A fresh directory that is the current directory while it lives (screenshots land there).
class ScratchDirectory {
  public:
    explicit ScratchDirectory(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
          old_(std::filesystem::current_path()) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_, old_;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!start_test_display(&why)) GTEST_SKIP() << why;
        if (audio_driver_) ::setenv("SDL_AUDIODRIVER", audio_driver_, 1);
        host_ = SdlHost::open(options_, &why);
        ASSERT_TRUE(host_) << why;
    }

    WindowOptions options_;
    const char* audio_driver_ = "dummy";
    std::unique_ptr<SdlHost> host_;
};

}  // namespace orbiline::testing
