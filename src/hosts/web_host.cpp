/*
 * Joins an inner host and the web server into one host: the inner one is shown each screen unless
 * it is silent, and the pages get copies of it. present() decides when a changed canvas is due,
 * and publish() puts it in the shared record and then tells the server. show_fix() stores the fix
 * and marks a frame as owed for it. The published_ fields, stamp_pending_ and the coarse-clock
 * times carry that decision from call to call. start() alone gives a usable host, since the other
 * methods use server_ unchecked.
 */
#include "hosts/web_host.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "fix/fix_report.h"

namespace orbiline {

namespace {

// The coarse clock only advances with the kernel's tick, but it is cheap to read and does not jump
// when the wall clock is set.
std::int64_t coarse_now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

double wall_clock_ms() {
    using namespace std::chrono;
    return static_cast<double>(
               duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) /
           1000.0;
}

WebFixKind kind_of(FixDimension d) {
    switch (d) {
        case FixDimension::none:
            return WebFixKind::none;
        case FixDimension::two_d:
            return WebFixKind::two_d;
        case FixDimension::three_d:
            return WebFixKind::three_d;
        case FixDimension::unknown:
            break;
    }
    return WebFixKind::unknown;
}

// The receiver's own count wins; without one the used flags are counted, within the array even if
// satellite_count is larger.
int used_count(const FixReport& f) {
    if (f.has_satellites_used) return f.satellites_used;
    int used = 0;
    for (std::size_t i = 0; i < f.satellite_count && i < f.satellites.size(); ++i)
        used += f.satellites[i].used ? 1 : 0;
    return used;
}

}  // namespace

std::unique_ptr<WebHost> WebHost::start(std::unique_ptr<Host> inner,
                                        const WebServerOptions& options, std::string* why) {
    // The shared record must exist before the server, which is handed a reference to it. On
    // failure the host is destroyed here, and inner with it, so the caller does not get inner
    // back.
    std::unique_ptr<WebHost> host(new WebHost(std::move(inner), std::make_unique<WebShared>()));
    host->server_ = WebServer::start(options, *host->shared_, why);
    if (!host->server_) return nullptr;
    return host;
}

WebHost::WebHost(std::unique_ptr<Host> inner, std::unique_ptr<WebShared> shared)
    : inner_(std::move(inner)), inner_silent_(inner_->silent()), shared_(std::move(shared)) {}

WebHost::~WebHost() {
    server_.reset();
}

int WebHost::check_points_per_service() const {
    return std::max(kCheckPointsPerService, inner_->check_points_per_service());
}

// A change is handed over once the fix update that made it has ended (or, when none ends, once
// it is a copy spacing old), so that the pages get whole screens, not one caught halfway
// through an update that would hold the finished one back by a frame spacing.
void WebHost::present(const Screen& screen) {
    if (!inner_silent_) inner_->present(screen);
    // Kept for wait() and show_fix(), so the screen must outlive its use here.
    last_screen_ = &screen;
    if (!stamp_pending_ && screen.generation() == published_generation_ &&
        screen.input_cursor() == published_cursor_ && screen.cursor_row() == published_row_ &&
        screen.cursor_col() == published_col_)
        return;
    const std::int64_t now = coarse_now_ns();
    // Only the first unseen change sets the time, so steady drawing cannot put a copy off forever.
    // A change first seen at 100 ms with no fix update goes out at the first check point from 108
    // ms on.
    if (change_seen_ns_ == 0) change_seen_ns_ = now;
    if (now < next_copy_ns_ || (!stamp_pending_ && now < change_seen_ns_ + kCopySpacingNs)) return;
    next_copy_ns_ = now + kCopySpacingNs;
    publish(screen);
}

void WebHost::publish(const Screen& screen) {
    published_generation_ = screen.generation();
    stamp_pending_ = false;
    change_seen_ns_ = 0;
    published_cursor_ = screen.input_cursor();
    published_row_ = screen.cursor_row();
    published_col_ = screen.cursor_col();
    const bool cursor = screen.input_cursor();
    shared_->put_frame(screen.plane(), cursor ? screen.cursor_row() : 0,
                       cursor ? std::min(screen.cursor_col(), kTextCols) : 0);
    server_->frame_ready();
}

bool WebHost::poll_key(Key& key) {
    if (!inner_silent_ && inner_->poll_key(key)) return true;
    return shared_->take_key(key);
}

// The canvas changed just before a wait reaches the pages now, not after it.
void WebHost::wait(int timeout_ms) {
    if (last_screen_ && (stamp_pending_ || last_screen_->generation() != published_generation_)) {
        next_copy_ns_ = coarse_now_ns() + kCopySpacingNs;
        publish(*last_screen_);
    }
    if (inner_silent_) {
        shared_->wait_for_key(timeout_ms);
        return;
    }
    using namespace std::chrono;
    // A page's key cannot wake the inner host, so the wait is cut into slices and the shared keys
    // are looked at after each. A timeout of 25 ms gives slices of about 10, 10 and 5; a negative
    // one gives a single wait of 0.
    const auto deadline = steady_clock::now() + milliseconds(std::max(timeout_ms, 0));
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        inner_->wait(static_cast<int>(std::clamp<std::int64_t>(left, 0, kWaitSliceMs)));
        if (left <= kWaitSliceMs || shared_->keys_waiting()) return;
    }
}

bool WebHost::wants_fix(bool needs_conversion) const {
    if (!needs_conversion) return true;
    const std::int64_t now = coarse_now_ns();
    if (now < next_fix_ns_) return false;
    // A yes uses up the slot, although the method is const: asked at 0, 5 and 8 ms, it answers
    // true, false, true.
    next_fix_ns_ = now + kCopySpacingNs;
    return true;
}

void WebHost::show_fix(const FixReport& f, bool wgs84) {
    WebFix w;
    w.shown = true;
    w.has_time = f.has_time && f.has_date;
    w.year = f.year, w.month = f.month, w.day = f.day;
    w.hour = f.hour, w.minute = f.minute, w.second = f.second;
    w.has_position = f.has_position && wgs84;
    w.lat_deg = f.latitude_deg, w.lon_deg = f.longitude_deg;
    w.has_height = f.has_altitude, w.height_m = f.altitude_msl_m;
    w.has_speed = f.has_speed, w.speed_mps = f.speed_mps;
    w.has_course = f.has_course, w.course_deg = f.course_deg;
    w.kind = kind_of(f.dimension);
    w.has_used = f.has_satellites_used || f.has_satellites;
    w.satellites_used = used_count(f);
    w.satellites_in_view = f.has_satellites ? f.satellite_count : 0;
    shared_->put_fix(w, wall_clock_ms());
    stamp_pending_ = true;
    // The fix update has drawn its screen: handed over now, not at the next check point, which
    // may be a serial wait's slice away.
    const std::int64_t now = coarse_now_ns();
    // Within the copy spacing nothing is sent here; stamp_pending_ stays set, and present() sends
    // once the spacing is over.
    if (last_screen_ && now >= next_copy_ns_) {
        next_copy_ns_ = now + kCopySpacingNs;
        publish(*last_screen_);
    }
}

}  // namespace orbiline
