// Level codes: the four letters of a level are the code multiplier raised to
// the level number, modulo 65536, written in base 26 from A, lowest digit first.
#include "levels/codes.h"

// 0x9E3D is 5 modulo 8, so its powers repeat only after 16384 steps: levels 1
// to 999 each get a code of their own.
const uint16_t codeMultiplier = 0x9E3D;

std::string MakeLevelCode(uint16_t levelNumber) {
    uint16_t value = 1;
    for (uint16_t i = 0; i < levelNumber; ++i) value = uint16_t(uint32_t(value) * codeMultiplier);
    std::string code(4, 'A');
    for (char& letter : code) {
        letter = char('A' + value % 26);
        value = uint16_t(value / 26);
    }
    return code;
}

uint16_t LevelFromCode(std::string_view text) {
    if (text.size() < 4) return 0;
    // A character outside A to Z is not refused: it only makes another target,
    // formed in 16 bits as the codes are.
    uint16_t target = 0;
    uint16_t weight = 1;
    for (int i = 0; i < 4; ++i) {
        target = uint16_t(target + uint16_t((uint8_t(text[i]) - 65) * weight));
        weight = uint16_t(weight * 26);
    }
    uint16_t value = 1;
    for (uint16_t level = 1; level <= 999; ++level) {
        value = uint16_t(uint32_t(value) * codeMultiplier);
        if (value == target) return level;
    }
    return 0;
}
