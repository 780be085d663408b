// Any receiver line, and any values at all in a fix report, written as an NMEA cycle: every
// sentence is "$", fields, a right checksum and CR LF within the standard's 82 characters, and
// the program's own NMEA decoder takes every one of them (none dropped as malformed).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "control/sentence.h"
#include "fix/datum.h"
#include "recording/nmea_writer.h"
#include "sources/nmea.h"
#include "sources/receiver_report.h"

namespace {

void check_cycle(const std::string& cycle) {
    orbiline::NmeaDecoder decoder;
    orbiline::FixReport epoch;
    std::size_t at = 0;
    while (at < cycle.size()) {
        const std::size_t end = cycle.find("\r\n", at);
        if (end == std::string::npos) std::abort();  // a sentence without its line end
        const std::string_view line = std::string_view(cycle).substr(at, end - at);
        const std::size_t star = line.find('*');
        if (line.empty() || line[0] != '$' || star == std::string_view::npos ||
            star + 3 != line.size() || line.size() + 2 > 82)
            std::abort();
        if (orbiline::nmea_checksum(line.substr(1, star - 1)) !=
            std::strtoul(std::string(line.substr(star + 1)).c_str(), nullptr, 16))
            std::abort();
        if (decoder.take_line(line, epoch) == orbiline::NmeaDecoder::Outcome::dropped) {
            std::fprintf(stderr, "dropped: %.*s\n", static_cast<int>(line.size()), line.data());
            std::abort();
        }
        at = end + 2;
    }
}

// Values taken from the input in turn; zeros once it is used up.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <class T>
    T take() {
        T value{};
        const std::size_t n = std::min(sizeof value, size_);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    bool flag() { return take<std::uint8_t>() & 1; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A report with any values the record can hold, NaN and infinities too.
orbiline::FixReport any_report(Bytes in) {
    orbiline::FixReport f;
    f.has_time = in.flag();
    f.hour = in.take<std::int8_t>();
    f.minute = in.take<std::int8_t>();
    f.second = in.take<double>();
    f.has_date = in.flag();
    f.year = in.take<std::int16_t>();
    f.month = in.take<std::int8_t>();
    f.day = in.take<std::int8_t>();
    f.dimension = static_cast<orbiline::FixDimension>(in.take<std::uint8_t>() % 4);
    f.has_position = in.flag();
    f.latitude_deg = in.take<double>();
    f.longitude_deg = in.take<double>();
    f.has_altitude = in.flag();
    f.altitude_msl_m = in.take<double>();
    f.has_speed = in.flag();
    f.speed_mps = in.take<double>();
    f.has_course = in.flag();
    f.course_deg = in.take<double>();
    f.has_hdop = in.flag();
    f.hdop = in.take<double>();
    f.has_pdop = in.flag();
    f.pdop = in.take<double>();
    f.has_satellites_used = in.flag();
    f.satellites_used = in.take<std::int16_t>();
    f.has_satellites = in.flag();
    f.satellite_count = in.take<std::uint8_t>() % (orbiline::FixReport::kMaxSatellites + 1);
    for (std::size_t i = 0; i < f.satellite_count; ++i) {
        orbiline::SatelliteReport& s = f.satellites[i];
        s.prn = in.take<std::int16_t>();
        s.has_elevation = in.flag();
        s.elevation_deg = in.take<std::int16_t>();
        s.has_azimuth = in.flag();
        s.azimuth_deg = in.take<std::int16_t>();
        s.has_snr = in.flag();
        s.snr_dbhz = in.take<float>();
        s.used = in.flag();
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string cycle;
    if (size > 0 && data[0] == 0xFF) {  // the values of a report, as they come
        orbiline::append_nmea_cycle(cycle, any_report(Bytes(data + 1, size - 1)));
    } else {
        static const orbiline::DatumService datum;
        orbiline::SentenceFields fields;
        orbiline::cut_fields(std::string_view(reinterpret_cast<const char*>(data), size), fields);
        orbiline::ReceiverReport report;
        orbiline::receiver_report(fields, datum, report, orbiline::ReportUse::nmea);
        orbiline::append_nmea_cycle(cycle, report.fix);
    }
    check_cycle(cycle);
    return 0;
}
