// The editor's run: the three prompts, the editing screen with its bar of
// brick pictures, the painting of cells and the end by save or by Esc.
#include "editor/editor.h"

#include <string>

#include "display/font.h"
#include "display/installation.h"
#include "display/pages.h"
#include "display/pcx.h"
#include "platform/platform.h"

EditorState editor;

namespace {

// The editor draws everything straight onto the screen; page 2 holds the
// sprite sheet and page 3, cleared, is the eraser's blank picture.
constexpr int16_t PageScreen = 0;
constexpr int16_t PageSprites = 2;
constexpr int16_t PageBlank = 3;

constexpr uint8_t PromptColour = 38;
constexpr uint8_t NumberColour = 40;

constexpr int16_t CellWidth = 20;
constexpr int16_t CellHeight = 10;
// Rows 18 and 19 lie below this line and cannot be painted.
constexpr uint16_t PaintLimitY = 180;

// Draws the picture of kind k (0 blank) as a 20 x 10 block at (x, y).
void DrawKind(uint8_t kind, int16_t x, int16_t y) {
    if (kind == 0) {
        CopyBlock(CellWidth, CellHeight, PageBlank, 0, 0, PageScreen, x, y, true);
        return;
    }
    // Sixteen pictures to a sheet row, kind 1 at the top left, as the game draws bricks.
    int16_t sheetX = int16_t((kind - 1) % 16 * CellWidth);
    int16_t sheetY = int16_t((kind - 1) / 16 * CellHeight);
    CopyBlock(CellWidth, CellHeight, PageSprites, sheetX, sheetY, PageScreen, x, y, true);
}

void AskLevel() {
    std::string name = ReadLine(PageScreen, 0, 0, "NOM DU NIVEAU ? ", PromptColour);
    SetLevelName(editor.level, name);  // cut to 50 characters

    // Text that is not a number reads as 0; a number too wide keeps its low bits.
    int32_t value = 0;
    if (ParseInt(ReadLine(PageScreen, 0, 10, "TEMPS ? ", PromptColour), value) != 0) value = 0;
    editor.level.timeLimit = uint16_t(value);
    value = 0;
    if (ParseInt(ReadLine(PageScreen, 0, 20, "FREQUENCE OPTIONS ? ", PromptColour), value) != 0)
        value = 0;
    editor.level.optionFrequency = uint8_t(value);
}

// A left click on the bar (y 0 to 10). The buttons scroll the bar; a slot
// selects its kind. The strips between them (x 20 to 40, 280 to 300, and x = 40
// and x = 280 exactly) only redraw.
void ClickBar(uint16_t x) {
    if (x > 300 && editor.paletteScroll < MaxPaletteScroll) ++editor.paletteScroll;
    if (x < 20 && editor.paletteScroll > 0) --editor.paletteScroll;
    DrawSlots();
    if (x > 40 && x < 280) editor.selectedKind = uint8_t(editor.paletteScroll * 12 + x / 20 - 2);
    DrawSelectedKind();
    WaitWhileButtons(ButtonsLeft);
}

void EditLevel() {
    do {
        uint16_t x = MouseX() >> 1;  // 640 driver units to 320 columns
        uint16_t y = MouseY();
        if (MouseButtons() == ButtonsLeft && y < PaintLimitY) {
            if (y > 10) {
                // No wait for the release: a held button paints a trail, a cell per pass.
                MouseHide();
                PaintCell(uint8_t(x / CellWidth), uint8_t(y / CellHeight));
                MouseShow();
            } else {
                ClickBar(x);
            }
        }
        if (LastScanCode() == ScanEsc) {
            CloseVideo();
            EndProgram(0);  // quit: nothing is saved
        }
        PaceFrame();
    } while (MouseButtons() != ButtonsRight);
}

}  // namespace

void PaintCell(uint8_t column, uint8_t row) {
    Cell(editor.level, column, row) = editor.selectedKind;
    DrawKind(editor.selectedKind, int16_t(CellWidth * column), int16_t(CellHeight * row));
}

void DrawSlots() {
    for (int i = 0; i < 12; ++i) {
        DrawKind(uint8_t(editor.paletteScroll * 12 + i), int16_t(40 + CellWidth * i), 0);
    }
}

void DrawSelectedKind() {
    DrawText(PageScreen, 21, 2, NumberText(editor.selectedKind), NumberColour);
}

void RunEditor() {
    RequireSpriteSheet("zelvanor-editor", "start the editor with ./play editor");
    OpenVideo();
    // Without a mouse the editor stops at once, left in graphics mode.
    if (!MouseReset()) EndProgram(0);
    MouseSetSensitivity(20, 20);
    MouseSetPosition(160, 100);
    // The whole palette is the sheet's: nothing else is shown.
    LoadPcx(SpriteSheetFile, PageSprites, 0, 256);

    AskLevel();

    ClearPage(PageBlank);
    ClearPage(PageScreen);
    MouseShow();
    // Forward is the picture of kind 9, back the picture of kind 10.
    CopyBlock(CellWidth, CellHeight, PageSprites, 160, 0, PageScreen, 300, 0, true);
    CopyBlock(CellWidth, CellHeight, PageSprites, 180, 0, PageScreen, 0, 0, true);
    DrawSlots();
    DrawSelectedKind();

    EditLevel();
    uint16_t number = SaveLevel();
    CloseVideo();
    ReportSave(number);
    EndProgram(0);
}
