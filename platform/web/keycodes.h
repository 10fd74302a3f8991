// The browser's names of keys (KeyboardEvent.code) as USB HID usages, the
// numbers the key tables are written in.
#pragma once

#include <cstdint>
#include <string_view>

// The usage of the key at that position (page 7), 0 for a name the PC keyboard had no key for.
uint16_t UsageFromKeyCode(std::string_view code);
