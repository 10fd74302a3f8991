// The BIOS keyboard buffer's ring.
#include "platform/pc/keybuffer.h"

bool KeyBuffer::Push(uint8_t byte) {
    if (count == static_cast<int>(bytes.size()))
        return false;  // full: the BIOS beeped and dropped it
    bytes[(first + count) % bytes.size()] = byte;
    ++count;
    return true;
}

bool KeyBuffer::PushExtended(uint8_t scanCode) {
    // Half an extended key would turn its scan code into a typed character.
    if (count + 2 > static_cast<int>(bytes.size())) return false;
    Push(0);
    Push(scanCode);
    return true;
}

uint8_t KeyBuffer::Pop() {
    if (count == 0) return 0;
    uint8_t byte = bytes[first];
    first = (first + 1) % static_cast<int>(bytes.size());
    --count;
    return byte;
}
