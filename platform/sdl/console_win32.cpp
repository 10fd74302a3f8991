// Windows: the console of the program that started this one, when there is
// one; otherwise stdout and stderr kept in temporary files that the system
// deletes at the end, and what the player must read shown in a message box.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/console.h"
#include "platform/sdl/machine.h"

namespace {

bool captured[2];     // stdout, stderr written to a file of their own
std::string boxFile;  // ZELVANOR_MESSAGE_BOX_FILE

bool Unseen(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

void Capture(FILE* stream, bool& done) {
    wchar_t directory[MAX_PATH + 1], file[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, directory) || !GetTempFileNameW(directory, L"zel", 0, file))
        return;
    // "D": deleted by the system when the program ends, however it ends.
    done = _wfreopen(file, L"w+bD", stream) != nullptr;
}

std::string ReadBack(FILE* stream, bool done) {
    std::string text;
    if (!done) return text;
    std::fflush(stream);
    std::rewind(stream);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, got);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

void Show(const std::string& text, bool failure) {
    const std::string& program = TheSdlMachine().programName;
    const std::string title = program == "zelvanor-editor" ? "Zelvanor Level Editor" : "Zelvanor";
    if (!boxFile.empty()) {
        if (FILE* file = _wfopen(Wide(boxFile).c_str(), L"ab")) {
            std::fprintf(file, "%s\n%s\n%s\n", failure ? "error" : "information", title.c_str(),
                         text.c_str());
            std::fclose(file);
        }
        return;
    }
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(),
                MB_OK | MB_SETFOREGROUND | (failure ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

void OpenConsole() {
    const char* file = std::getenv("ZELVANOR_MESSAGE_BOX_FILE");
    if (file && *file) boxFile = file;
    const bool forced = !boxFile.empty();
    const bool outUnseen = forced || Unseen(STD_OUTPUT_HANDLE);
    const bool errUnseen = forced || Unseen(STD_ERROR_HANDLE);
    if (!outUnseen && !errUnseen) return;
    // Started from a console: the words go there, as a console program's do.
    if (!forced && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (outUnseen) std::freopen("CONOUT$", "w", stdout);
        if (errUnseen) std::freopen("CONOUT$", "w", stderr);
        return;
    }
    if (outUnseen) Capture(stdout, captured[0]);
    if (errUnseen) Capture(stderr, captured[1]);
}

void TellUnreadWords(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    const bool failure = code != 0;
    // A window told the player what happened in a run that opened one.
    const std::string text = failure                      ? ReadBack(stderr, captured[1])
                             : TheSdlMachine().videoReady ? std::string()
                                                          : ReadBack(stdout, captured[0]);
    if (!text.empty()) Show(text, failure);
}
