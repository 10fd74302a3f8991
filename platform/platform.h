// The machine both programs run on: screen and colour table, mouse, keyboard,
// speaker and waits, clock and calendar, files, random numbers, the command
// line and the program's end. Written once (pc/, disk/, record/, convert.cpp) over
// a host: sdl/ (the desktop), web/ (the browser), script/ (a timeline of
// inputs, for tests) or the timedemo's (record/). See docs/HACKING.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- screen
// Page 0: the 64000 bytes the screen shows, row after row, 320 to a row.
uint8_t* ScreenMemory();
void SetGraphicsMode();  // 320x200, 256 colours
void SetTextMode();      // back to text; the colour table returns to its text colours
// One colour register: 6-bit components, 0 to 63. Applies at once to what is shown.
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Reads a colour register back (6-bit components).
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

// End of one frame of a loop (a pass of play, a step of the serve's aim, of
// the flames, of the editor): shows page 0 and paces the loop to the frame rate.
void PaceFrame();
// One turn of a loop that waits for the mouse or the keyboard: shows page 0
// and sleeps until input arrives or a short while passes. Never spins a core.
void IdleWait();

// ---------------------------------------------------------------- mouse
// The pointer lives in a 640x200 space: x 0 to 639 (two units a screen column), y 0 to 199.
bool MouseReset();  // true when a mouse is there; also hides the pointer
void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical);  // 50 = normal speed
void MouseSetPosition(uint16_t x, uint16_t y);
uint16_t MouseX();
uint16_t MouseY();
uint16_t MouseButtons();  // bit 0 left, bit 1 right, bit 2 middle
void MouseShow();         // shows and hides nest; drawn over the picture, never into page 0
void MouseHide();

// Mouse-button states as every caller compares them: the whole state at once.
constexpr uint16_t ButtonsNone = 0;
constexpr uint16_t ButtonsLeft = 1;
constexpr uint16_t ButtonsRight = 2;

// Waits (without spinning) while / until the button state is exactly `state`.
void WaitWhileButtons(uint16_t state);
void WaitUntilButtons(uint16_t state);

// ---------------------------------------------------------------- keyboard
bool KeyWaiting();
// Waits for a key: its character, or 0 and then (at the next call) the scan code.
uint8_t GetKey();
// The last make (press) or break (release, + 128) code the keyboard sent. Esc down is 1.
uint8_t LastScanCode();

constexpr uint8_t ScanEsc = 1;

// What the next typed line holds, for a machine whose keyboard is drawn on
// its screen (a phone's): letters, or a number. It changes nothing else.
enum TypingHint : uint8_t { TypingText, TypingNumber };
void HintTyping(TypingHint hint);

// The BIOS's shift-state byte (INT 16h, function 02h): which of Shift, Ctrl
// and Alt are held now. Ctrl+Z and Ctrl+Shift+Z put the same character in
// the buffer; this tells them apart.
uint8_t ShiftState();
constexpr uint8_t ShiftHeldRight = 1;
constexpr uint8_t ShiftHeldLeft = 2;
constexpr uint8_t CtrlHeld = 4;
constexpr uint8_t AltHeld = 8;

// ---------------------------------------------------------------- speaker and waiting
void ToneOn(uint16_t frequency);
void ToneOff();
void WaitMs(uint16_t milliseconds);

// ---------------------------------------------------------------- clock and calendar
struct TimeOfDay {
    uint8_t hours;    // 0 to 23
    uint8_t minutes;  // 0 to 59
    uint8_t seconds;  // 0 to 59
};
struct Date {
    uint8_t day;    // 1 to 31
    uint8_t month;  // 1 to 12
    uint16_t year;  // four digits
};
TimeOfDay GetTimeOfDay();
Date GetDate();

// ---------------------------------------------------------------- random numbers
void SeedRandom();                 // from the time of day: every run differs
uint16_t RandomBelow(uint16_t n);  // uniform, 0 to n - 1; n is never 0

// ---------------------------------------------------------------- command line, text, end
// Each program's main hands its body to the run's owner (platform/run.h),
// which takes the machine's options (--scale N, --fullscreen, --no-aspect,
// --rate N, --data, --record, --replay, --timedemo, --help, --version) out of
// the command line and keeps the rest for ProgramArgument.
// Argument `index` of the command line that is left for the program (the
// machine's options are taken out first); empty when there is none.
std::string ProgramArgument(int index);
// One line on the text screen (only before graphics mode), and the bell.
void WriteTextLine(std::string_view text);
void Bell();
[[noreturn]] void EndProgram(uint16_t exitCode);

