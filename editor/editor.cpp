// The editor's run: the three prompts, the editing screen with its bar of
// brick pictures, the painting of cells and the end by save or by Esc.
#include "editor/editor.h"

#include <string>

#include "display/data_check.h"
#include "display/font.h"
#include "display/pages.h"
#include "display/pcx.h"
#include "game/rules.h"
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

// Text that is not a number reads as 0; a number too wide keeps its low bits
// (the caller's cast to the field's width).
int32_t NumberAnswer(const std::string& line) {
    int32_t value = 0;
    if (ParseInt(line, value) != 0) value = 0;
    return value;
}

void AskLevel() {
    HintTyping(TypingText);
    std::string name = ReadLine(PageScreen, 0, 0, "NOM DU NIVEAU ? ", PromptColour);
    SetLevelName(editor.level, name);  // cut to 50 characters
    HintTyping(TypingNumber);
    editor.level.timeLimit =
        uint16_t(NumberAnswer(ReadLine(PageScreen, 0, 10, "TEMPS ? ", PromptColour)));
    editor.level.optionFrequency =
        uint8_t(NumberAnswer(ReadLine(PageScreen, 0, 20, "FREQUENCE OPTIONS ? ", PromptColour)));
    HintTyping(TypingText);
}

// The opened level's prompts: each shows what the level holds, and Enter keeps it.
void AskOpenedLevel() {
    std::string title = "NIVEAU";
    if (editor.openedNumber != 0) title += " " + NumberText(editor.openedNumber);
    DrawText(PageScreen, 0, 0, title + " : ENTREE GARDE CHAQUE VALEUR", PromptColour);
    DrawText(PageScreen, 0, 10, LevelName(editor.level), PromptColour);
    HintTyping(TypingText);
    std::string name = ReadLine(PageScreen, 0, 20, "NOM DU NIVEAU ? ", PromptColour);
    if (!name.empty()) SetLevelName(editor.level, name);
    HintTyping(TypingNumber);
    std::string time = ReadLine(
        PageScreen, 0, 30, "TEMPS (" + IntToText(editor.level.timeLimit) + ") ? ", PromptColour);
    if (!time.empty()) editor.level.timeLimit = uint16_t(NumberAnswer(time));
    std::string frequency = ReadLine(
        PageScreen, 0, 40, "FREQUENCE OPTIONS (" + IntToText(editor.level.optionFrequency) + ") ? ",
        PromptColour);
    if (!frequency.empty()) editor.level.optionFrequency = uint8_t(NumberAnswer(frequency));
    HintTyping(TypingText);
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

// Returns true for a save in place (the right button), false for a save as a
// new level (F2).
bool EditLevel() {
    for (;;) {
        uint16_t x = MouseX() >> 1;  // 640 driver units to 320 columns
        uint16_t y = MouseY();
        if (MouseButtons() == ButtonsLeft && y < PaintLimitY) {
            if (y > 10) {
                // No wait for the release: a held button paints a trail, a cell
                // per pass. The whole trail is one step of undo.
                if (!editor.stroking) BeginStroke();
                MouseHide();
                PaintCell(uint8_t(x / CellWidth), uint8_t(y / CellHeight));
                MouseShow();
            } else {
                ClickBar(x);
            }
        }
        if (editor.stroking && MouseButtons() != ButtonsLeft) EndStroke();
        if (LastScanCode() == ScanEsc) {
            CloseVideo();
            EndProgram(0);  // quit: nothing is saved
        }
        bool saveAsNew = DesignerPass(x, y);
        PaceFrame();
        if (saveAsNew) return false;
        if (MouseButtons() == ButtonsRight && (!editor.designer || SaveConfirmed())) return true;
    }
}

}  // namespace

void PaintCell(uint8_t column, uint8_t row) {
    Cell(editor.level, column, row) = editor.selectedKind;
    editor.marked[column][row - 1] = false;
    DrawKind(editor.selectedKind, int16_t(CellWidth * column), int16_t(CellHeight * row));
}

void DrawFieldCell(uint8_t column, uint8_t row) {
    DrawKind(Cell(editor.level, column, row), int16_t(CellWidth * column),
             int16_t(CellHeight * row));
}

void DrawSlots() {
    for (int i = 0; i < 12; ++i) {
        DrawKind(uint8_t(editor.paletteScroll * 12 + i), int16_t(40 + CellWidth * i), 0);
    }
}

void DrawSelectedKind() {
    DrawText(PageScreen, 21, 2, NumberText(editor.selectedKind), NumberColour);
}

void DrawEditingScreen() {
    ClearPage(PageScreen);
    // Forward is the picture of kind 9, back the picture of kind 10.
    CopyBlock(CellWidth, CellHeight, PageSprites, 160, 0, PageScreen, 300, 0, true);
    CopyBlock(CellWidth, CellHeight, PageSprites, 180, 0, PageScreen, 0, 0, true);
    DrawSlots();
    DrawSelectedKind();
    // A new level's field is empty, and so already drawn.
    if (editor.openedFile.empty() && !editor.designer) return;
    DrawField();
    if (editor.designer) DrawStrip();
}

void RunEditor() {
    // A level tried (F5) plays by the game's rules.
    TellRules(RulesVersion);
    // A level to open is read first: a name that holds none is refused
    // before anything is shown.
    const std::string argument = ProgramArgument(1);
    if (!argument.empty()) OpenLevelArgument(argument);
    RequireSpriteSheet("zelvanor-editor", "start the editor with ./play editor");
    OpenVideo();
    // Without a mouse the editor stops at once, left in graphics mode.
    if (!MouseReset()) EndProgram(0);
    MouseSetSensitivity(20, 20);
    MouseSetPosition(160, 100);
    // The whole palette is the sheet's: nothing else is shown.
    LoadPcx(SpriteSheetFile, PageSprites, 0, 256);

    if (editor.openedFile.empty()) {
        AskLevel();
    } else {
        AskOpenedLevel();
        editor.designer = true;
    }

    ClearPage(PageBlank);
    ClearPage(PageScreen);
    MouseShow();
    DrawEditingScreen();

    bool inPlace = EditLevel();
    if (inPlace && !editor.openedFile.empty()) {
        SaveInPlace();
        ReportSaveInPlace();
    } else {
        ReportSave(SaveLevel());
    }
    WaitAfterSave();
    CloseVideo();
    EndProgram(0);
}
