// The computer's own clock and calendar, and a seed that differs at every
// start: what the desktop and the browser hosts answer alike.
#pragma once

#include <cstdint>

// Seconds since local midnight; a leap second (60) reads as 59, as the DOS
// clock never showed it.
uint32_t LocalSecondsOfDay();
// The local date as day | month << 5 | year << 9.
uint32_t LocalPackedDate();
// From the time of day and the system's entropy (the time alone would repeat
// for two starts within a second); `nowMs`: the host's clock, mixed in too.
uint32_t FreshSeedAt(double nowMs);
