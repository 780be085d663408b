// Receiver lines with any contents turned into GPX track points: whatever the line, the point
// with the text around it is well-formed XML and its longitude lies within [-180, 180).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "control/sentence.h"
#include "fix/datum.h"
#include "recording/gpx_text.h"
#include "sources/receiver_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orbiline::DatumService datum;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    orbiline::SentenceFields fields;
    orbiline::cut_fields(line, fields);
    orbiline::ReceiverReport report;
    orbiline::receiver_report(fields, datum, report);
    if (!orbiline::gpx_position_ok(report.fix)) return 0;
    std::string xml;
    orbiline::append_point_head(xml, "trkpt", report.fix);
    orbiline::append_text_element(xml, "desc", line);
    orbiline::append_point_rest(xml, "trkpt", report.fix);
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) std::abort();
    const double lon = doc.child("trkpt").attribute("lon").as_double();
    if (!(lon >= -180 && lon < 180)) std::abort();
    return 0;
}
