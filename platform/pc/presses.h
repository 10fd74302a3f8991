// Short presses made long enough to be seen: a touchpad tap or a quick key
// lasts a few milliseconds, but the programs look at the buttons and at the
// last scan code only once a frame.
#pragma once

#include <array>
#include <cstdint>

// The shortest time a press shows to the program, about three frames.
constexpr double MinPressMs = 40;

// The mouse buttons (bit 0 left, 1 right, 2 middle) as the program sees them.
struct ButtonPresses {
    uint16_t held = 0;               // down on the host now
    uint16_t shown = 0;              // down for the program (a short press still shows)
    std::array<double, 3> downAt{};  // when each button went down, ms
    void Down(uint16_t bit, double nowMs);
    void Up(uint16_t bit, double nowMs);
    uint16_t State(double nowMs);  // applies the releases that are due
    void Clear();
    // A hand that gives whole states at exact times (the scripted timeline): as they are.
    void Set(uint16_t state) { held = shown = state; }
};

// The keyboard controller's last scan code, with a quick key's break code
// held back until its make code was there for MinPressMs.
struct ScanCodes {
    uint8_t code = 0;
    uint8_t pendingBreak = 0;  // 0 when none
    double makeAt = 0;
    void Key(uint8_t make, bool down, double nowMs);
    uint8_t Read(double nowMs);
    // The code as a scripted timeline gives it, at once.
    void Set(uint8_t last) {
        code = last;
        pendingBreak = 0;
    }
};
