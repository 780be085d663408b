#include "hosts/sdl_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/output_file.h"
#include "platform/png.h"
#include "hosts/headless_host.h"
#include "hosts/sdl_library.h"

namespace orbiline {

namespace {

constexpr int kToneHz = 800;
constexpr int kToneMs = 150;
constexpr int kSampleRate = 44100;
constexpr std::int16_t kToneLevel = 6000;
constexpr int kCellPixels = 8;  // a text cell is 8 by 8 canvas pixels

bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL falls back to drivers that draw nowhere when the display cannot be reached; a window
// nobody sees is no display, unless SDL_VIDEODRIVER asked for exactly that.
bool shows_a_window() {
    const char* driver = sdl().SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string_view name = driver;
    return env_set("SDL_VIDEODRIVER") || (name != "offscreen" && name != "dummy");
}

// How many times 640x480 fits comfortably on the display: the window's first size.
int window_scale() {
    SDL_Rect usable;
    if (sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int across = usable.w * 9 / 10 / kWindowWidth;
    const int down = usable.h * 9 / 10 / kWindowHeight;
    return std::max(1, std::min(across, down));
}

// A square wave with short ramps at both ends, so the tone starts and stops without a click.
std::vector<std::int16_t> make_tone(int rate) {
    const int samples = rate * kToneMs / 1000;
    const int ramp = rate / 200;
    std::vector<std::int16_t> tone(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const bool high = (2L * i * kToneHz / rate) % 2 == 0;
        const int edge = std::min({i, samples - 1 - i, ramp});
        const int level = kToneLevel * edge / ramp;
        tone[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(high ? level : -level);
    }
    return tone;
}

bool is_function_key(SDL_Keycode sym) {
    return sym >= SDLK_F1 && sym <= SDLK_F11;
}

// The keys that arrive as SDL_KEYDOWN; letters, digits and other printable characters come as
// SDL_TEXTINPUT instead, so that the keyboard layout applies.
bool key_of(SDL_Keycode sym, Key& key) {
    if (is_function_key(sym)) {
        key = Key::function(static_cast<int>(sym - SDLK_F1) + 1);
        return true;
    }
    struct Named {
        SDL_Keycode sym;
        Key key;
    };
    static const Named kKeys[] = {
        {SDLK_RETURN, Key::character(13)},    {SDLK_KP_ENTER, Key::character(13)},
        {SDLK_BACKSPACE, Key::character(8)},  {SDLK_ESCAPE, Key::character(27)},
        {SDLK_UP, Key::special(kScanUp)},     {SDLK_DOWN, Key::special(kScanDown)},
        {SDLK_LEFT, Key::special(kScanLeft)}, {SDLK_RIGHT, Key::special(kScanRight)}};
    for (const Named& k : kKeys)
        if (k.sym == sym) {
            key = k.key;
            return true;
        }
    return false;
}

void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its complaints to the terminal when it finds no sound card. SDL loads it while
// opening the audio; the same library, loaded here first, is told to keep quiet. Returns the
// handle to close once the audio is closed, or nullptr where there is no ALSA.
void* quiet_alsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return nullptr;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore_alsa_message);
    return alsa;
}

// orbiline-YYYYMMDD-HHMMSS, the local time now.
std::string screenshot_stem() {
    const ClockReading t = system_clock_reading();
    char name[64];
    std::snprintf(name, sizeof name, "orbiline-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return name;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(const WindowOptions& options, std::string* why) {
    std::uint32_t rgb = 0;
    if (!window_colour_rgb(options.colour, &rgb)) {
        fail(why, "unknown window colour \"" + options.colour + "\" (white, green or amber)");
        return nullptr;
    }
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY") && !env_set("SDL_VIDEODRIVER")) {
        fail(why, "neither DISPLAY nor WAYLAND_DISPLAY is set");
        return nullptr;
    }
    load_sdl_library();
    std::unique_ptr<SdlHost> host(new SdlHost);
    host->build_lookup(rgb);
    if (!host->open_window(options, why)) return nullptr;
    return host;
}

SdlHost::~SdlHost() {
    if (audio_device_) sdl().SDL_CloseAudioDevice(audio_device_);
    if (texture_) sdl().SDL_DestroyTexture(texture_);
    if (renderer_) sdl().SDL_DestroyRenderer(renderer_);
    if (window_) sdl().SDL_DestroyWindow(window_);
    if (audio_started_) sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (video_started_) sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (sdl().SDL_WasInit(SDL_INIT_EVERYTHING) == 0) sdl().SDL_Quit();
    if (alsa_library_) ::dlclose(alsa_library_);
}

bool SdlHost::open_window(const WindowOptions& options, std::string* why) {
    // Two colours at 640x480 need no graphics card: SDL's own renderer straight into the
    // window's shared-memory image starts in a few milliseconds and draws a frame in well under
    // one, where OpenGL (software OpenGL above all) costs a tenth of a second to start and a
    // thread per core. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still choose otherwise.
    sdl().SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    sdl().SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    sdl().SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(why, sdl().SDL_GetError());
    video_started_ = true;
    if (!shows_a_window())
        return fail(why, std::string("the display cannot be reached (SDL fell back to ") +
                             sdl().SDL_GetCurrentVideoDriver() + ")");
    const int scale = window_scale();
    window_ = sdl().SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, kWindowWidth * scale,
                                     kWindowHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) return fail(why, std::string("cannot open the window: ") + sdl().SDL_GetError());
    sdl().SDL_SetWindowMinimumSize(window_, kWindowWidth / 2, kWindowHeight / 2);
    renderer_ = sdl().SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_)
        return fail(why, std::string("cannot draw in the window: ") + sdl().SDL_GetError());
    sdl().SDL_RenderSetLogicalSize(renderer_, kWindowWidth, kWindowHeight);
    texture_ = sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kWindowWidth, kWindowHeight);
    if (!texture_)
        return fail(why, std::string("cannot draw in the window: ") + sdl().SDL_GetError());
    sdl().SDL_StartTextInput();
    return true;
}

