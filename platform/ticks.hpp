// Millisecond tick counter for timing (monotonic: never goes back with the wall clock).
#ifndef GK_PLATFORM_TICKS_HPP
#define GK_PLATFORM_TICKS_HPP

#include <cstdint>

namespace gk::platform {

// Milliseconds since an arbitrary fixed start (the system's boot on this platform).
std::uint64_t tick_ms();

}  // namespace gk::platform

#endif
