// The level editor: without an argument, one new level per run, painted with
// the mouse from a scrolling bar of brick pictures and saved as the first free
// level file; with one, an existing level opened, changed and saved in place.
// Keys the first editor ignored add undo, a try of the level in the game, the
// checker's verdict and a strip of information below the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levels/level.h"

// The highest value of paletteScroll: the bar then shows kinds 240 to 251.
constexpr uint8_t MaxPaletteScroll = 20;

// One state of the field, as undo and redo bring it back.
struct FieldCells {
    uint8_t cells[FieldColumns][FieldRows];
};

struct EditorState {
    LevelRecord level;      // starts empty; written whole to the file
    uint8_t selectedKind;   // what the left button paints; 0 is the eraser
    uint8_t paletteScroll;  // the bar shows kinds paletteScroll x 12 to + 11

    // The level opened from the command line: its file, and its number when
    // the file is named as the game's levels are (0 otherwise).
    std::string openedFile;
    uint16_t openedNumber;
    bool keptBackup;  // the save in place found a previous version to keep
    // The strip below the field is shown: a level was opened, or one of the
    // designer's keys was pressed. Until then the screen is the first editor's.
    bool designer;
    bool helpShown;
    // The field before each stroke (undone first from the back) and the
    // fields undone since the last stroke.
    std::vector<FieldCells> undo;
    std::vector<FieldCells> redo;
    bool stroking;        // the left button has been held on the field since the stroke began
    bool warned;          // the save's warning is shown: the next right click saves all the same
    std::string note;     // the strip's message line
    std::string verdict;  // the checker's last words, or what it is doing
    bool checking;        // the checker is playing the level
    std::string pointerText;               // what the strip says of the cell under the pointer
    bool marked[FieldColumns][FieldRows];  // cells the checker named, framed on the field
};

extern EditorState editor;

// The editor's whole run: prompts, editing, then the save (right button, or
// F2 for a new level) or the quit (Esc). Ends the program; never returns.
[[noreturn]] void RunEditor();

// Sets the cell of column 0..15, row 1..17 to the selected kind and draws it.
void PaintCell(uint8_t column, uint8_t row);
// Draws the cell of column 0..15, row 1..17 as the level holds it.
void DrawFieldCell(uint8_t column, uint8_t row);

// The bar across the top: the twelve slots, and the selected kind's number.
void DrawSlots();
void DrawSelectedKind();
// The whole editing screen again: the bar, the field, and the strip when shown.
void DrawEditingScreen();

// ---------------------------------------------------------------- opening (open.cpp)
// Reads the level that the command-line argument names: a level number of
// the game directory ("31") or a file's path. A name that holds no level ends
// the program with one line on stderr and exit code 1, before any window.
void OpenLevelArgument(const std::string& argument);

// ---------------------------------------------------------------- the designer's strip
// (designer.cpp) One pass of the designer's additions: the keys typed, the cell under the pointer,
// the checker's answer. `x` and `y` are the pointer's screen pixel. True when F2 asks for the save
// as a new level (confirmed, when warned).
bool DesignerPass(uint16_t x, uint16_t y);
// A stroke starts (the field before it is kept for undo) or ends.
void BeginStroke();
void EndStroke();
void Undo();
void Redo();
// The field as the level holds it, with the cells the checker named framed.
void DrawField();
// The strip's three lines at y 181 to 199, below the rows that cannot be painted.
void DrawStrip();
// Those three lines with these texts (cut to the screen's width), in either editor.
void DrawStripLines(const std::string& first, const std::string& second, const std::string& third);
// A save asked for in the designer's editor: false when it only showed a
// warning (a time limit that ends every serve, nothing to break); the next
// save asked for then goes ahead.
bool SaveConfirmed();

// ---------------------------------------------------------------- trying and checking
// F5: the game on this level, in this window, then back to the editor as it was.
void TryLevel();
// F6: the checker starts playing the level in another program; its verdict
// reaches the strip when it ends (PollVerdict, every pass).
void StartVerdict();
void PollVerdict();
// Reads the checker's answer into the strip and the marks; false when it is not one.
bool ReadVerdict(const std::string& answer);

// ---------------------------------------------------------------- saving (save.cpp)
// The first level number from `from` upward under which nothing exists. A
// name on the way that exists but does not open as a file (a directory, a
// link that leads nowhere, a file without read permission), or a missing
// directory, ends the program with the open's error number.
uint16_t FindFreeLevelNumber(uint16_t from);
// Writes the level under the first free number and returns that number. Never
// replaces a level file, even one another editor saved since the number was
// found free: that number is skipped for the next free one. Any other failure
// ends the program with its error number and leaves no level file behind.
uint16_t SaveLevel();
// Writes the opened level back to its file, replaced whole, after keeping the
// file as it was in the backup (BackupName), which replaces an older backup.
// A failure ends the program with its error number, the level file unchanged.
void SaveInPlace();
std::string BackupName(const std::string& file);
// After the save: the strip says where the level went and its level code (a
// player who started the editor from a menu sees no terminal), and so does one
// line on stdout; a line on stderr warns when its time limit makes the game
// time it out the moment it is served (0, or 32768 and above, which the game
// reads as negative).
void ReportSave(uint16_t number);
void ReportSaveInPlace();
// The saved lines stay on screen until a click or a key that comes after the
// save (keys typed before it, which the editing never reads, do not count).
void WaitAfterSave();
