// What the common platform code (files, conversions, recorded games) needs
// from the host it is built into (each host's own definitions), and what the core's EndProgram
// calls.
#pragma once

struct CommandLine;
class Host;

#include <cstdint>
#include <string>
#include <string_view>

// One line of a run-time error report (IoCheck's line, a missing picture):
// each host writes it to stderr; the scripted one also keeps it for the test.
// The line comes without its '\n'.
void PlatformError(std::string_view line);

// Removes the temporary files of created files that are still open, so a
// program ended in the middle of writing leaves the old file as it was.
// Provided by the common code; EndProgram calls it before the host ends.
// (An atexit handler does it too, for ends through std::exit.)
void DiscardCreatedFiles();

// A created file has just been put in place under `name` (its close
// succeeded). The browser host copies it into the browser's storage and
// returns once it is written there; the others have nothing to do.
void FileSaved(const std::string& name);

// A data file the program reads (a level, a picture), by the name it opened:
// a recording names each with its checksum, and a replay checks the game
// reads only what the recorded one did. Does nothing outside those.
void NoteDataRead(std::string_view name);

// ---- a run's start and end, around what the run's owner does (run.cpp)
// The host's own start, the command line read: where its words go, the
// player's settings and game directory (the desktop), the saved files (the
// browser); it may rewrite the program's arguments. False: the run ends at
// once with `exitCode` (--help, --version, a bad option).
bool HostBegin(CommandLine& options, const std::string& program, int& exitCode);
// What the session asked for was to do: show a recorded game it was given
// (--replay, --timedemo), or record the game played (--record).
enum SessionAsked { SessionGivenGame, SessionRecording };
// The session asked for cannot begin (`error` says why): true when the run
// goes on without it, a recorded game given then left out by the run's
// owner, and the host may set `options` (the browser plays and records a
// game instead of the one it cannot show); false to end with the line and
// exit code 1.
bool HostGoesOnWithout(CommandLine& options, SessionAsked asked, const std::string& error);
// The host a headless replay runs on (the desktop's: the timedemo's
// machine), with the frame rate it runs at set in `options`.
Host& HostForTimedemo(CommandLine& options);
// The host's end of a run: its window and sound put away.
void HostEnd(uint16_t exitCode);
