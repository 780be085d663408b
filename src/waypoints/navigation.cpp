/*
 * Works out where the selected waypoint lies from the fix and draws the direction as an arrow. On
 * an update the position texts become seconds of arc, the differences from the fix become
 * kilometres north and east, and these give distance and bearing. The results stay in Navigation,
 * which also carries the last arrow tip from one drawing to the next so that the old arrow can be
 * erased.
 */
#include "waypoints/navigation.h"

#include <cmath>
#include <string_view>

#include "base/numbers.h"
#include "fix/angle_text.h"

namespace orbiline {

namespace {

constexpr int kDialX = 156, kDialY = 99;
constexpr int kForwardMarkTop = 55;
constexpr double kDegreesPerRadian = 57.29577951;

// Seconds of arc of a coordinate text whose degrees take `degree_digits` characters after the
// hemisphere letter; negative when `signed_` and the letter is `negative` (of either case).
float seconds_of(std::string_view text, std::size_t degree_digits, bool signed_, char negative) {
    const AngleText angle = read_angle_text(text, degree_digits);
    const float total = angle.seconds_of_arc();
    const bool south_or_west =
        angle.letter_is(negative) || angle.letter_is(static_cast<char>(negative + 32));
    return signed_ && south_or_west ? -total : total;
}

float offset_km(float target_seconds, float here_seconds, double metres_per_second) {
    return static_cast<float>((target_seconds - here_seconds) * metres_per_second / 1000);
}

// Degrees clockwise from north of the offset (north, east); 0 when the point is here.
float bearing_of(float north, float east) {
    // Due north and south are taken first because the quotient for atan would divide by zero.
    // Otherwise t is the angle from the east-west line: north 1, east 1 gives t = 45 and a bearing
    // of 45; north 1, east -1 gives t = -45 and 315.
    if (east == 0) return north < 0 ? 180.0f : 0.0f;
    const double t = std::atan(static_cast<double>(north) / east) * kDegreesPerRadian;
    return static_cast<float>(east > 0 ? 90 - t : 270 - t);
}

void compute_offsets(const WaypointView& v, const Waypoint& point) {
    Navigation& nav = v.nav;
    const bool signed_ = v.fix.signed_position;
    nav.waypoint_lat_seconds = seconds_of(point.latitude_text, 2, signed_, 'S');
    nav.waypoint_lon_seconds = seconds_of(point.longitude_text, 3, signed_, 'W');
    nav.offset_north_km =
        offset_km(nav.waypoint_lat_seconds, v.fix.lat_total_seconds, v.metres_per_second_lat);
    nav.offset_east_km =
        offset_km(nav.waypoint_lon_seconds, v.fix.lon_total_seconds, v.metres_per_second_lon);
    nav.distance_km = std::sqrt(nav.offset_north_km * nav.offset_north_km +
                                nav.offset_east_km * nav.offset_east_km);
}

}  // namespace

void show_waypoint_direction(const WaypointView& v) {
    Navigation& nav = v.nav;
    // entry() counts from 1, so a waypoint must be selected before this is called; 0 means none.
    compute_offsets(v, v.waypoints.entry(v.page.selected_waypoint));
    nav.bearing = bearing_of(nav.offset_north_km, nav.offset_east_km);
    nav.relative_direction = nav.bearing - v.fix.heading;
    // Bearing 10 with heading 350 gives -340, which becomes 20.
    if (nav.relative_direction < 0) nav.relative_direction += 360;
    v.screen.set_cursor(15, 40);
    v.screen.print_formatted(" ###.## km", {nav.distance_km}, true);
    v.screen.set_cursor(19, 10);
    v.screen.print_formatted("Direction= ###", {nav.relative_direction}, true);
    nav.arrow_direction = to_int16_saturated(nav.relative_direction);
    draw_direction_arrow(v.screen, nav);
}

void draw_forward_dial(Screen& screen, const Navigation& nav, float circle_aspect) {
    screen.draw_circle(kDialX, kDialY, nav.dial_radius, kLit, circle_aspect);
    screen.set_cursor(7, 17);
    screen.print_line("Forward");
}

void draw_direction_arrow(Screen& screen, Navigation& nav) {
    // The old arrow is erased first and the forward mark drawn last: with direction 0 the arrow
    // runs from y 99 to 61 on the mark's own column, so erasing it also blanks part of the mark.
    if (nav.arrow_tip) screen.draw_line(nav.arrow_tip->x, nav.arrow_tip->y, kDialX, kDialY, 0);
    const double a = nav.arrow_direction * kDegreesToRadians;
    const PixelPoint tip{to_int16(kDialX + std::sin(a) * nav.arrow_length_x),
                         to_int16(kDialY - std::cos(a) * nav.arrow_length_y)};
    screen.draw_line(tip.x, tip.y, kDialX, kDialY, kLit);
    nav.arrow_tip = tip;
    screen.draw_line(kDialX, kDialY, kDialX, kForwardMarkTop);
}

}  // namespace orbiline
