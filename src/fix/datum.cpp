#include "fix/datum.h"

#include <dlfcn.h>
#include <proj.h>

#include <cmath>
#include <stdexcept>

#include "control/program.h"

namespace orbiline {

namespace {

// Japan and its outlying islands, in degrees: where the transformation is chosen for.
constexpr double kJapanWest = 122.0, kJapanSouth = 20.0, kJapanEast = 154.0, kJapanNorth = 46.0;

// PROJ, loaded when the first service is made: a run that converts nothing does not pay for
// loading PROJ and the many libraries it needs. The library stays mapped once loaded.
class ProjLibrary {
  public:
    ProjLibrary() : handle_(dlopen(ORBILINE_PROJ_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        if (!handle_) throw std::runtime_error(std::string("PROJ: ") + dlerror());
    }
    ~ProjLibrary() { dlclose(handle_); }
    ProjLibrary(const ProjLibrary&) = delete;
    ProjLibrary& operator=(const ProjLibrary&) = delete;

    template <typename Function>
    Function* function(const char* name) const {
        void* address = dlsym(handle_, name);
        if (!address) throw std::runtime_error(std::string("PROJ: no ") + name);
        return reinterpret_cast<Function*>(address);
    }

  private:
    void* handle_;
};

#define ORBILINE_PROJ_FUNCTION(name) \
    decltype(&::name) name = library.function<decltype(::name)>(#name)

// The PROJ functions the service calls, under their own names.
struct ProjFunctions {
    ProjLibrary library;
    ORBILINE_PROJ_FUNCTION(proj_context_create);
    ORBILINE_PROJ_FUNCTION(proj_context_destroy);
    ORBILINE_PROJ_FUNCTION(proj_context_errno);
    ORBILINE_PROJ_FUNCTION(proj_context_errno_string);
    ORBILINE_PROJ_FUNCTION(proj_area_create);
    ORBILINE_PROJ_FUNCTION(proj_area_set_bbox);
    ORBILINE_PROJ_FUNCTION(proj_area_destroy);
    ORBILINE_PROJ_FUNCTION(proj_create_crs_to_crs);
    ORBILINE_PROJ_FUNCTION(proj_destroy);
    ORBILINE_PROJ_FUNCTION(proj_errno_reset);
    ORBILINE_PROJ_FUNCTION(proj_errno);
    ORBILINE_PROJ_FUNCTION(proj_trans);
};

#undef ORBILINE_PROJ_FUNCTION

}  // namespace

struct DatumService::Impl {
    ProjFunctions proj;
    PJ_CONTEXT* context = nullptr;
    PJ* tokyo_to_wgs84 = nullptr;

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

DatumService::DatumService() : impl_(std::make_unique<Impl>()) {
    const ProjFunctions& proj = impl_->proj;
    impl_->context = proj.proj_context_create();
    if (!impl_->context) throw std::runtime_error("PROJ: no context");
    PJ_AREA* japan = proj.proj_area_create();
    proj.proj_area_set_bbox(japan, kJapanWest, kJapanSouth, kJapanEast, kJapanNorth);
    impl_->tokyo_to_wgs84 =
        proj.proj_create_crs_to_crs(impl_->context, "EPSG:4301", "EPSG:4326", japan);
    proj.proj_area_destroy(japan);
    if (!impl_->tokyo_to_wgs84)
        throw std::runtime_error(std::string("PROJ: Tokyo datum to WGS-84: ") +
                                 proj.proj_context_errno_string(
                                     impl_->context, proj.proj_context_errno(impl_->context)));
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