// No sound card, or none that opens, leaves the program silent, and the terminal clean. Opened
// when first needed: a run without beeps does not pay for the sound system.
void SdlHost::open_audio() {
    audio_tried_ = true;
    alsa_library_ = quiet_alsa();
    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    audio_started_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    audio_device_ = sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_device_) tone_ = make_tone(kSampleRate);
}

void SdlHost::build_lookup(std::uint32_t rgb) {
    lit_rgb_ = rgb;
    const std::uint32_t lit = 0xFF000000u | rgb;
    const std::uint32_t dark = 0xFF000000u;
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            lookup_[static_cast<std::size_t>(byte)][static_cast<std::size_t>(bit)] =
                (byte >> (7 - bit)) & 1 ? lit : dark;
}

// The coarse clock costs a fraction of the precise one; its few milliseconds of resolution are
// enough to space pumps and frames.
std::int64_t SdlHost::now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void SdlHost::service(const Screen& screen, std::int64_t now) {
    last_screen_ = &screen;
    next_service_ns_ = now + kPumpNs;
    pump_events();
    if (screenshot_wanted_) {
        screenshot_wanted_ = false;
        save_screenshot(screen);
    }
    const bool changed =
        !uploaded_ || &screen != shown_screen_ || screen.generation() != shown_generation_;
    cursor_wanted_ = cursor_cell(screen, now);
    if (cursor_wanted_ != cursor_drawn_) needs_redraw_ = true;
    if (!changed && !needs_redraw_) return;
    if (now < next_frame_ns_) {
        next_service_ns_ = std::min(next_service_ns_, next_frame_ns_);
        return;
    }
    draw_frame(screen, changed);
}

// Times the drawing, so that a slow display is drawn less often.
void SdlHost::draw_frame(const Screen& screen, bool changed) {
    const auto start = std::chrono::steady_clock::now();
    const bool new_pixels = changed && upload(screen);
    if (!new_pixels && !needs_redraw_) return;
    render();
    const std::int64_t cost = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
    if (frames_drawn_ > 1)  // the first frame pays for setting the renderer up
        frame_cost_ns_ = frame_cost_ns_ == 0 ? cost : (frame_cost_ns_ * 7 + cost) / 8;
    next_frame_ns_ = now_ns() + frame_spacing_ns(frame_cost_ns_);
}

