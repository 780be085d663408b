// The error number an operation raises, 0 when it raises none.
#pragma once
#include <functional>

#include "base/errors.h"

namespace orbiline::testing {

inline int error_of(const std::function<void()>& op) {
    try {
        op();
    } catch (const ChannelError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace orbiline::testing
