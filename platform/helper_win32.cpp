// Helper programs on Windows: another program of the installation started
// beside this one, no shell and no window of its own, its standard output
// gathered through a pipe while this one goes on. (platform.h's StartHelper
// and HelperEnded ask the answers, so that a recorded game keeps what they said.)
#include <windows.h>

#include <string>
#include <vector>

#include "platform/files/wide.h"
#include "platform/host_calls.h"
#include "platform/pc/answers.h"
#include "platform/platform.h"
#include "platform/program_directory.h"
#include "platform/record/recording.h"

namespace {

struct Helper {
    HANDLE process = nullptr;
    HANDLE output = nullptr;  // the read end of its standard output
    std::string gathered;
    std::string name;  // as it was asked for, for a message
};
Helper helper;

// One word of a command line, quoted so that the C runtime of the started
// program gives it back as it was: backslashes are doubled only before a quote.
std::wstring Quoted(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < word.size() && word[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == word.size()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (word[i] == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted.push_back(word[i]);
    }
    quoted.push_back(L'"');
    return quoted;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program's file: a name with a directory as it is; a bare name beside
// this program first, then where a build tree keeps it, then on the PATH. ".exe" is added where it
// is missing.
std::wstring ProgramFile(const std::string& name) {
    std::wstring wide = Wide(name);
    const auto dot = wide.find_last_of(L'.');
    const auto separator = wide.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator))
        wide += L".exe";
    if (separator != std::wstring::npos) return IsFile(wide) ? wide : std::wstring();
    const std::wstring beside = (ProgramDirectory() / wide).wstring();
    if (IsFile(beside)) return beside;
#ifdef ZELVANOR_BUILD_HELPERS
    const std::wstring built = Wide(ZELVANOR_BUILD_HELPERS) + L"\\" + wide;
    if (IsFile(built)) return built;
#endif
    wchar_t found[MAX_PATH];
    const DWORD length = SearchPathW(nullptr, wide.c_str(), nullptr, MAX_PATH, found, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(found, length) : std::wstring();
}

}  // namespace

bool LaunchHelper(std::string_view program, const std::vector<std::string>& arguments) {
    if (helper.process || program.empty()) return false;
    const std::wstring file = ProgramFile(std::string(program));
    if (file.empty()) return false;
    std::wstring commandLine = Quoted(file);
    for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return false;
    // Only the write end goes to the helper.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nothing;
    start.hStdOutput = writeEnd;
    start.hStdError = nothing;
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW, nullptr, nullptr, &start, &started);
    CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!ok) {
        CloseHandle(readEnd);
        return false;
    }
    CloseHandle(started.hThread);
    helper.process = started.hProcess;
    helper.output = readEnd;
    helper.gathered.clear();
    helper.name = std::string(program);
    return true;
}

bool HelperFinished(std::string& output) {
    if (!helper.process) {
        output.clear();
        return true;
    }
    char buffer[4096];
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(helper.output, nullptr, 0, nullptr, &waiting, nullptr)) break;  // ended
        if (waiting == 0) return false;  // nothing more yet
        DWORD got = 0;
        if (!ReadFile(helper.output, buffer, std::min<DWORD>(waiting, sizeof buffer), &got,
                      nullptr) ||
            got == 0)
            break;
        helper.gathered.append(buffer, got);
        if (helper.gathered.size() > MaxHelperOutputBytes) break;
    }
    const bool overflowed = helper.gathered.size() > MaxHelperOutputBytes;
    if (overflowed) TerminateProcess(helper.process, 1);
    CloseHandle(helper.output);
    WaitForSingleObject(helper.process, INFINITE);
    CloseHandle(helper.process);
    output.swap(helper.gathered);
    if (overflowed) {
        PlatformError(helper.name + ": more than " + std::to_string(MaxHelperOutputBytes) +
                      " bytes of output, more than a helper program writes: its answer is dropped");
        output.clear();
    }
    helper = Helper{};
    return true;
}
