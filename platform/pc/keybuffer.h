// The BIOS keyboard buffer, as every machine keeps it: a ring of characters
// (an extended key takes two places, 0 and its scan code). A full buffer drops
// new keys, as the BIOS did.
#pragma once

#include <array>
#include <cstdint>

struct KeyBuffer {
    std::array<uint8_t, 64> bytes{};
    int first = 0;
    int count = 0;
    bool Push(uint8_t byte);
    bool PushExtended(uint8_t scanCode);  // both halves or neither
    bool Empty() const { return count == 0; }
    uint8_t Pop();
};
