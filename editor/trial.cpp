// F5 in the editor: the level as it stands, unsaved, played by the game's own
// rules in the editor's window, then the editor back as it was.
#include "game/trial.h"

#include "display/pages.h"
#include "editor/editor.h"
#include "levels/codes.h"
#include "platform/platform.h"

void TryLevel() {
    const uint16_t x = MouseX(), y = MouseY();
    MouseHide();
    // The editor's pages are the game's: page 2 the sprite sheet, page 3 a
    // black background. The game composes on page 1, which the editor leaves alone.
    TrialSettings settings = DefaultTrialSettings();
    settings.levelNumber = editor.openedNumber;
    // A new level has no number yet, so no code: four marks, a code's width,
    // keep the status line's items apart.
    settings.levelCode = editor.openedNumber >= 1 && editor.openedNumber <= 999
                             ? MakeLevelCode(editor.openedNumber)
                             : "????";
    const TrialEnd end = PlayTrial(editor.level, settings);

    ClearPage(3);
    MouseSetSensitivity(20, 20);
    MouseSetPosition(x, y);
    editor.note = end == TrialCleared    ? "ESSAI : NIVEAU TERMINE."
                  : end == TrialGameOver ? "ESSAI : GAME OVER."
                                         : "ESSAI ARRETE PAR ESC.";
    DrawEditingScreen();
    MouseShow();
    // Esc ended the try while held: the editor would take it for its own quit,
    // and a button still held from play for a stroke or a save.
    while (LastScanCode() == ScanEsc) IdleWait();
    while (KeyWaiting()) GetKey();
    WaitUntilButtons(ButtonsNone);
}
