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

#include "platform/host_calls.h"
#include "platform/pc/answers.h"
#include "platform/platform.h"
#include "platform/program_directory.h"
#include "platform/record/recording.h"

#ifndef __EMSCRIPTEN__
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
// The browser starts no programs.
bool LaunchHelper(std::string_view, const std::vector<std::string>&) {
    return false;
}

bool HelperFinished(std::string& output) {
    output.clear();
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
