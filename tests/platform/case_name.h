// Names a parameterised test case after the `name` member of its parameter.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace orbiline::testing {

struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

}  // namespace orbiline::testing
