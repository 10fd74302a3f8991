// The recorded-game file: a header (format, program, frame rate, the data
// files the game read), the answers the machine gave the program in the order
// it asked (runs of repeated answers folded), and how the game ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Format 2 added the renames and the name probes, format 3 the screen's
// checksums along the game, format 4 the shift keys' state and the helper
// programs' answers, format 5 what the recording says of itself (the rules,
// the levels, the prompts' answers, the console's lines, the game's length)
// and the status line beside each screen checksum, taken every second; an
// older file (which holds none of what came after it) is still read, and
// replayed without them.
constexpr uint16_t RecordingFormat = 5;
constexpr uint16_t OldestRecordingFormat = 1;
constexpr uint16_t FirstFormatWithScreens = 3;
constexpr uint16_t FirstFormatWithHelpers = 4;
constexpr uint16_t FirstFormatWithFacts = 5;

// What the program asked the machine. Some kinds carry an answer (a mouse
// position, a key), others what the program asked for (a wait of n ms, a
// pointer placed at x, y), so a replay sees at once when the program does
// something else than the recorded one did.
enum AnswerKind : uint8_t {
    AnswerEnd = 0,  // no answer: the recording ends here
    AnswerMouseReset,
    AnswerSensitivity,  // asked: horizontal | vertical << 16
    AnswerSetPosition,  // asked: x | y << 16
    AnswerMouseX,
    AnswerMouseY,
    AnswerButtons,
    AnswerKeyWaiting,
    AnswerGetKey,
    AnswerScanCode,
    AnswerTime,        // seconds of the day
    AnswerDate,        // day | month << 5 | year << 9
    AnswerSeed,        // the random generator's seed
    AnswerFrame,       // asked: the random numbers drawn since the last frame
    AnswerIdle,        // ms the machine idled (the pace of a replay)
    AnswerWait,        // asked: WaitMs's milliseconds
    AnswerArgument,    // asked: the index; bytes: the argument
    AnswerFileOpen,    // bytes: the name; result
    AnswerFileCreate,  // value 1 for a file that must be new; bytes: the name; result
    AnswerFileRead,    // value: a record (0), up to n bytes (1), n bytes (2); bytes: what was read;
                       // result
    AnswerFileWrite,   // result
    AnswerFileSeek,    // asked: the record; result
    AnswerFileSize,    // the size in records; result
    AnswerFileClose,   // result
    AnswerFileRename,  // bytes: the old name, a 0 byte, the new name; result
    AnswerNameTaken,   // bytes: the name; result: 1 when anything is under it, else 0
    AnswerScreen,      // asked: a checksum of page 0, at a frame (format 3 on)
    AnswerShiftState,  // the BIOS's shift-state byte (format 4 on)
    AnswerHelperStart,  // bytes: the program and its arguments, each ended by a 0 byte;
                        // 1 when it started (format 4 on)
    AnswerHelperEnded,  // 0 while it runs; 2: a piece of its output in bytes, more to come;
                        // 1: it ended, the last piece in bytes (format 4 on)
    AnswerStatus,       // bytes: what the status line shows, after each screen (format 5 on)
    AnswerKindCount,
};
// A kind's byte keeps 5 bits for it.
static_assert(AnswerKindCount <= 32);

// The first format whose files may hold answers of this kind.
uint16_t FirstFormatOf(AnswerKind kind);

// The name of a kind, for messages ("the mouse's x").
const char* AnswerKindName(AnswerKind kind);

struct Answer;
// Recordings are shared, and their checksum is no seal: an answer no live
// machine gives (a pointer off the screen, a button that is none, a key past
// 255, a 13th month, an I/O result no file call has) would reach the program
// as if the machine had given it. Empty when the answer fits the machine;
// otherwise what is wrong with it, for a message.
std::string AnswerBeyondMachine(const Answer& answer);

