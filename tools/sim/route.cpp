/*
 * Turns route text into checked points and drives them into one motion sample a second.
 * parse_route goes line by line, taking a trailing name off before the numbers are read and
 * range-checked. drive hands the points to a Driver, which first works out the legs and a passing
 * speed for each point, then moves one vehicle state on in steps of a tenth of a second. Because
 * the passing speeds are settled beforehand, the vehicle can brake in time for a bend or stop that
 * is still ahead.
 */
#include "sim/route.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace orbiline::sim {

namespace {

constexpr double kAccel = 1.2;      // m/s^2 pulling away
constexpr double kBrake = 1.8;      // m/s^2 slowing down, at the most
// Kept below kBrake: the planned curve falls by about 0.15 m/s a step and the car may shed 0.18,
// so it can follow the curve.
constexpr double kPlanBrake = 1.5;  // m/s^2 the braking that stops are planned with
constexpr double kCreep = 0.3;      // m/s: the last metres before a stop
constexpr double kStep = 0.1;       // s: integration step
// Must stay 1 / kStep, or samples would no longer be one second apart.
constexpr int kStepsPerSecond = 10;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct Leg {
    double length = 0;   // m
    double bearing = 0;  // degrees
    double cruise = 0;   // m/s
};

// Measures b in the local east-north plane at a, both at height 0, so slopes do not lengthen a
// leg. With east as the first atan2 argument, a point due east gives 90 degrees.
Leg make_leg(const RoutePoint& a, const RoutePoint& b) {
    const Geodetic from{a.lat_deg, a.lon_deg, 0};
    const Vec3 to = ecef_to_enu(geodetic_to_ecef({b.lat_deg, b.lon_deg, 0}), from);
    return {std::hypot(to.x, to.y), wrap_degrees(std::atan2(to.x, to.y) / kDegrees),
            a.speed_kmh / 3.6};
}

// Highest speed (m/s) through a bend of the given angle.
double turn_limit(double turn_deg) {
    if (turn_deg <= 15) return kNoLimit;
    // A right angle gives f = 0.5 and 10 + 12.5 = 22.5 km/h, or 6.25 m/s; a full reversal gives 10
    // km/h.
    const double f = 1 - turn_deg / 180;
    return (10 + 50 * f * f) / 3.6;
}

// Takes the shorter way round: bearings 350 and 10 differ by 20 degrees, not 340.
double turn_between(double b1, double b2) {
    const double d = std::abs(wrap_degrees(b2 - b1));
    return d > 180 ? 360 - d : d;
}

// Speed (m/s) at which the vehicle passes each point, consistent with braking and pulling away.
std::vector<double> node_speeds(const std::vector<RoutePoint>& route,
                                const std::vector<Leg>& legs) {
    const size_t n = route.size();
    // The first and last points and those with a pause keep this 0, which makes them stops.
    std::vector<double> v(n, 0.0);
    for (size_t j = 1; j + 1 < n; ++j) {
        if (route[j].pause_s > 0) continue;
        v[j] = std::min({legs[j - 1].cruise, legs[j].cruise,
                         turn_limit(turn_between(legs[j - 1].bearing, legs[j].bearing))});
    }
    // Backward, since each cap needs the final value of the point after it: 75 m before a stop the
    // speed may be at most sqrt(2 * 1.5 * 75) = 15 m/s.
    for (size_t j = n - 1; j-- > 0;)
        v[j] = std::min(v[j], std::sqrt(v[j + 1] * v[j + 1] + 2 * kPlanBrake * legs[j].length));
    // Forward, the same for pulling away: 60 m after a stop at most sqrt(2 * 1.2 * 60) = 12 m/s. A
    // speed lowered here stays at or above v[j], so the braking caps still hold.
    for (size_t j = 0; j + 1 < n; ++j)
        v[j + 1] = std::min(v[j + 1], std::sqrt(v[j] * v[j] + 2 * kAccel * legs[j].length));
    return v;
}

// The vehicle while it drives: which leg, how far along it, how fast, how long it still stands.
struct Vehicle {
    size_t leg = 0;
    double along = 0, speed = 0, standing = 0, heading = 0;
    bool arrived = false;
};

class Driver {
  public:
    // Needs at least two points, which drive checks before it builds one.
    Driver(const std::vector<RoutePoint>& route, double lead_in)
        : route_(route), legs_(route.size() - 1) {
        for (size_t i = 0; i + 1 < route.size(); ++i) legs_[i] = make_leg(route[i], route[i + 1]);
        node_v_ = node_speeds(route, legs_);
        car_.standing = lead_in + route.front().pause_s;
        car_.heading = legs_.front().bearing;
    }

    // Arriving is not enough: the pause at the last point has to run out too, so it is sampled as
    // well.
    bool finished() const { return car_.arrived && car_.standing <= 0; }

    MotionSample sample() const {
        const RoutePoint& a = route_[car_.leg];
        const RoutePoint& b = route_[car_.leg + 1];
        const double f = legs_[car_.leg].length > 0 ? car_.along / legs_[car_.leg].length : 0;
        const Geodetic at{a.lat_deg + f * (b.lat_deg - a.lat_deg),
                          a.lon_deg + f * (b.lon_deg - a.lon_deg),
                          a.height_m + f * (b.height_m - a.height_m)};
        return {at, car_.speed * 3.6, car_.heading};
    }

