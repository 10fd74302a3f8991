// The designer's additions to the editor: the keys the first editor ignored
// (undo, redo, help, try, check, save as new), the strip below the field with
// the cell under the pointer, and the warnings before a save.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/font.h"
#include "display/pages.h"
#include "editor/editor.h"
#include "platform/platform.h"

namespace {

constexpr int16_t PageScreen = 0;
constexpr int16_t PageBlank = 3;
constexpr uint8_t StripColour = 38;
constexpr uint8_t MarkColour = 38;
// The strip covers rows 18 and 19, which cannot be painted: three lines of text.
constexpr int16_t StripY = 180;
constexpr int16_t PointerLineY = 181;
constexpr int16_t NoteLineY = 187;
constexpr int16_t VerdictLineY = 193;
constexpr size_t LineCharacters = 53;  // six pixels a character across 320

constexpr uint16_t KeyUndo = 26;            // Ctrl+Z; with Shift held, redo
constexpr uint16_t KeyRedo = 25;            // Ctrl+Y
constexpr uint16_t KeyHelp = 1000 + 59;     // F1
constexpr uint16_t KeySaveNew = 1000 + 60;  // F2
constexpr uint16_t KeyTry = 1000 + 63;      // F5
constexpr uint16_t KeyCheck = 1000 + 64;    // F6

const char* KindName(uint8_t kind) {
    if (kind == 0) return "VIDE";
    if (kind <= 3) return "SIMPLE";
    if (kind == 4) return "INCASSABLE";
    if (kind <= 8) return "MULTI";
    if (kind == 9) return "ACCELERE";
    if (kind == 10) return "RALENTIT";
    if (kind == 11) return "EXPLOSIVE";
    if (kind <= 21) return "BONUS";
    return "MUR";
}

std::string TwoDigits(int value) {
    // Appended, not "0" + text: GCC 12 warns falsely on that sum in release builds.
    std::string text = value < 10 ? "0" : "";
    text += IntToText(value);
    return text;
}

void DrawLine(int16_t y, const std::string& text) {
    CopyBlock(320, 6, PageBlank, 0, 0, PageScreen, 0, y, true);
    DrawText(PageScreen, 0, y, std::string_view(text).substr(0, LineCharacters), StripColour);
}

// The cell under the pointer, painted cells only (rows 1 to 17).
std::string PointerText(uint16_t x, uint16_t y) {
    if (y <= 10 || y >= StripY || x >= 320) return "";
    uint8_t column = uint8_t(x / 20), row = uint8_t(y / 10);
    uint8_t kind = Cell(editor.level, column, row);
    return "C " + TwoDigits(column) + " R " + TwoDigits(row) + " : " + NumberText(kind) + " " +
           KindName(kind);
}

void DrawPointerLine() {
    CopyBlock(320, 6, PageBlank, 0, 0, PageScreen, 0, PointerLineY, true);
    DrawText(PageScreen, 0, PointerLineY, editor.pointerText, StripColour);
    DrawText(PageScreen, 168, PointerLineY, "F1 AIDE F2 NOUVEAU NIVEAU", StripColour);
}

void DrawMark(uint8_t column, uint8_t row) {
    int16_t x = int16_t(20 * column), y = int16_t(10 * row);
    for (int16_t i = 0; i < 20; ++i) {
        PutPixel(PageScreen, int16_t(x + i), y, MarkColour);
        PutPixel(PageScreen, int16_t(x + i), int16_t(y + 9), MarkColour);
    }
    for (int16_t i = 0; i < 10; ++i) {
        PutPixel(PageScreen, x, int16_t(y + i), MarkColour);
        PutPixel(PageScreen, int16_t(x + 19), int16_t(y + i), MarkColour);
    }
}

void Note(const std::string& text) {
    editor.note = text;
    if (editor.designer) DrawStrip();
}

FieldCells CurrentField() {
    FieldCells field;
    std::memcpy(field.cells, editor.level.cells, sizeof field.cells);
    return field;
}

void RestoreField(const FieldCells& field) {
    std::memcpy(editor.level.cells, field.cells, sizeof field.cells);
    std::memset(editor.marked, 0, sizeof editor.marked);
    editor.warned = false;
    DrawField();
}

// Why the level as it stands should not be saved without a second thought;
// empty when nothing is wrong.
std::string SaveWarning() {
    // The game reads the limit as a signed number, and a serve whose time left
    // is 0 or less times out at once.
    if (int16_t(editor.level.timeLimit) <= 0)
        return "TEMPS " + IntToText(editor.level.timeLimit) + " : TIME UP AU SERVICE.";
    if (CountDestructible(editor.level) == 0) return "RIEN A CASSER : NIVEAU SAUTE.";
    return "";
}

}  // namespace

