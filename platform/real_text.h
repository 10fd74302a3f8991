// A real number's digits read by the C library's strtod, for a C++ library
// without std::from_chars for reals (the browser build's). It must read
// every text as from_chars does, or a game typed in the browser would not
// replay on the desktop.
#pragma once

#include <string_view>

// `number`: digits already checked (sign excluded). False when the value
// overflows or underflows to zero, as from_chars refuses them; a subnormal
// value is kept, the nearest double as from_chars gives it.
bool RealByStrtod(std::string_view number, double& value);
