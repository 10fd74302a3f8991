// The settings that persist between starts: the display's (scale, full
// screen, aspect and rate) and whether the game keeps its last games, in
// $XDG_CONFIG_HOME/zelvanor/zelvanor.conf.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/command_line.h"

struct DisplaySettings {
    int scale = 0;  // 0: the largest that fits
    bool fullscreen = false;
    bool aspect = true;
    int rate = 70;
    bool keepGames = true;  // the game keeps its last games as recordings (keep_games)
    bool operator==(const DisplaySettings&) const = default;
};

// $XDG_CONFIG_HOME/zelvanor/zelvanor.conf, or ~/.config/zelvanor/zelvanor.conf
// when XDG_CONFIG_HOME is unset or not an absolute path; empty when neither
// it nor HOME is known. On Windows, zelvanor.conf in the game directory.
std::filesystem::path SettingsFile();

// The file's text: "name = value" lines, comments from '#'. False, with
// `error` naming the line and the fault, when a line is not one of ours:
// then `settings` is left as it was.
bool ParseSettings(std::string_view text, DisplaySettings& settings, std::string& error);
std::string SettingsText(const DisplaySettings& settings);

enum SettingsState { SettingsAbsent, SettingsRead, SettingsBroken };
// Reads the file into `settings` (left at the defaults unless it was read).
// On SettingsBroken, `error` is the one line to tell the player.
SettingsState ReadSettingsFile(const std::filesystem::path& file, DisplaySettings& settings,
                               std::string& error);
// Writes the whole file anew, saved whole (a link to it stays one).
bool WriteSettingsFile(const std::filesystem::path& file, const DisplaySettings& settings,
                       std::string& error);

// At start: the file's settings under what the command line gave, into
// `options`; what the command line gave is then kept in the file. A broken
// file gets one line on stderr, stays as it is and is never written; nor is
// the file written during a replay or a timedemo.
void ApplySavedSettings(CommandLine& options, const std::string& programName,
                        const std::filesystem::path& file);
// Alt+Enter: the full-screen state is kept for the next start.
void KeepFullscreenSetting(bool fullscreen);
