/*
 * Routes a line by its first character and names what decoding made of it.
 */
#include "sources/gpsd_source.h"

namespace orbiline {

bool is_gpsd_line(std::string_view line) {
    return line.starts_with('{');
}

GpsdTaken decode_gpsd_line(std::string_view line, GpsdDecoder& decoder, FixReport& epoch) {
    // Only a TPV returns true, so refines_epoch() speaks of this line.
    if (decoder.take_line(line, epoch))
        return decoder.refines_epoch() ? GpsdTaken::refines_fix : GpsdTaken::opens_fix;
    return decoder.last_kind() == GpsdLineKind::sky ? GpsdTaken::sky : GpsdTaken::other;
}

}  // namespace orbiline
