/*
 * Asks Windows for the running module's path, doubling the buffer until it fits.
 */
#include <windows.h>

#include <vector>

#include "platform/program_directory.h"

std::filesystem::path ProgramDirectory() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut, so 260 grows to 520.
        if (length < name.size()) return std::filesystem::path(name.data()).parent_path();
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
}
