// The player's game directory: where the game and the editor run, with the
// shipped pictures and levels beside the player's scores and own levels.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/command_line.h"

// $XDG_DATA_HOME/zelvanor, or ~/.local/share/zelvanor when XDG_DATA_HOME is
// unset or not an absolute path. Empty when neither it nor HOME is known.
// On Windows, %APPDATA%\Zelvanor; or, when a file named "portable" is beside
// the program, the folder Zelvanor beside it, so that the game keeps
// everything in its own folder (a USB stick).
std::filesystem::path GameDirectory();

// The shipped data of an installed program: the data directory that the
// install rules put beside the program's directory (<prefix>/share/games/zelvanor
// for <prefix>/games/zelvanor; on Windows, the folder data beside the program). Empty when the
// program does not run from an installation (a build tree), or the data there holds no sprite
// sheet.
std::filesystem::path InstalledData();

struct DataSetUp {
    std::vector<std::string> kept;  // files the player made or changed, left as they are
    std::string error;              // empty when every file could be handled
};

// Copies the shipped data in `source` into the game directory `gameDir`.
// gameDir/.shipped lists what was shipped before (checksum, two spaces, path).
// A file is written only when it is absent or still exactly what was shipped;
// a file the player made or changed is kept and named in `kept`. Shipped
// files that the data no longer holds go, unless the player changed them.
DataSetUp InstallShippedData(const std::filesystem::path& source,
                             const std::filesystem::path& gameDir);

// InstallShippedData, then each kept file and a failure told on stderr, one
// line each. True when every file could be handled.
bool SetUpGameDirectory(const std::filesystem::path& source, const std::filesystem::path& gameDir,
                        const std::string& programName);

// At start: with --data DIR, or when the program runs from an installation,
// sets the game directory up from that shipped data and makes it the current
// directory; the game's backgrounds are then its "fonds" unless the command
// line names a directory. False, with one line on stderr, when the game
// directory cannot be made or filled.
bool EnterGameDirectory(CommandLine& options, const std::string& programName);

// A program's argument as the program is given it: a path into the game
// directory `gameDir` ("/home/ann/.local/share/zelvanor/niveaux/niveau.031",
// "../zelvanor/fonds") as the name relative to it ("niveaux/niveau.031",
// "fonds"; the directory itself "."), so that a recorded game names no
// directory of the machine it was played on. Anything else as it is.
std::string InGameDirectory(const std::string& argument, const std::filesystem::path& gameDir);
