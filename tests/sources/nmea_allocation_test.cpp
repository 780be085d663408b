// The decoders allocate nothing per line: every operator new of this test binary is counted,
// and a whole capture goes through a decoder without one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fix/datum.h"
#include "recording/nmea_output.h"
#include "recording/nmea_writer.h"
#include "satellites/receiver_rows.h"
#include "sources/gpsd.h"
#include "sources/gpsd_oracle.h"
#include "sources/nmea.h"
#include "sources/receiver_report.h"
#include "support/files.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The form simdjson allocates with: replaced too, so that every delete meets its own new.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace orbiline {
namespace {

TEST(NmeaAllocation, NoneWhileDecoding) {
    const std::string text = testing::read_file(std::string(ORBILINE_SOURCE_DIR) +
                                                "/tests/data/nmea/ublox-neo-m9n-nmea.log");
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(std::string_view(text).substr(start, end - start));
    }
    NmeaDecoder decoder;
    FixReport epoch;
    int epochs = 0;
    const long before = allocations;
    for (std::string_view line : lines) {
        if (decoder.take_line(line, epoch) == NmeaDecoder::Outcome::epoch_complete) ++epochs;
        while (decoder.take_pending(epoch)) ++epochs;
    }
    if (decoder.finish(epoch)) ++epochs;
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(epochs, 61);
}

// gpsd's lines likewise, once the first has loaded libgps: the check of each line reuses its
// buffers, and libgps reads into the decoder's own record.
TEST(GpsdAllocation, NoneWhileDecoding) {
    const std::vector<std::string> lines =
        testing::file_lines(testing::test_data("gpsd-json/skytraq.json"));
    ASSERT_GT(lines.size(), 10u);
    GpsdDecoder decoder;
    FixReport fix;
    decoder.take_line(lines[0], fix);
    int tpvs = 0;
    const long before = allocations;
    for (const std::string& line : lines)
        if (decoder.take_line(line, fix)) ++tpvs;
    EXPECT_EQ(allocations - before, 0);
    EXPECT_GT(tpvs, 5);
}

// NMEA out likewise: a receiver sentence's report, its cycle and its sending, once the first
// cycle has grown the buffers.
TEST(NmeaOutAllocation, NoneWhileWriting) {
    const std::string text =
        testing::read_file(std::string(ORBILINE_SOURCE_DIR) + "/samples/drive.log");
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(std::string_view(text).substr(start, end - start));
        if (end + 1 < text.size() && text[end + 1] == '\n') ++end;
    }
    ASSERT_GT(lines.size(), 3000u);
    const DatumService datum;
    NmeaOutput out;
    out.open(*parse_nmea_target("/dev/null", nullptr));
    SentenceFields fields;
    ReceiverReport report;
    std::string cycle;
    cycle.reserve(4096);  // as the recorder does
    const auto write = [&](std::string_view line) {
        cut_fields(line, fields);
        receiver_report(fields, datum, report, ReportUse::nmea);
        cycle.clear();
        append_nmea_cycle(cycle, report.fix);
        out.send_cycle(cycle);
    };
    write(lines[1000]);  // PROJ is loaded at the first conversion
    const long before = allocations;
    for (std::string_view line : lines) write(line);
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(out.dropped(), 0u);
}

// The receiver page likewise, once its first composition has grown the grid texts' buffers:
// every epoch of a capture composed, UTM and MGRS included.
TEST(ReceiverPageAllocation, NoneWhileComposing) {
    const std::vector<std::string> lines =
        testing::file_lines(testing::test_data("nmea/ublox-neo-m9n-nmea.log"));
    std::vector<FixReport> epochs;
    NmeaDecoder decoder;
    FixReport epoch;
    for (const std::string& line : lines)
        if (decoder.take_line(line, epoch) == NmeaDecoder::Outcome::epoch_complete)
            epochs.push_back(epoch);
    ASSERT_GT(epochs.size(), 50u);
    ReceiverPageText page;
    const auto compose = [&page](const FixReport& fix) {
        ReceiverPageInput in;
        in.report = &fix;
        in.has_satellites = fix.has_satellites;
        in.satellites = fix.satellites.data();
        in.satellite_count = fix.satellite_count;
        compose_receiver_page(in, page);
    };
    compose(epochs.back());
    const long before = allocations;
    for (const FixReport& fix : epochs) compose(fix);
    EXPECT_EQ(allocations - before, 0);
    EXPECT_TRUE(page.grid.valid);
}

}  // namespace
}  // namespace orbiline
