// What the common platform code (files, conversions, recorded games) needs
// from the host it is built into (each host's own definitions), and what the core's EndProgram
// calls.
#pragma once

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