struct Answer {
    Answer() = default;
    Answer(AnswerKind k, uint32_t v, uint16_t r = 0, std::string b = {})
        : kind(k), value(v), result(r), bytes(std::move(b)) {}
    AnswerKind kind = AnswerEnd;
    uint32_t value = 0;
    uint16_t result = 0;  // a file operation's I/O result
    std::string bytes;    // a file name, what a read gave, an argument
    bool operator==(const Answer&) const = default;
};

// A data file the recorded game read, as it was then.
struct DataFile {
    std::string name;
    bool present = false;  // false: the program looked for it and it was not there
    uint32_t size = 0;
    uint64_t checksum = 0;
    bool operator==(const DataFile&) const = default;
};

enum EndHow : uint8_t {
    EndByProgram = 0,  // the program ended itself (exit code given)
    EndByWindow = 1,   // the player closed the window
};

// How the recorded game ended, and where it stood then.
struct RecordingEnd {
    EndHow how = EndByProgram;
    uint16_t exitCode = 0;
    uint32_t passes = 0;
    int32_t score = 0;
    uint16_t level = 0;
    uint8_t lives = 0;
    uint64_t pageChecksum = 0;  // of page 0, the screen
    bool operator==(const RecordingEnd&) const = default;
};

// What the status line showed at a screen check: score, lives, level, time left.
struct StatusFigures {
    int32_t score = 0;
    uint16_t level = 0;
    uint8_t lives = 0;
    int16_t timeLeft = 0;
    bool operator==(const StatusFigures&) const = default;
};
constexpr size_t StatusBytes = 9;
std::string EncodeStatus(const StatusFigures& status);
// False when `bytes` is not a status of StatusBytes bytes.
bool DecodeStatus(std::string_view bytes, StatusFigures& status);

// A line the player confirmed at the pause console, and the pass it was at.
struct ConsoleLine {
    uint32_t frame = 0;
    std::string line;
    bool operator==(const ConsoleLine&) const = default;
};

// What the player answered at the game's start prompts, as typed.
struct PromptAnswers {
    std::string name, levelCode, speed, effect, sensitivity, sound;
    bool operator==(const PromptAnswers&) const = default;
};

// The level files of the game directory when the recording began: how many,
// and a checksum over their names and bytes, in the order of their names.
struct LevelPack {
    uint32_t count = 0;
    uint64_t checksum = 0;
    bool operator==(const LevelPack&) const = default;
};

// What a recording of format 5 on says of itself; an older one holds none of it.
struct RecordingFacts {
    uint16_t rules = 0;  // the game's rules version; 0: the program told none (the editor alone)
    LevelPack levels;
    bool answered = false;  // the start prompts were all answered
    PromptAnswers answers;
    std::vector<ConsoleLine> console;
    uint64_t lengthMs = 0;  // the machine's time from the recording's start to its end
    // Taken over from a replay, and at which pass (a replay viewer that hands
    // the game to the player; none does yet).
    bool takenOver = false;
    uint32_t takenOverFrame = 0;
    bool operator==(const RecordingFacts&) const = default;
};
constexpr size_t MaxConsoleLines = 4096;
constexpr size_t MaxFactText = 255;

struct Recording {
    uint16_t format = RecordingFormat;
    std::string program;  // "zelvanor"
    std::string version;
    uint16_t frameRate = 70;
    std::vector<DataFile> data;
    RecordingFacts facts;       // format 5 on
    std::vector<uint8_t> body;  // the answers, encoded
    uint64_t answerCount = 0;
    RecordingEnd end;
};

