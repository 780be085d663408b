// The GPX track writer driven through any sequence of waypoints, tracks, points, comments written
// over the last point and segment ends, with any texts and any values: after every operation the
// file it has written is well-formed XML in well-formed UTF-8 and valid against the GPX 1.1
// schema. libxml2 checks both, as xmllint does: its parser rejects malformed UTF-8 and the
// characters XML forbids, its validator the schema's types (coordinates in range, xs:dateTime
// with real days of the month and seconds below 60, the order of elements).
#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "recording/gpx_track.h"

namespace {

using orbiline::FixDimension;
using orbiline::FixReport;

// The verdicts in this file come from null pointers and return codes, so dropping the messages
// hides no failure.
void ignore_messages(void*, const char*, ...) {}

// A schema that cannot be loaded ends the process here, before a null pointer can reach the
// validator. The schema outlives the parser context it came from, which is why that is freed
// first.
xmlSchemaPtr gpx_schema() {
    xmlSetGenericErrorFunc(nullptr, ignore_messages);
    xmlSchemaParserCtxtPtr parser =
        xmlSchemaNewParserCtxt(ORBILINE_SOURCE_DIR "/tests/data/gpx-1.1.xsd");
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (schema == nullptr) std::abort();
    return schema;
}

// Seeking to the end gives the size and leaves the descriptor's offset there; pread then reads
// from 0 without moving it. A short or failed read aborts, so a text padded with zero bytes is
// never checked.
std::string file_text(int fd) {
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    if (::pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
    return text;
}

// Aborts unless the file is well-formed, valid GPX 1.1.
void check_valid(int fd) {
    // Parsed on the first call and kept until the process ends, since this check runs after every
    // operation.
    static const xmlSchemaPtr schema = gpx_schema();
    const std::string text = file_text(fd);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "track.gpx", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        std::fprintf(stderr, "not well-formed XML:\n%s\n", text.c_str());
        std::abort();
    }
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidErrors(validator, ignore_messages, ignore_messages, nullptr);
    // Zero means valid, a positive value a schema error and a negative one a failure inside
    // libxml2; the test below stops on either.
    const int result = xmlSchemaValidateDoc(validator, doc);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    if (result != 0) {
        std::fprintf(stderr, "not valid GPX 1.1:\n%s\n", text.c_str());
        std::abort();
    }
}

// The first range puts many values close to the limits of latitude and longitude, such as 95 or
// -181. The last draws from the whole finite range of double, so NaN and infinities do not occur
// here.
double any_number(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return in.ConsumeFloatingPointInRange(-200.0, 200.0);
        case 1:
            return in.ConsumeIntegralInRange(-1000, 1000);
        default:
            return in.ConsumeFloatingPoint<double>();
    }
}

// Values are drawn whether or not their flag is set, so an out-of-range number can stand behind a
// false flag as well as a true one.
FixReport any_fix(FuzzedDataProvider& in) {
    FixReport f;
    f.has_position = in.ConsumeBool();
    f.latitude_deg = any_number(in);
    f.longitude_deg = any_number(in);
    f.has_time = in.ConsumeBool();
    // The ranges here reach just past the valid ones: hours -1, 24 and 25, minutes 60 and 61,
    // months 0 and 13, days 0 and 32.
    f.hour = in.ConsumeIntegralInRange<std::int8_t>(-1, 25);
    f.minute = in.ConsumeIntegralInRange<std::int8_t>(-1, 61);
    f.second = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 61) : any_number(in);
    f.has_date = in.ConsumeBool();
    f.year = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int16_t>(1980, 2100)
                              : in.ConsumeIntegral<std::int16_t>();
    f.month = in.ConsumeIntegralInRange<std::int8_t>(-1, 13);
    f.day = in.ConsumeIntegralInRange<std::int8_t>(-1, 32);
    f.dimension = static_cast<FixDimension>(in.ConsumeIntegralInRange(0, 3));
    f.has_altitude = in.ConsumeBool();
    f.altitude_msl_m = any_number(in);
    f.has_speed = in.ConsumeBool();
    f.speed_mps = any_number(in);
    f.has_course = in.ConsumeBool();
    f.course_deg = any_number(in);
    f.has_hdop = in.ConsumeBool();
    f.hdop = any_number(in);
    f.has_pdop = in.ConsumeBool();
    f.pdop = any_number(in);
    f.has_satellites_used = in.ConsumeBool();
    f.satellites_used = in.ConsumeIntegral<std::int16_t>();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int fd = ::memfd_create("track.gpx", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    {
        // The inner block destroys the writer before the descriptor is closed, so its destructor
        // still finds the file open.
        orbiline::GpxTrackWriter writer;
        writer.open_descriptor(fd, orbiline::GpxTrackWriter::Flush::every_point,
                               in.ConsumeRandomLengthString(40));
        check_valid(fd);
        // Once the input is used up the provider returns the lowest value of a range, which would
        // select case 0 again and again; the loop stops there instead.
        for (int op = 0; op < 16 && in.remaining_bytes() > 0; ++op) {
            switch (in.ConsumeIntegralInRange(0, 4)) {
                case 0: {
                    // The fix and the name get statements of their own because C++ leaves the
                    // order of evaluating arguments open. Drawn inside the call, the same input
                    // could give different operations under another compiler.
                    const FixReport fix = any_fix(in);
                    const std::string name = in.ConsumeRandomLengthString(60);
                    writer.add_waypoint(fix, name, in.ConsumeRandomLengthString(60));
                    break;
                }
                case 1: {
                    const std::string name = in.ConsumeRandomLengthString(60);
                    writer.begin_track(name, in.ConsumeRandomLengthString(60));
                    break;
                }
                case 2: {
                    const FixReport fix = any_fix(in);
                    writer.add_point(fix, in.ConsumeRandomLengthString(60));
                    break;
                }
                case 3:
                    writer.rewrite_last_point_desc(in.ConsumeRandomLengthString(60));
                    break;
                default:
                    writer.end_segment();
                    break;
            }
            check_valid(fd);
        }
        writer.finish();
        check_valid(fd);
    }
    ::close(fd);
    return 0;
}
