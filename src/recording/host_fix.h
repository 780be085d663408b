// The fix update's step for a host that shows the fix beside the screen (the web server's
// GET /fix): the fix just shown, in the units of the world, whatever its source.
#pragma once

namespace orbiline {

struct Program;

void show_fix_on_host(Program& p);

}  // namespace orbiline
