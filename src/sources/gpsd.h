// The gpsd source's decoding: one line of gpsd's watch-mode JSON at a time, parsed by libgps,
// into the source-neutral FixReport. A TPV completes a fix: time, position, altMSL (or alt from
// daemons before altMSL), speed, track and mode, and for the receiver page its status, eph,
// epv, epx, epy, geoidSep, dgpsAge and dgpsSta. The satellites and the DOPs come from the
// latest SKY: a satellite that gpsd lists once per signal counts once, with its strongest
// signal and each signal apart, its system and own number from gnssid and svid; a SKY without
// satellites keeps the satellites of the one before (every report after the first SKY with
// satellites carries them, none before). A TPV without a valid position (mode 0 or 1, a value
// out of range) still completes a report, with has_position false.
// An epoch is one time: gpsd sends several TPVs for it as the sentences of the receiver's cycle
// come, each a fuller word on it; refines_epoch() says a TPV has the time of the TPV before it,
// so it refines that epoch's fix and starts none. A TPV without a time starts an epoch of its own.
// Every class and field not named here is ignored, whatever protocol version the daemon speaks.
// Lines that are not one whole JSON object (cut, not JSON, longer than gpsd ever sends) are
// dropped.
// The decoder allocates once, when made; decoding a line allocates nothing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fix/fix_report.h"

namespace orbiline {

// What the last line was: the live log keeps every TPV and SKY as gpsd sent it.
enum class GpsdLineKind : std::uint8_t { dropped, other, sky, tpv };

class GpsdDecoder {
  public:
    // gpsd's longest object is 10240 characters with its line end; libgps buffers twice that.
    static constexpr std::size_t kMaxLineChars = 20480;

    GpsdDecoder();
    ~GpsdDecoder();
    GpsdDecoder(GpsdDecoder&&) noexcept;
    GpsdDecoder& operator=(GpsdDecoder&&) noexcept;

    // Takes one line (its CR LF may be there or not). Returns true when it was a TPV: then fix
    // holds the whole report. Otherwise fix is left as it was.
    bool take_line(std::string_view json_line, FixReport& fix);
    GpsdLineKind last_kind() const { return last_kind_; }
    // True when the last SKY listed satellites (not only DOPs).
    bool sky_listed_satellites() const { return sky_listed_; }
    // True when the last TPV has the time of the TPV before it.
    bool refines_epoch() const { return refines_epoch_; }

  private:
    struct Parsed;
    bool parse(std::string_view json_line);
    void take_sky();
    void fill_report(FixReport& fix) const;
    void mark_epoch();

    std::unique_ptr<Parsed> parsed_;
    GpsdLineKind last_kind_ = GpsdLineKind::dropped;
    bool refines_epoch_ = false;
    bool sky_listed_ = false;
    bool has_epoch_time_ = false;
    std::int64_t epoch_seconds_ = 0, epoch_nanoseconds_ = 0;
    bool has_satellites_ = false;
    std::uint16_t satellite_count_ = 0;
    std::array<SatelliteReport, FixReport::kMaxSatellites> satellites_{};
    bool has_hdop_ = false, has_pdop_ = false;
    double hdop_ = 0, pdop_ = 0;
    SentValue vdop_, tdop_, gdop_;
};

}  // namespace orbiline
