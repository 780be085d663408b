#include "fix/datum.h"

#include <proj.h>

#include <cmath>
#include <stdexcept>

#include "platform/shared_library.h"

namespace orbiline {

namespace {

// Japan and its outlying islands, in degrees: where the transformation is chosen for.
constexpr double kJapanWest = 122.0, kJapanSouth = 20.0, kJapanEast = 154.0, kJapanNorth = 46.0;

// Every PROJ function the service calls: add one here and it is in the table and loaded.
#define ORBILINE_PROJ_FUNCTIONS(F) \
    F(proj_context_create)         \
    F(proj_context_destroy)        \
    F(proj_context_errno)          \
    F(proj_context_errno_string)   \
    F(proj_area_create)            \
    F(proj_area_set_bbox)          \
    F(proj_area_destroy)           \
    F(proj_create_crs_to_crs)      \
    F(proj_destroy)                \
    F(proj_errno_reset)            \
    F(proj_errno)                  \
    F(proj_trans)

struct ProjFunctions {
    ORBILINE_PROJ_FUNCTIONS(ORBILINE_LIBRARY_MEMBER)
};

// PROJ, loaded when the first service is made: a run that converts nothing does not pay for
// loading PROJ and the many libraries it needs. The library stays mapped once loaded.
ORBILINE_LIBRARY_LOADER(load_proj, ProjFunctions, kProjLibrary, ORBILINE_PROJ_FUNCTIONS)

}  // namespace

struct DatumService::Impl {
    ProjFunctions proj = load_proj();
    PJ_CONTEXT* context = nullptr;
    PJ* tokyo_to_wgs84 = nullptr;

    Impl() {
        context = proj.proj_context_create();
        if (!context) throw std::runtime_error("PROJ: no context");
        PJ_AREA* japan = proj.proj_area_create();
        proj.proj_area_set_bbox(japan, kJapanWest, kJapanSouth, kJapanEast, kJapanNorth);
        tokyo_to_wgs84 = proj.proj_create_crs_to_crs(context, "EPSG:4301", "EPSG:4326", japan);
        proj.proj_area_destroy(japan);
        if (!tokyo_to_wgs84)
            throw std::runtime_error(
                std::string("PROJ: Tokyo datum to WGS-84: ") +
                proj.proj_context_errno_string(context, proj.proj_context_errno(context)));
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (tokyo_to_wgs84) proj.proj_destroy(tokyo_to_wgs84);
        if (context) proj.proj_context_destroy(context);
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
        PJ_COORD c{};
        c.v[0] = in.latitude_deg;
        c.v[1] = in.longitude_deg;
        c.v[3] = HUGE_VAL;
        proj.proj_errno_reset(tokyo_to_wgs84);
        c = proj.proj_trans(tokyo_to_wgs84, direction, c);
        if (proj.proj_errno(tokyo_to_wgs84) != 0 || !std::isfinite(c.v[0]) ||
            !std::isfinite(c.v[1]))
            return std::nullopt;
        return LatLon{c.v[0], c.v[1]};
    }
};

DatumService::DatumService() = default;
DatumService::~DatumService() = default;

const DatumService::Impl& DatumService::impl() const {
    if (!impl_) impl_ = std::make_unique<Impl>();
    return *impl_;
}

void DatumService::load() const {
    impl();
}

std::optional<LatLon> DatumService::tokyo_to_wgs84(LatLon tokyo) const {
    return impl().convert(tokyo, PJ_FWD);
}

std::optional<LatLon> DatumService::wgs84_to_tokyo(LatLon wgs84) const {
    return impl().convert(wgs84, PJ_INV);
}

const DatumService& datum_service(std::unique_ptr<DatumService>& slot) {
    if (!slot) slot = std::make_unique<DatumService>();
    slot->load();
    return *slot;
}

}  // namespace orbiline
