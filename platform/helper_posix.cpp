// Helper programs on the live machine: another program of the installation
// started beside this one without a shell, its standard output gathered while
// this one goes on. (platform.h's StartHelper and HelperEnded ask the
// answers, so that a recorded game keeps what they said.)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pc/answers.h"
#include "platform/platform.h"
#include "platform/program_directory.h"
#include "platform/record/recording.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#else
#include <spawn.h>

extern char** environ;
#endif

#ifndef __EMSCRIPTEN__
namespace {

struct Helper {
    pid_t pid = -1;
    int output = -1;  // the read end of its standard output, never blocking
    std::string gathered;
    std::string name;  // as it was asked for, for a message
};
Helper helper;

bool Spawn(const std::string& path, std::vector<char*>& argv, bool searchPath, int pipeEnds[2]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t pid = -1;
    int result = searchPath
                     ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;
    helper.pid = pid;
    return true;
}

}  // namespace
#endif

#ifdef __EMSCRIPTEN__
// In the browser a helper is the program built for the web, run by the page
// in a worker of its own (zelvanor-page.js), so the game goes on meanwhile; a
// page without workers, or a program the page does not carry, starts none.
EM_JS(int, WebHelperStart, (const char* program, const char* arguments), {
    var helper = Module.zelvanorHelper;
    return helper ? helper.start(UTF8ToString(program), JSON.parse(UTF8ToString(arguments))) : 0;
});
// -1 while it runs; then the length of its output.
EM_JS(int, WebHelperOutputLength, (), {
    var output = Module.zelvanorHelper ? Module.zelvanorHelper.output() : '';
    return output == null ? -1 : lengthBytesUTF8(output);
});
EM_JS(void, WebHelperTakeOutput, (char* into, int size), {
    stringToUTF8(Module.zelvanorHelper.output() || '', into, size);
    Module.zelvanorHelper.forget();
});

namespace {
bool helperRunning = false;

void PutJsonText(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') json += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;  // no argument holds a control
        json += c;
    }
    json += '"';
}
}  // namespace

bool LaunchHelper(std::string_view program, const std::vector<std::string>& arguments) {
    if (helperRunning || program.empty()) return false;
    std::string json = "[";
    for (const std::string& argument : arguments) {
        if (json.size() > 1) json += ',';
        PutJsonText(json, argument);
    }
    json += ']';
    helperRunning = WebHelperStart(std::string(program).c_str(), json.c_str()) == 1;
    return helperRunning;
}

bool HelperFinished(std::string& output) {
    output.clear();
    if (!helperRunning) return true;
    const int length = WebHelperOutputLength();
    if (length < 0) return false;
    helperRunning = false;
    const size_t kept = std::min(size_t(length), MaxHelperOutputBytes);
    std::vector<char> bytes(kept + 1);
    WebHelperTakeOutput(bytes.data(), int(bytes.size()));
    output.assign(bytes.data(), strnlen(bytes.data(), kept));
    return true;
}
#else
bool LaunchHelper(std::string_view program, const std::vector<std::string>& arguments) {
    if (helper.pid != -1 || program.empty()) return false;
    const std::string name(program);
    std::vector<std::string> words{name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    bool started = false;
    if (name.find('/') != std::string::npos) {
        started = access(name.c_str(), X_OK) == 0 && Spawn(name, argv, false, ends);
    } else {
        const std::string beside = ProgramDirectory().string() + "/" + name;
        started = access(beside.c_str(), X_OK) == 0 && Spawn(beside, argv, false, ends);
#ifdef ZELVANOR_BUILD_HELPERS
        const std::string built = std::string(ZELVANOR_BUILD_HELPERS) + "/" + name;
        if (!started) started = access(built.c_str(), X_OK) == 0 && Spawn(built, argv, false, ends);
#endif
        if (!started) started = Spawn(name, argv, true, ends);
    }
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    helper.output = ends[0];
    helper.gathered.clear();
    helper.name = name;
    return true;
}

bool HelperFinished(std::string& output) {
    if (helper.pid == -1) {
        output.clear();
        return true;
    }
    char buffer[4096];
    for (;;) {
        ssize_t got = read(helper.output, buffer, sizeof buffer);
        if (got > 0) {
            helper.gathered.append(buffer, size_t(got));
            if (helper.gathered.size() > MaxHelperOutputBytes) break;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;  // nothing more yet
        break;                      // the end of its output: it has ended or is ending
    }
    const bool overflowed = helper.gathered.size() > MaxHelperOutputBytes;
    if (overflowed) kill(helper.pid, SIGKILL);
    close(helper.output);
    int status = 0;
    while (waitpid(helper.pid, &status, 0) < 0 && errno == EINTR) {
    }
    output.swap(helper.gathered);
    if (overflowed) {
        PlatformError(helper.name + ": more than " + std::to_string(MaxHelperOutputBytes) +
                      " bytes of output, more than a helper program writes: its answer is dropped");
        output.clear();
    }
    helper = Helper{};
    return true;
}
#endif
