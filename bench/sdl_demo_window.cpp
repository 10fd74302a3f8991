// A hand check of the real machine (not a benchmark): a colour pattern, a
// bar that follows the mouse as the game's paddle does, the pointer's arrow,
// a beep on each left click, typed keys, pointer moves and the frame rate on stdout. Esc ends it.
//   bench_sdl_demo_window [--scale N] [--no-aspect] [--fullscreen] [--rate N]
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/run.h"

namespace {
void Body() {
    SeedRandom();
    if (!MouseReset()) {
        WriteTextLine("Need a mouse !");
        EndProgram(0);
    }
    SetGraphicsMode();
    MouseSetSensitivity(25, 25);
    for (int i = 0; i < 256; ++i)
        SetDacEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 2),
                    static_cast<uint8_t>((i * 3) & 63), static_cast<uint8_t>(63 - (i >> 2)));
    SetDacEntry(255, 63, 63, 63);
    uint8_t* screen = ScreenMemory();
    MouseShow();
    uint16_t previousButtons = 0;
    uint16_t previousX = 0, previousY = 0;
    auto since = std::chrono::steady_clock::now();
    for (uint32_t frame = 0;; ++frame) {
        // The pace PaceFrame keeps, every 350 frames (5 s at 70 per second).
        if (frame % 350 == 0 && frame > 0) {
            auto now = std::chrono::steady_clock::now();
            std::printf("frames per second: %.2f\n",
                        350 / std::chrono::duration<double>(now - since).count());
            std::fflush(stdout);
            since = now;
        }
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                screen[y * 320 + x] = static_cast<uint8_t>((x + y + frame) & 0xFE);
        // A 20x5 bar at the mouse's x (taken as a column, as the game does) and y.
        int barX = MouseX() > 299 ? 299 : MouseX();
        int barY = MouseY() > 194 ? 194 : MouseY();
        for (int y = barY; y < barY + 5; ++y) std::memset(screen + y * 320 + barX, 255, 20);
        // A one-pixel frame around the picture: the letterbox must show all of it.
        for (int x = 0; x < 320; ++x) screen[x] = screen[199 * 320 + x] = 255;
        for (int y = 0; y < 200; ++y) screen[y * 320] = screen[y * 320 + 319] = 255;

        if (MouseX() != previousX || MouseY() != previousY) {
            previousX = MouseX(), previousY = MouseY();
            std::printf("mouse: %d %d\n", previousX, previousY);
            std::fflush(stdout);
        }
        uint16_t buttons = MouseButtons();
        if (buttons == ButtonsLeft && previousButtons != ButtonsLeft) {
            ToneOn(4000);
            WaitMs(5);
            ToneOff();
        }
        previousButtons = buttons;
        while (KeyWaiting()) {
            uint8_t key = GetKey();
            if (key == 0)
                std::printf("key: 0 then %d\n", GetKey());
            else
                std::printf("key: %d\n", key);
            std::fflush(stdout);
        }
        if (LastScanCode() == ScanEsc) break;
        PaceFrame();
    }
    SetTextMode();
    EndProgram(0);
}
}  // namespace

int main(int argc, char** argv) {
    return RunProgram(argc, argv, {"zelvanor-demo", Body});
}
