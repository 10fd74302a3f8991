// Where the player's files go on a POSIX desktop: the XDG base directories.
#include <cstdlib>

#include "platform/desktop/gamedir.h"
#include "platform/desktop/settings.h"

namespace fs = std::filesystem;

fs::path GameDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative path counts as unset; it would otherwise name a different place once
    // EnterGameDirectory changes the current directory.
    if (dataHome && dataHome[0] == '/') return fs::path(dataHome) / "zelvanor";
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return {};
    return fs::path(home) / ".local" / "share" / "zelvanor";
}

// The same order as GameDirectory. An empty result, passed to ApplySavedSettings, means nothing is
// read or saved, without a message.
fs::path SettingsFile() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return fs::path(configHome) / "zelvanor" / "zelvanor.conf";
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return {};
    return fs::path(home) / ".config" / "zelvanor" / "zelvanor.conf";
}