// Limits a file must keep; a file beyond them is refused, so nothing a file
// says can make the reader take a great deal of memory.
constexpr size_t MaxNameBytes = 4096;
constexpr size_t MaxDataFiles = 4096;
constexpr size_t MaxAnswerBytes = 65536;
constexpr size_t MaxRecordingBytes = 256u << 20;
// The longest game a recording may hold: about two hours of play at 70
// passes a second. A few bytes of runs can stand for 2^40 answers, hours of
// a processor's time under --timedemo: a recording past these is refused
// before it is replayed, and a replay whose runs take it past them stops.
constexpr uint32_t MaxRecordedPasses = 500000;
// Games give 5 to 9 answers a pass, the waits at the prompts included.
constexpr uint64_t MaxRecordedAnswers = 64ull * MaxRecordedPasses;
// The time a game of that many passes lasts, idled all along.
constexpr uint64_t MaxRecordedIdleMs = uint64_t(MaxRecordedPasses) * 1000 / 70;
// What one helper program's output may hold, live or replayed: the level
// checker writes a few KB. A run of recorded pieces would otherwise ask a
// replay for many GB.
constexpr size_t MaxHelperOutputBytes = 1u << 20;

// Reads a whole recording from a byte buffer: the header, every answer (each
// checked for its form, none played), the end and the closing checksum. On a
// cut, corrupted or foreign buffer returns false and says why in `error`.
bool ParseRecording(const uint8_t* data, size_t size, Recording& out, std::string& error);
// The same without decoding the answers (their count is the header's): for
// what only reads the header, the facts and the end, such as a server that
// hands the whole file to a replay, which reads it all again.
bool ParseRecordingAllButAnswers(const uint8_t* data, size_t size, Recording& out,
                                 std::string& error);

// The bytes of a recording file, read no further than one byte past the most
// a recording can hold (so that ParseRecording refuses it as too large). On
// a file that cannot be opened, false with "PATH: reason" in `error`.
bool ReadRecordingFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// The names a parsed body's answers create or rename (both names of a
// rename): the files the recorded game wrote itself, which its header leaves
// out of its data.
std::vector<std::string> NamesWritten(const std::vector<uint8_t>& body);

// The bytes of a recording file.
std::vector<uint8_t> EncodeRecording(const Recording& recording);

uint64_t Checksum(const uint8_t* data, size_t size, uint64_t start = 14695981039346656037ull);

// Encodes answers one after the other. An answer repeating the last one of
// its kind takes one byte; a stretch repeating the last 1 to 16 answers (a
// loop that asks the same questions and gets the same answers) takes two or
// three, however long it lasts.
class AnswerWriter {
  public:
    void Put(const Answer& answer);
    // The encoded answers, ended; the writer is then spent.
    std::vector<uint8_t> Finish();
    uint64_t Count() const { return count_; }

  private:
    void Emit(const std::vector<uint8_t>& bytes);
    void EmitRun();

    std::vector<uint8_t> out_;
    std::deque<Answer> recent_;                 // the last answers, newest at the back
    std::deque<std::vector<uint8_t>> pending_;  // encoded, not yet written
    uint32_t lastValue_[32] = {};
    uint32_t match_[17] = {};  // per period: how many answers repeat the one that far back
    int runPeriod_ = 0;
    uint64_t runCount_ = 0;
    uint64_t count_ = 0;
};

// Gives back the answers of an encoded body (one ParseRecording accepted).
class AnswerReader {
  public:
    explicit AnswerReader(const std::vector<uint8_t>& body)
        : AnswerReader(body.data(), body.size()) {}
    AnswerReader(const uint8_t* body, size_t size) : next_(body), end_(body + size) {}
    // The next answer; an answer of kind AnswerEnd once the answers are over
    // (or the body is malformed: `error` then says how).
    const Answer& Peek();
    Answer Take();
    uint64_t Position() const { return taken_; }  // answers taken so far
    const std::string& Error() const { return error_; }

  private:
    bool Decode(Answer& answer);

    const uint8_t* next_;
    const uint8_t* end_;
    Answer recent_[16];
    uint64_t produced_ = 0;
    uint64_t taken_ = 0;
    uint32_t lastValue_[32] = {};
    int runPeriod_ = 0;
    uint64_t runLeft_ = 0;
    bool peeked_ = false;
    Answer peek_;
    std::string error_;
};
