// The intro: thirteen pictures from the directory "film", shown one after the
// other, which a held left button cuts short.
#include "game/intro.h"

#include <string>

#include "display/pages.h"
#include "display/pcx.h"
#include "game/state.h"
#include "levels/level.h"
#include "platform/platform.h"

namespace {

constexpr int IntroFrames = 13;

void ShowIntroFrame(int number, uint16_t holdMs) {
    // Each frame brings its own palette, sent before its pixels reach the screen.
    LoadPcx("film/film." + NumberText(uint16_t(number)), PageCompose, 0, 255);
    CopyPage(PageCompose, PageScreen);
    WaitMs(holdMs);
}

}  // namespace

void PlayIntro() {
    ShowIntroFrame(1, 300);
    for (int n = 2; n <= IntroFrames; ++n) {
        // The button is polled once per frame: only a button down at this
        // moment skips, and then straight to the last frame.
        if (MouseButtons() == ButtonsLeft) {
            n = IntroFrames;
            WaitWhileButtons(ButtonsLeft);
        }
        ShowIntroFrame(n, 30);
    }
    WaitUntilButtons(ButtonsLeft);
    WaitWhileButtons(ButtonsLeft);
}