void SdlHost::pump_events() {
    SDL_Event event;
    while (sdl().SDL_PollEvent(&event)) handle(event);
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            push_key(Key::close());
            break;
        case SDL_KEYDOWN:
            handle_key_down(event);
            break;
        case SDL_TEXTINPUT:
            handle_text(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(event);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            uploaded_ = false;
            needs_redraw_ = true;
            break;
        default:
            break;
    }
}

void SdlHost::handle_key_down(const SDL_Event& event) {
    const SDL_Keycode sym = event.key.keysym.sym;
    const bool repeat = event.key.repeat != 0;
    if (sym == SDLK_F12 || sym == SDLK_PRINTSCREEN) {
        if (!repeat) screenshot_wanted_ = true;
        return;
    }
    if (repeat && is_function_key(sym)) return;  // a held function key runs its command once
    Key key;
    if (key_of(sym, key)) push_key(key);
}

void SdlHost::handle_text(const char* text) {
    for (const char* c = text; *c; ++c)
        if (*c >= ' ' && *c <= '~') push_key(Key::character(*c));
}

void SdlHost::handle_window_event(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            push_key(Key::close());
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            needs_redraw_ = true;
            break;
        default:
            break;
    }
}

// A full queue drops the key, as a full keyboard buffer would. Closing the window sends one
// SDL_WINDOWEVENT_CLOSE and one SDL_QUIT; the program hears one close.
void SdlHost::push_key(const Key& key) {
    if (queue_count_ == kQueueSize) return;
    if (key.kind == Key::Close && queue_count_ > 0 &&
        queue_[static_cast<std::size_t>((queue_head_ + queue_count_ - 1) % kQueueSize)] == key)
        return;
    queue_[static_cast<std::size_t>((queue_head_ + queue_count_) % kQueueSize)] = key;
    ++queue_count_;
}

// present() runs just before in the program's pump and takes in the events; an empty poll looks
// at the clock itself only now and then, for callers that poll without presenting.
bool SdlHost::poll_key(Key& key) {
    if (queue_count_ == 0) {
        if (++empty_polls_ < kPollsPerClockRead) return false;
        empty_polls_ = 0;
        const std::int64_t now = now_ns();
        if (now < next_service_ns_) return false;
        next_service_ns_ = now + kPumpNs;
        pump_events();
        if (queue_count_ == 0) return false;
    }
    key = queue_[static_cast<std::size_t>(queue_head_)];
    queue_head_ = (queue_head_ + 1) % kQueueSize;
    --queue_count_;
    return true;
}

// Wakes at least every kWaitSliceMs, so that a canvas changed before the wait is drawn once its
// frame is due.
void SdlHost::wait(int timeout_ms) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(timeout_ms, 0));
    for (;;) {
        if (last_screen_)
            service(*last_screen_, now_ns());
        else
            pump_events();
        if (queue_count_ > 0) return;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return;
        SDL_Event event;
        if (sdl().SDL_WaitEventTimeout(
                &event, static_cast<int>(std::min<std::int64_t>(left, kWaitSliceMs))))
            handle(event);
    }
}

// Sends the canvas rows that differ from those shown; false when none do.
bool SdlHost::upload(const Screen& screen) {
    const std::uint8_t* plane = screen.plane();
    shown_screen_ = &screen;
    shown_generation_ = screen.generation();
    int first = 0, last = kScreenHeight - 1;
    if (uploaded_) {
        auto row_differs = [&](int r) {
            const std::size_t at = static_cast<std::size_t>(r * kBytesPerRow);
            return std::memcmp(plane + at, shown_plane_.data() + at, kBytesPerRow) != 0;
        };
        while (first < kScreenHeight && !row_differs(first)) ++first;
        if (first == kScreenHeight) return false;
        while (!row_differs(last)) --last;
    }
    const int top = first_window_row(first);
    const SDL_Rect rect{0, top, kWindowWidth, first_window_row(last + 1) - top};
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return false;
    convert_rows(plane, first, last, static_cast<std::uint8_t*>(pixels), pitch);
    sdl().SDL_UnlockTexture(texture_);
    const std::size_t from = static_cast<std::size_t>(first * kBytesPerRow);
    std::memcpy(shown_plane_.data() + from, plane + from,
                static_cast<std::size_t>((last + 1 - first) * kBytesPerRow));
    uploaded_ = true;
    return true;
}

