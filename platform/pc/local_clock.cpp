// The local clock and calendar through the C library, and a fresh seed.
#include "platform/pc/local_clock.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "platform/pc/host.h"

namespace {

// The clock is read many times a second and the calendar changes once a
// second: the last second's calendar is kept (in the browser a calendar costs
// a JavaScript date).
std::tm LocalNow() {
    thread_local std::time_t keptAt = -1;
    thread_local std::tm kept{};
    std::time_t now = std::time(nullptr);
    if (now != keptAt) {
        kept = std::tm{};
#ifdef _WIN32
        localtime_s(&kept, &now);
#else
        localtime_r(&now, &kept);
#endif
        keptAt = now;
    }
    return kept;
}

}  // namespace

uint32_t LocalSecondsOfDay() {
    std::tm now = LocalNow();
    // Uncapped, 23:59:60 would make 86400, which GetTimeOfDay wraps to midnight; capped it stays
    // 86399.
    return static_cast<uint32_t>(now.tm_hour * 3600 + now.tm_min * 60 + std::min(now.tm_sec, 59));
}

uint32_t LocalPackedDate() {
    std::tm now = LocalNow();
    // tm_year counts from 1900 and tm_mon from 0: 15 March 2024 packs as 1036288 + 96 + 15 =
    // 1036399.
    return static_cast<uint32_t>((now.tm_year + 1900) << 9 | (now.tm_mon + 1) << 5 | now.tm_mday);
}

uint32_t Host::SecondsOfDay() {
    return LocalSecondsOfDay();
}

uint32_t Host::PackedDate() {
    return LocalPackedDate();
}

uint32_t Host::FreshSeed() {
    return FreshSeedAt(NowMs());
}

uint32_t FreshSeedAt(double nowMs) {
    std::random_device device;
    // Microseconds go through 64 bits because converting a double too large for uint32_t directly
    // is undefined; the low 32 bits remain.
    std::seed_seq mix{static_cast<uint32_t>(std::time(nullptr)), device(), device(),
                      static_cast<uint32_t>(static_cast<uint64_t>(nowMs * 1000))};
    uint32_t seed = 0;
    mix.generate(&seed, &seed + 1);
    return seed;
}
