/*
 * Gives the current time in fractional seconds, from the system clock or from the steady one,
 * which never goes backwards.
 */
#include "eng/Clock.h"

#include <chrono>

namespace eng {

double SystemWallClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemMonotonicClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace eng
