#include "fix/datum.h"

#include <proj.h>

#include <cmath>
#include <stdexcept>

#include "control/program.h"

namespace orbiline {

namespace {

// Japan and its outlying islands, in degrees: where the transformation is chosen for.
constexpr double kJapanWest = 122.0, kJapanSouth = 20.0, kJapanEast = 154.0, kJapanNorth = 46.0;

}  // namespace

struct DatumService::Impl {
    PJ_CONTEXT* context = nullptr;
    PJ* tokyo_to_wgs84 = nullptr;

    ~Impl() {
        if (tokyo_to_wgs84) proj_destroy(tokyo_to_wgs84);
        if (context) proj_context_destroy(context);
    }

    // The last conversion each way: a receiver standing still reports the same point again and
    // again, and a table of waypoints is converted once per use.
    struct Last {
        bool valid = false;
        LatLon in, out;
    };
    mutable Last last_forward, last_inverse;

    std::optional<LatLon> convert(LatLon in, PJ_DIRECTION direction) const {
        Last& last = direction == PJ_FWD ? last_forward : last_inverse;
        if (last.valid && last.in.latitude_deg == in.latitude_deg &&
            last.in.longitude_deg == in.longitude_deg)
            return last.out;
        const std::optional<LatLon> out = transform(in, direction);
        if (out) last = {true, in, *out};
        return out;
    }

    std::optional<LatLon> transform(LatLon in, PJ_DIRECTION direction) const {
        // EPSG:4301 and EPSG:4326 both take latitude, then longitude.
        PJ_COORD c = proj_coord(in.latitude_deg, in.longitude_deg, 0, HUGE_VAL);
        proj_errno_reset(tokyo_to_wgs84);
        c = proj_trans(tokyo_to_wgs84, direction, c);
        if (proj_errno(tokyo_to_wgs84) != 0 || !std::isfinite(c.v[0]) || !std::isfinite(c.v[1]))
            return std::nullopt;
        return LatLon{c.v[0], c.v[1]};
    }
};

DatumService::DatumService() : impl_(std::make_unique<Impl>()) {
    impl_->context = proj_context_create();
    if (!impl_->context) throw std::runtime_error("PROJ: no context");
    PJ_AREA* japan = proj_area_create();
    proj_area_set_bbox(japan, kJapanWest, kJapanSouth, kJapanEast, kJapanNorth);
    impl_->tokyo_to_wgs84 = proj_create_crs_to_crs(impl_->context, "EPSG:4301", "EPSG:4326", japan);
    proj_area_destroy(japan);
    if (!impl_->tokyo_to_wgs84)
        throw std::runtime_error(
            std::string("PROJ: Tokyo datum to WGS-84: ") +
            proj_context_errno_string(impl_->context, proj_context_errno(impl_->context)));
}

DatumService::~DatumService() = default;

std::optional<LatLon> DatumService::tokyo_to_wgs84(LatLon tokyo) const {
    return impl_->convert(tokyo, PJ_FWD);
}

std::optional<LatLon> DatumService::wgs84_to_tokyo(LatLon wgs84) const {
    return impl_->convert(wgs84, PJ_INV);
}

const DatumService& datum_service(Program& p) {
    if (!p.datum) p.datum = std::make_unique<DatumService>();
    return *p.datum;
}

}  // namespace orbiline