    void step() {
        if (car_.standing > 0) {
            car_.standing -= kStep;
            car_.speed = 0;
            return;
        }
        if (car_.arrived) return;
        const Leg& leg = legs_[car_.leg];
        const double exit = node_v_[car_.leg + 1];
        const double left = std::max(0.0, leg.length - car_.along);
        // With a stop 3 m ahead the cap is sqrt(2 * 1.5 * 3) = 3 m/s. kCreep takes over for about
        // the last 3 cm, where the root would fall towards 0.
        const double allowed =
            std::max(kCreep, std::min(leg.cruise, std::sqrt(exit * exit + 2 * kPlanBrake * left)));
        car_.speed = car_.speed < allowed ? std::min(car_.speed + kAccel * kStep, allowed)
                                          : std::max(allowed, car_.speed - kBrake * kStep);
        car_.along += car_.speed * kStep;
        // A leg of no length has no direction, so the heading of the leg before is kept.
        if (leg.length > 0) car_.heading = leg.bearing;
        if (car_.along >= leg.length) arrive(car_.along - leg.length);
    }

  private:
    void arrive(double beyond) {
        const size_t node = car_.leg + 1;
        const bool last = node + 1 == route_.size();
        // A point can have speed 0 without a pause, for example when a leg of no length joins it
        // to a stop.
        if (last || route_[node].pause_s > 0 || node_v_[node] == 0) {
            car_.along = legs_[car_.leg].length;
            car_.speed = 0;
            car_.standing = route_[node].pause_s;
            if (last) {
                // The leg index stays on the last leg, because sample reads the point after it.
                car_.arrived = true;
                return;
            }
            beyond = 0;
        }
        // When passing without a stop, the distance overshot in this step carries over into the
        // next leg.
        ++car_.leg;
        car_.along = beyond;
    }

    const std::vector<RoutePoint>& route_;
    std::vector<Leg> legs_;
    std::vector<double> node_v_;
    Vehicle car_;
};

bool separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r';
}

// Takes a trailing word that is not a number (the point's name) off the line.
std::string name_of(std::string_view& line) {
    size_t end = line.size();
    while (end > 0 && separator(line[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && !separator(line[begin - 1])) --begin;
    const std::string_view word = line.substr(begin, end - begin);
    // A word that starts like a number stays on the line. With "35.6 139.7 10 40 Park" the name
    // comes off and four numbers remain, so a name needs no pause before it.
    if (word.empty() || (word[0] >= '0' && word[0] <= '9') || word[0] == '-' || word[0] == '+' ||
        word[0] == '.')
        return {};
    line = line.substr(0, begin);
    return std::string(word);
}

// Splits a line into numbers separated by blanks, tabs or commas.
bool numbers_of(std::string_view line, std::vector<double>& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() &&
               (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r'))
            ++i;
        if (i == line.size()) break;
        double value = 0;
        const char* first = line.data() + i;
        const auto [end, ec] = std::from_chars(first, line.data() + line.size(), value);
        // from_chars also accepts "inf" and "nan", which the finite check turns away; it takes no
        // leading '+', so "+35" fails.
        if (ec != std::errc{} || !std::isfinite(value)) return false;
        out.push_back(value);
        i += static_cast<size_t>(end - first);
        // A number must end at a separator or the line's end: "12abc" is rejected.
        if (i < line.size() && !separator(line[i])) return false;
    }
    return true;
}

std::optional<RoutePoint> point_of(const std::vector<double>& n, std::string& message) {
    if (n.size() < 4 || n.size() > 5) {
        message = "expected LAT LON HEIGHT SPEED [PAUSE [NAME]]";
        return std::nullopt;
    }
    RoutePoint p{n[0], n[1], n[2], n[3], n.size() == 5 ? n[4] : 0, {}};
    if (std::abs(p.lat_deg) > 89 || std::abs(p.lon_deg) > 180)
        message = "latitude or longitude out of range";
    else if (std::abs(p.height_m) > 9999)
        message = "height out of range";
    else if (p.speed_kmh < 0 || p.speed_kmh > 999)
        message = "speed out of range (0..999 km/h)";
    else if (p.pause_s < 0 || p.pause_s > 86400)
        message = "pause out of range (0..86400 s)";
    else
        return p;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<RoutePoint>> parse_route(std::string_view text, RouteError& error) {
    std::vector<RoutePoint> route;
    std::vector<double> numbers;
    int line_no = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack its newline; then the whole rest is consumed and the loop ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++line_no;
        line = line.substr(0, line.find('#'));
        std::string name = name_of(line);
        if (!numbers_of(line, numbers)) {
            error = {line_no, "not a number"};
            return std::nullopt;
        }
        if (numbers.empty()) continue;
        const auto point = point_of(numbers, error.message);
        if (!point) {
            error.line = line_no;
            return std::nullopt;
        }
        route.push_back(*point);
        route.back().name = std::move(name);
    }
    if (route.size() < 2) {
        error = {0, "a route needs at least two points"};
        return std::nullopt;
    }
    for (size_t i = 0; i + 1 < route.size(); ++i)
        if (route[i].speed_kmh <= 0) {
            error = {0, "every point but the last needs a speed above 0"};
            return std::nullopt;
        }
    return route;
}

std::vector<MotionSample> drive(const std::vector<RoutePoint>& route, double lead_in_seconds) {
    std::vector<MotionSample> samples;
    if (route.size() < 2) return samples;
    Driver driver(route, lead_in_seconds);
    for (;;) {
        samples.push_back(driver.sample());
        if (driver.finished()) break;
        for (int i = 0; i < kStepsPerSecond; ++i) driver.step();
    }
    return samples;
}

}  // namespace orbiline::sim