// Where a program stands, for the end of a recorded game: a replay must
// reach the same. A program that keeps a score tells the machine how to read it.
struct ProgramSummary {
    int32_t score = 0;
    uint16_t level = 0;
    uint8_t lives = 0;
    int16_t timeLeft = 0;  // the level clock's seconds, as the status line shows them
};
void SetSummaryReader(ProgramSummary (*reader)());

// What a recorded game says of itself, told by the program as it goes; kept
// in the recording, shown by --info. Nothing outside a recording.
// The version of the game's rules: a replay under other rules says so first.
void TellRules(uint16_t rulesVersion);
// The start prompts' answers, as typed, once the last one is answered.
struct StartAnswers {
    std::string name, levelCode, speed, effect, sensitivity, sound;
};
void TellStartAnswers(const StartAnswers& answers);
// A line confirmed at the pause console.
void TellConsoleLine(std::string_view line);

// ---------------------------------------------------------------- files
// Files of fixed-size records, with the DOS I/O result numbers.
enum IoError : uint16_t {
    IoOk = 0,
    IoFileNotFound = 2,
    IoPathNotFound = 3,
    IoAccessDenied = 5,
    IoFileExists = 80,
    IoReadError = 100,  // a short read too
    IoWriteError = 101,
    IoFileNotOpen = 103,
    IoHeapOverflow = 203,
};

struct DosFile {
    void* handle = nullptr;  // the file layer's own
    uint16_t recordSize = 1;
    bool writing = false;
    int mode = 0;          // how the file was created (the file layer's own)
    std::string name;      // as the program named it
    std::string tempName;  // a created file is written here, then put in place at close
};

// Opens an existing file for reading at record 0.
void FileOpen(DosFile& file, std::string_view name, uint16_t recordSize);
// Whether anything at all is under the name: a file, a directory, a link
// (even one that leads nowhere).
bool FileNameTaken(std::string_view name);
// Creates the file, replacing an existing one. The new contents take the old
// file's place only when the file is closed without error: a failed write
// never leaves a broken or empty file. The new file keeps the old one's
// permission bits and owner; a symbolic link stays one (the file it names is
// replaced). Where the directory takes no new file, or the old file's owner
// cannot be kept, or other names share it, the old file is rewritten in place
// at the close instead. Temporary files left by a save that was killed are
// removed by the next save of the same file.
void FileCreate(DosFile& file, std::string_view name, uint16_t recordSize);
// Creates a file that must not exist yet. Nothing appears under the name until
// the file is closed without error; if by then a file of that name exists, the
// close fails with IoFileExists and nothing is written. (On a file system with
// neither exclusive renames nor hard links the close writes the file under its
// name directly, and removes it again if that fails.)
void FileCreateNew(DosFile& file, std::string_view name, uint16_t recordSize);
void FileRead(DosFile& file, void* record);         // one whole record; short is an error
void FileWrite(DosFile& file, const void* record);  // one whole record
// Up to `count` bytes; the number read goes to `got` (a short read is then no error).
void FileReadBytes(DosFile& file, void* buffer, uint16_t count, uint16_t* got);
void FileSeek(DosFile& file, uint32_t record);
uint32_t FileSize(DosFile& file);  // in records
void FileClose(DosFile& file);
// Gives a file another name, never replacing a file: fails with IoFileExists
// when the new name is taken, and with the usual numbers otherwise.
void FileRename(std::string_view from, std::string_view to);
uint16_t TakeIoResult();  // the last failure's number, then 0
// The directory relative file names start from, as an absolute path ("?" if
// it cannot be found out), for messages that tell the player where to look.
std::string CurrentDirectory();
// Ends the program when a file operation failed: a line on stderr names the
// error number, the operation and the file; the exit code is the number.
void IoCheck();

// ---------------------------------------------------------------- helper programs
// Starts another program of the installation with `arguments`, without a
// shell, and returns at once. A `program` without '/' is looked for beside
// this program's own file, then where a build tree keeps its helpers, then
// on the PATH. A recording keeps the program by its name alone. One at a time: false when it
// cannot be started, when one still runs, and on a machine that starts none.
bool StartHelper(std::string_view program, const std::vector<std::string>& arguments);
// Never waits: false while the helper runs; true once it has ended, with its
// whole standard output in `output` (true and nothing when none was started).
// A recorded game keeps both answers and the output: its replay starts nothing.
bool HelperEnded(std::string& output);

// ---------------------------------------------------------------- conversions
std::string IntToText(int32_t value);
// Returns the 1-based position of the first bad character, 0 when the text is a number.
uint16_t ParseInt(std::string_view text, int32_t& value);
uint16_t ParseReal(std::string_view text, double& value);
char UpCase(char c);
