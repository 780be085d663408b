// Receiver lines: every line of the input goes through the acceptance test, and an accepted one
// through the cut and a whole fix update on a running program. No line may end the program: a
// numbered error or a program end raised by receiver data is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "control/sentence.h"
#include "robustness/running_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbiline;
    testing::RunningProgram run;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\r', start);
        if (end == std::string::npos) end = input.size();
        try {
            run.feed(input.substr(start, end - start));
        } catch (const ChannelError&) {
            __builtin_trap();
        } catch (const ProgramEnd&) {
            __builtin_trap();
        }
        start = end + 1;
    }
    return 0;
}
