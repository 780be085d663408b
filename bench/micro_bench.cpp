// Timings of the pieces every sentence goes through: the acceptance test and the field cut, the
// numeric value of field texts, formatted printing (repeated and changing items), a whole fix
// update on a running program, a sentence turned into a GPX track point as orbiline-export
// does it (the Tokyo datum converted by PROJ, the point formatted and written), and into the
// NMEA cycle of --nmea-out.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "canvas/screen.h"
#include "control/fix_update.h"
#include "control/sentence.h"
#include "fix/datum.h"
#include "recording/gpx_track.h"
#include "recording/nmea_writer.h"
#include "robustness/running_program.h"
#include "sources/receiver_report.h"

namespace orbiline {
namespace {

const std::vector<std::string>& drive() {
    static const std::vector<std::string> lines = testing::sample_drive_lines();
    return lines;
}

void BM_AcceptAndCut(benchmark::State& state) {
    SentenceFields fields;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = drive()[i++ % drive().size()];
        if (is_receiver_sentence(line)) cut_fields(line, fields);
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcceptAndCut);

void BM_SentenceToGpx(benchmark::State& state) {
    const DatumService datum;
    GpxTrackWriter writer;
    writer.open("/dev/null", GpxTrackWriter::Flush::batched, "bench");
    SentenceFields fields;
    ReceiverReport report;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = drive()[i++ % drive().size()];
        if (!is_receiver_sentence(line)) continue;
        cut_fields(line, fields);
        receiver_report(fields, datum, report);
        writer.add_point(report.fix);
    }
    writer.finish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SentenceToGpx);

// A sentence turned into the NMEA cycle of --nmea-out: its report for NMEA (the Tokyo datum
// converted, the channels as satellites) and the cycle's text.
void BM_SentenceToNmea(benchmark::State& state) {
    const DatumService datum;
    SentenceFields fields;
    ReceiverReport report;
    std::string cycle;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = drive()[i++ % drive().size()];
        if (!is_receiver_sentence(line)) continue;
        cut_fields(line, fields);
        receiver_report(fields, datum, report, ReportUse::nmea);
        cycle.clear();
        append_nmea_cycle(cycle, report.fix);
        benchmark::DoNotOptimize(cycle.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SentenceToNmea);

void BM_NumericValue(benchmark::State& state) {
    static constexpr std::array<std::string_view, 8> kTexts{"   45", " 60",   "3540", "123",
                                                            "-12.5", "1.2E3", "&HFF", "9E9"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(numeric_value(kTexts[i++ % kTexts.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumericValue);

// The position row: range(0) == 0 prints the same items every time, 1 new seconds each time.
void BM_PrintFormatted(benchmark::State& state) {
    Screen screen;
    const bool changing = state.range(0) != 0;
    float seconds = 12.3f;
    for (auto _ : state) {
        if (changing) seconds = seconds > 59 ? 0.0f : seconds + 0.1f;
        screen.set_cursor(3, 1);
        screen.print_formatted("Position=!##:##:##.#  !###:##:##.#",
                               {"N", 35.0f, 40.0f, seconds, "E", 139.0f, 45.0f, 12.3f}, false);
    }
    benchmark::DoNotOptimize(screen.plane());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintFormatted)->Arg(0)->Arg(1);

// The drive's sentences with a position, over and over: the drive ends where it began.
void BM_UpdateFix(benchmark::State& state) {
    std::vector<std::string> fixes;
    for (const std::string& line : drive())
        if (is_receiver_sentence(line) && line.size() > 20 && line[19] == 'N')
            fixes.push_back(line);
    testing::RunningProgram run;
    std::size_t i = 0;
    for (auto _ : state) {
        run.p.current_line = fixes[i++ % fixes.size()];
        read_receiver_sentence(run.p);
        update_fix(run.p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateFix);

}  // namespace
}  // namespace orbiline

BENCHMARK_MAIN();
