/*
 * Reads the time from a fixed value when one is set, otherwise from the system.
 */
#include "engine/base/Clock.h"

namespace eng {

std::time_t Clock::now() const {
    if (fixed_)
        return *fixed_;
    return std::time(nullptr);
}

std::tm Clock::localTime() const {
    std::time_t t = now();
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

}  // namespace eng
