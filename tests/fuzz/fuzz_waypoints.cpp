// WAYPOI.DAT with any contents: loaded at start-up through the item reading of channel 4, then
// every loaded waypoint chosen on the waypoint page and guided to for a sentence. A bad file may
// give fewer or odd waypoints, never a crash or an end of the program.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/errors.h"
#include "control/views.h"
#include "robustness/running_program.h"
#include "support/sentences.h"

namespace {

// A directory of this process's own for the file, made once and removed when the process ends.
struct ScratchDirectory {
    ScratchDirectory() {
        if (::mkdtemp(name) == nullptr) std::abort();
    }
    ~ScratchDirectory() { std::filesystem::remove_all(name); }
    char name[32] = "/tmp/orbiline-fuzz-XXXXXX";
};

std::string scratch_directory() {
    static const ScratchDirectory dir;
    return std::string(dir.name) + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbiline;
    const std::string path = scratch_directory() + "WAYPOI.DAT";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    testing::RunningProgram run;
    try {
        run.p.config.directory_prefix = scratch_directory();
        load_waypoints(run.p);
        if (run.p.waypoints.count < 0 || run.p.waypoints.count > WaypointTable::kMax)
            __builtin_trap();
        toggle_waypoint_page(run.p);
        for (int n = 1; n <= run.p.waypoints.count; ++n) {
            run.host.type(std::string(1, static_cast<char>('A' + n - 1)));
            run.feed(testing::make_sentence());
        }
    } catch (const ChannelError&) {
        __builtin_trap();
    } catch (const ProgramEnd&) {
        __builtin_trap();
    }
    return 0;
}
