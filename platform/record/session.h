// A recorded game in progress, or one being played back. The machine calls in
// here at every answer it gives the program: while recording the answer is
// kept; while replaying the recorded answer is given instead, and a program
// that asks for something else than the recorded one did is stopped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record/recording.h"

// Creates the recording aside at once (a path that cannot be written is told
// before the game starts); the file takes its name at the program's end.
bool BeginRecording(const std::string& path, std::string_view program, std::string_view version,
                    uint16_t frameRate, std::string& error);
// The game's own keeping of its last games: the run is recorded as by
// BeginRecording, and at the program's end put in `directory` (made when
// missing) as partie-NNNNNN.zrec, the next number after the highest there;
// then only the `keep` newest stay. A run that never reached a level (the
// title looked at and left) is not kept, so it never pushes a game out. A
// failure to keep (a full disk) loses no earlier game, changes no exit code
// and is told in one line on stderr.
bool BeginKeptGame(const std::string& directory, std::string_view program, std::string_view version,
                   uint16_t frameRate, int keep, std::string& error);
constexpr int KeptGames = 10;
constexpr const char* KeptGamesDirectory = "parties";

// Loads a recording, checks its form and that the data files it names are
// the ones here. `timed`: a timedemo, whose end prints one line of figures.
bool BeginReplay(const std::string& path, std::string_view program, bool timed, std::string& error);
// The same from a recording's bytes, `path` naming it in messages. Each
// replay starts a fresh session.
bool BeginReplayOf(const uint8_t* data, size_t size, const std::string& path,
                   std::string_view program, bool timed, std::string& error);

// Whether a recording's bytes would replay here, as BeginReplayOf checks
// them (its form, its program, the data files it names), without starting
// anything: a page offered a file checks it while a game goes on.
bool CheckReplayable(const uint8_t* data, size_t size, const std::string& path,
                     std::string_view program, std::string& error);

// Replaying: whether the replay has reached the recorded end (and was found
// there), and that end.
bool ReplayEndReached(RecordingEnd& end);

// Replaying: a checksum of the play so far, what the game showed at each of
// its screen checks with the status line's row left out (it shows the
// player's name), and the status figures. Another recording of the same
// game under another name, version or claimed end gives the same. Kept
// after the replay's end, until the next replay begins.
uint64_t ReplayedPlay();
// The same of the play's first OpeningSeconds from its first level (taken at
// the first screen check past them); false for a shorter game. No two players play that long
// alike: a game that opens as another is that game, played on or cut.
constexpr uint32_t OpeningSeconds = 30;
bool ReplayedOpening(uint64_t& opening);

// Puts the session away: the machine answers live again, and a recording
// not yet written is dropped. (The scripted machine calls it at the end of
// each run, so that one run's session never answers the next run.)
void EndSession();

bool IsRecording();
bool IsReplaying();
uint16_t RecordedFrameRate();
// Replaying: whether the recording's format keeps answers of this kind. An
// older recording's game never asked: the replay answers as it then did.
bool ReplayHolds(AnswerKind kind);

// ---- the answer points
// Recording: keeps the answer. (Nothing while neither recording nor replaying.)
void PutAnswer(AnswerKind kind, uint32_t value, uint16_t result = 0, std::string_view bytes = {});
// Replaying: the next recorded answer, which must be of this kind; otherwise
// the replay stops with one line on stderr and exit code 1.
Answer TakeAnswer(AnswerKind kind);
// Replaying: the next recorded answer of this kind, to a question that must
// be the recorded one: the same value, and the same name when one is given.
Answer TakeAnswerTo(AnswerKind kind, uint32_t value, const std::string_view* name = nullptr);
// Replaying: the recorded answer does not fit the program's question (`why`
// says how): one line on stderr, exit code 1.
[[noreturn]] void StopReplay(const std::string& why);
// Replaying: the kind of the next recorded answer, without taking it.
AnswerKind PeekAnswer();
// Replaying: the next recorded answer whole, without taking it (of kind
// AnswerEnd when there is none).
const Answer& PeekWholeAnswer();

// Replaying: whether the game reads `name` from the viewer's own copy, a
// data file the recording names (a level, a picture), never one the recorded
// game wrote. What it gives must then be what the recorded game was given: a
// recording's bytes are never played in its place.
bool ReadsViewersCopy(std::string_view name);
// Replaying: the viewer's copy of a data file is not what the recorded game
// read: one line on stderr naming the file, exit code 1.
[[noreturn]] void StopOnOtherData(std::string_view name);

// What the program asked for (a wait, a pointer placement): kept while
// recording, compared with the recorded one while replaying.
void Asked(AnswerKind kind, uint32_t value);

// Time the machine spent idle (IdleWait, GetKey): kept to the millisecond,
// the parts of a millisecond carried over, so a replay keeps the pace.
void PutIdle(double ms);

void NoteRandomDraw();
// The random numbers drawn since the last call (a frame's check).
uint32_t TakeDrawCount();
void NoteFileCreated(std::string_view name);

// ---- the end
// The player closed the window: the end of a recording, or a replay stopped by its viewer.
void NoteWindowClosed();
// Called by EndProgram before anything is torn down: writes the recording,
// or checks that the replay ended where the recorded game did (printing the
// timedemo's line). Gives the exit code to end with.
uint16_t EndRecordedGame(uint16_t exitCode);
