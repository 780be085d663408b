/*
 * Parsing ignores the text, and delivery never calls the given function.
 */
#include "console/keyscript.h"

namespace orbiline {

KeyScript KeyScript::parse(std::string_view) {
    return {};
}
void KeyScript::deliver_due(std::int64_t, std::int64_t, const std::function<void(const Key&)>&) {}

}  // namespace orbiline
