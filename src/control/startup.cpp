#include "control/startup.h"

#include "control/program.h"

namespace orbiline {

void start_up(Program& p) {
    start_running(p);
}
void start_running(Program& p) {
    main_cycle(p);
}
void initialise_settings(Program&) {}

}  // namespace orbiline
