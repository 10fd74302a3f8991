// Where the player's files go on Windows: one folder, Zelvanor, in the
// roaming application data, or beside the program when it is kept portable.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "platform/desktop/gamedir.h"
#include "platform/desktop/settings.h"
#include "platform/program_directory.h"

namespace fs = std::filesystem;

fs::path GameDirectory() {
    const fs::path program = ProgramDirectory();
    std::error_code ec;
    if (!program.empty() && fs::exists(program / "portable", ec)) return program / "Zelvanor";
    // %APPDATA% first, as the system's own programs read it, then the known
    // folder it normally names.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData && fs::path(appData).is_absolute()) return fs::path(appData) / "Zelvanor";
    PWSTR roaming = nullptr;
    fs::path directory;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming) == S_OK)
        directory = fs::path(roaming) / "Zelvanor";
    CoTaskMemFree(roaming);
    if (directory.empty() && !program.empty()) directory = program / "Zelvanor";
    return directory;
}

fs::path SettingsFile() {
    const fs::path directory = GameDirectory();
    return directory.empty() ? fs::path() : directory / "zelvanor.conf";
}
