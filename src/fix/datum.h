// The datum service: positions between the Tokyo datum (EPSG:4301) and WGS-84 (EPSG:4326), by
// the transformation PROJ itself chooses for Japan. Create it once and convert as often as
// needed: PROJ is loaded and its database opened at the first conversion (or load()), so that
// input that needs no conversion needs no PROJ; after that a conversion allocates nothing.
// Angles are degrees, latitude first; heights pass unchanged. A point PROJ cannot convert gives
// nullopt.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace orbiline {

struct LatLon {
    double latitude_deg = 0, longitude_deg = 0;
};

class DatumService {
  public:
    DatumService();
    ~DatumService();
    DatumService(const DatumService&) = delete;
    DatumService& operator=(const DatumService&) = delete;

    // Each of these loads PROJ if it is not loaded yet: they throw MissingLibrary when PROJ is
    // not installed, std::runtime_error with PROJ's own words when the transformation cannot
    // be made.
    void load() const;
    std::optional<LatLon> tokyo_to_wgs84(LatLon tokyo) const;
    std::optional<LatLon> wgs84_to_tokyo(LatLon wgs84) const;

  private:
    struct Impl;
    const Impl& impl() const;
    mutable std::unique_ptr<Impl> impl_;  // made at the first use
};

// The program's datum service in `slot`, made and loaded at the first call (at start-up) and kept
// there for the run.
const DatumService& datum_service(std::unique_ptr<DatumService>& slot);

}  // namespace orbiline