void DrawField() {
    // Rows 18 and 19 lie under the strip when it shows.
    const uint8_t rows = editor.designer ? uint8_t(StripY / 10 - 1) : uint8_t(FieldRows);
    MouseHide();
    for (uint8_t column = 0; column < FieldColumns; ++column)
        for (uint8_t row = 1; row <= rows; ++row) DrawFieldCell(column, row);
    for (uint8_t column = 0; column < FieldColumns; ++column)
        for (uint8_t row = 1; row <= rows; ++row)
            if (editor.marked[column][row - 1]) DrawMark(column, row);
    MouseShow();
}

void DrawStrip() {
    CopyBlock(320, 20, PageBlank, 0, 0, PageScreen, 0, StripY, true);
    DrawPointerLine();
    if (editor.helpShown) {
        DrawLine(NoteLineY, "CTRL Z ANNULE  CTRL Y REFAIT  F5 ESSAI  F6 VERDICT");
        DrawLine(VerdictLineY, "CLIC DROIT ENREGISTRE  F2 NOUVEAU NIVEAU  ESC QUITTE");
        return;
    }
    DrawLine(NoteLineY, editor.note);
    DrawLine(VerdictLineY, editor.verdict);
}

void DrawStripLines(const std::string& first, const std::string& second, const std::string& third) {
    MouseHide();
    CopyBlock(320, 20, PageBlank, 0, 0, PageScreen, 0, StripY, true);
    DrawLine(PointerLineY, first);
    DrawLine(NoteLineY, second);
    DrawLine(VerdictLineY, third);
    MouseShow();
}

bool SaveConfirmed() {
    const std::string warning = SaveWarning();
    if (warning.empty() || editor.warned) return true;
    editor.warned = true;
    editor.helpShown = false;
    Note(warning + " ENCORE : ENREGISTRE");
    WaitWhileButtons(ButtonsRight);
    return false;
}

void BeginStroke() {
    editor.undo.push_back(CurrentField());
    editor.stroking = true;
}

void EndStroke() {
    editor.stroking = false;
    // A stroke that changed nothing (the same kind over the same cells) is no step.
    const FieldCells now = CurrentField();
    if (std::memcmp(now.cells, editor.undo.back().cells, sizeof now.cells) == 0) {
        editor.undo.pop_back();
        return;
    }
    editor.redo.clear();
    editor.warned = false;
}

namespace {

// One step through the history: the field goes back to the last state of
// `from`, and the field as it was onto `to`.
bool Step(std::vector<FieldCells>& from, std::vector<FieldCells>& to) {
    if (from.empty()) return false;
    to.push_back(CurrentField());
    RestoreField(from.back());
    from.pop_back();
    return true;
}

}  // namespace

void Undo() {
    Note(Step(editor.undo, editor.redo)
             ? "ANNULE. ENCORE " + IntToText(int32_t(editor.undo.size())) + " PAS EN ARRIERE."
             : "RIEN A ANNULER.");
}

void Redo() {
    Note(Step(editor.redo, editor.undo)
             ? "REFAIT. ENCORE " + IntToText(int32_t(editor.redo.size())) + " PAS EN AVANT."
             : "RIEN A REFAIRE.");
}

bool DesignerPass(uint16_t x, uint16_t y) {
    PollVerdict();
    // During a stroke the keys wait in the keyboard buffer for its end.
    while (!editor.stroking && KeyWaiting()) {
        const uint16_t key = ReadKeyCode();
        if (key != KeyUndo && key != KeyRedo && key != KeyHelp && key != KeySaveNew &&
            key != KeyTry && key != KeyCheck)
            continue;  // the first editor's keys did nothing, and still do nothing
        if (!editor.designer) {
            editor.designer = true;
            MouseHide();
            DrawEditingScreen();
            MouseShow();
        }
        switch (key) {
            case KeyUndo:
                // Ctrl+Shift+Z gives the same character: the shift keys tell.
                if (ShiftState() & (ShiftHeldLeft | ShiftHeldRight))
                    Redo();
                else
                    Undo();
                break;
            case KeyRedo:
                Redo();
                break;
            case KeyHelp:
                editor.helpShown = !editor.helpShown;
                DrawStrip();
                break;
            case KeySaveNew:
                if (SaveConfirmed()) return true;
                break;
            case KeyTry:
                TryLevel();
                break;
            case KeyCheck:
                StartVerdict();
                break;
        }
    }
    if (!editor.designer) return false;
    std::string text = PointerText(x, y);
    if (text != editor.pointerText) {
        editor.pointerText = text;
        DrawPointerLine();
    }
    return false;
}
