#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace orva {

// ORVA_TEST_WAIT_SCALE, for tests only: a factor below 1 that every wait for
// a server shrinks by, so that a test sees hours of an absent server in
// seconds. Without it (or with any other value) a wait stays as it is.
inline std::chrono::milliseconds ScaledForTests(std::chrono::milliseconds wait)
{
    const char* text = std::getenv("ORVA_TEST_WAIT_SCALE");
    const double scale = text ? std::atof(text) : 1.0;
    if (!(scale > 0 && scale < 1))
        return wait;
    const auto scaled = static_cast<long long>(static_cast<double>(wait.count()) * scale);
    return std::chrono::milliseconds(std::max<long long>(1, scaled));
}

}  // namespace orva
