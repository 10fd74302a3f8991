// Short presses made long enough to be seen.
#include "platform/pc/presses.h"

namespace {
// Bits 1, 2 and 4 take slots 0, 1 and 2 of downAt; any other value also lands in slot 2.
int Index(uint16_t bit) {
    return bit == 1 ? 0 : bit == 2 ? 1 : 2;
}
}  // namespace

void ButtonPresses::Down(uint16_t bit, double nowMs) {
    if (bit == 0) return;
    held |= bit;
    shown |= bit;
    downAt[Index(bit)] = nowMs;
}

void ButtonPresses::Up(uint16_t bit, double nowMs) {
    if (bit == 0) return;
    held &= static_cast<uint16_t>(~bit);
    // A press that has already lasted MinPressMs leaves `shown` here; a shorter one waits for a
    // later State call.
    State(nowMs);
}

uint16_t ButtonPresses::State(double nowMs) {
    // Pressed at 100 ms and released at 105, a button stays shown until the first call at 140 or
    // later.
    for (uint16_t bit : {uint16_t(1), uint16_t(2), uint16_t(4)})
        if ((shown & bit) && !(held & bit) && nowMs - downAt[Index(bit)] >= MinPressMs)
            shown &= static_cast<uint16_t>(~bit);
    return shown;
}

void ButtonPresses::Clear() {
    held = 0;
    shown = 0;
}

void ScanCodes::Key(uint8_t make, bool down, double nowMs) {
    if (down) {
        code = make;
        makeAt = nowMs;
        pendingBreak = 0;  // a newer key: what was held back is no longer the last code
        return;
    }
    uint8_t breakCode = static_cast<uint8_t>(make | 0x80);
    // Only the key still in `code` has its break delayed, until a Read finds MinPressMs passed
    // since makeAt.
    if (code == make && nowMs - makeAt < MinPressMs)
        pendingBreak = breakCode;
    else {
        code = breakCode;
        pendingBreak = 0;
    }
}

uint8_t ScanCodes::Read(double nowMs) {
    if (pendingBreak != 0 && nowMs - makeAt >= MinPressMs) {
        code = pendingBreak;
        pendingBreak = 0;
    }
    return code;
}