// Canvas rows first..last into texture memory that begins at the first of their picture rows.
void SdlHost::convert_rows(const std::uint8_t* plane, int first, int last, std::uint8_t* out,
                           int pitch) {
    const int top = first_window_row(first);
    for (int r = first; r <= last; ++r) {
        const std::uint8_t* bytes = plane + r * kBytesPerRow;
        for (int b = 0; b < kBytesPerRow; ++b)
            std::memcpy(&row_[static_cast<std::size_t>(b * 8)], lookup_[bytes[b]].data(),
                        sizeof lookup_[0]);
        for (int y = first_window_row(r); y < first_window_row(r + 1); ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y - top) * pitch, row_.data(),
                        sizeof row_);
    }
}

SdlHost::CursorCell SdlHost::cursor_cell(const Screen& screen, std::int64_t now) {
    if (!screen.input_cursor() || (now / kCursorBlinkNs) % 2 != 0) return {};
    return {screen.cursor_row(), std::min(screen.cursor_col(), kTextCols)};
}

// The cursor as the two lowest pixel rows of its text cell.
void SdlHost::draw_cursor() {
    cursor_drawn_ = cursor_wanted_;
    if (cursor_drawn_.row == 0) return;
    const int underline = (cursor_drawn_.row - 1) * kCellPixels + kCellPixels - 2;
    const int top = first_window_row(underline);
    const SDL_Rect rect{(cursor_drawn_.col - 1) * kCellPixels, top, kCellPixels,
                        first_window_row(underline + 2) - top};
    sdl().SDL_SetRenderDrawColor(renderer_, (lit_rgb_ >> 16) & 0xFF, (lit_rgb_ >> 8) & 0xFF,
                                 lit_rgb_ & 0xFF, 255);
    sdl().SDL_RenderFillRect(renderer_, &rect);
}

void SdlHost::render() {
    sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl().SDL_RenderClear(renderer_);
    sdl().SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    draw_cursor();
    sdl().SDL_RenderPresent(renderer_);
    needs_redraw_ = false;
    ++frames_drawn_;
}

bool SdlHost::capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl().SDL_RenderClear(renderer_);
    sdl().SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    draw_cursor();
    // The whole window, letterbox bars included, in window pixels.
    sdl().SDL_RenderSetLogicalSize(renderer_, 0, 0);
    sdl().SDL_RenderSetViewport(renderer_, nullptr);
    bool ok = sdl().SDL_GetRendererOutputSize(renderer_, &width, &height) == 0;
    if (ok) {
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        ok = sdl().SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                        width * 4) == 0;
        for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    sdl().SDL_RenderSetLogicalSize(renderer_, kWindowWidth, kWindowHeight);
    sdl().SDL_RenderPresent(renderer_);
    return ok;
}

// A new file under a free name: an existing file is never overwritten.
void SdlHost::save_screenshot(const Screen& screen) {
    const std::string stem = screenshot_stem();
    std::string error;
    const std::string bytes = png_bytes(screen, &error);
    std::string path = stem + ".png";
    int err = bytes.empty() ? -1 : write_new_file(path, bytes);
    for (int n = 2; err == EEXIST && n < 100; ++n)
        err = write_new_file(path = stem + "-" + std::to_string(n) + ".png", bytes);
    if (err == 0) {
        last_screenshot_ = path;
        return;
    }
    if (err > 0) error = path + ": " + std::strerror(err);
    std::fprintf(stderr, "orbiline: screenshot not saved: %s\n", error.c_str());
}

void SdlHost::beep() {
    if (!audio_tried_) open_audio();
    if (!audio_device_) return;
    const auto bytes = static_cast<Uint32>(tone_.size() * sizeof tone_[0]);
    if (sdl().SDL_GetQueuedAudioSize(audio_device_) > bytes) return;  // beeps do not pile up
    sdl().SDL_QueueAudio(audio_device_, tone_.data(), bytes);
    sdl().SDL_PauseAudioDevice(audio_device_, 0);
}

ClockReading SdlHost::clock() {
    return system_clock_reading();
}

std::int64_t SdlHost::monotonic_ms() {
    return system_monotonic_ms();
}

std::unique_ptr<Host> make_sdl_host(const WindowOptions& options, std::string* why) {
    return SdlHost::open(options, why);
}

}  // namespace orbiline
