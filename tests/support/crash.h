// Crash safety of the writers: a driver that kills a process writing a file
// at random moments, and a runner that gives a writer a small file system of
// its own to fill. Header-only, so the tests of either machine can use it.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// A scratch directory, the current one while it lives. In memory where it
// can be: a kill is no power cut, and a writer's sync then costs nothing, so
// the trials are many and quick.
struct ScratchDir {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    ScratchDir() {
        namespace fs = std::filesystem;
        const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        std::string pattern = (base / "zelvanor-crash-XXXXXX").string();
        path = mkdtemp(pattern.data());
        fs::current_path(path);
    }
    ~ScratchDir() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

// How long `write` takes, in microseconds: the best of a few runs.
inline int WriteTimeUs(const std::function<void()>& write) {
    int best = 1 << 30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        write();
        const auto took = std::chrono::steady_clock::now() - start;
        best = std::min<int>(
            best, int(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    }
    return std::max(best, 1);
}

// Forks; the child runs `writeForever` (a loop of saves that never ends) and
// is killed with SIGKILL a random delay of up to `maxDelayUs` after it starts.
inline void KillWhileWriting(const std::function<void()>& writeForever, std::mt19937& random,
                             int maxDelayUs) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(started[0]);
        (void)!write(started[1], "!", 1);
        try {
            writeForever();
        } catch (...) {
        }
        _exit(3);  // the loop was to be killed, never to end
    }
    close(started[1]);
    char byte;
    (void)!read(started[0], &byte, 1);
    close(started[0]);
    std::uniform_int_distribution<int> delay(0, maxDelayUs);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
}

// The names in a directory other than `expected` ones, sorted.
inline std::vector<std::string> OtherNames(
    const std::string& directory, const std::function<bool(const std::string&)>& expected) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (!expected(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Fills the file system of `directory` until no byte is left, with the file
// `filler` (a write that fails for want of space stops it).
inline void FillDisk(const std::string& filler) {
    std::FILE* file = std::fopen(filler.c_str(), "wb");
    if (!file) return;
    std::setvbuf(file, nullptr, _IONBF, 0);
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, file) == sizeof block) {
    }
    while (std::fwrite(block, 1, 1, file) == 1) {
    }
    std::fclose(file);
}

// Runs `body` in a child process, in a fresh tmpfs of `bytes` mounted on
// `directory` (a mount namespace of its own, so nothing is seen outside).
// `body` returns an empty text when all is well, otherwise what failed.
// Returns the child's verdict, or nothing where the machine allows no private
// mount (no root and no user namespaces): the caller then skips.
inline std::optional<std::string> OnSmallDisk(const std::string& directory, size_t bytes,
                                              const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(pipeEnds[0]);
        auto reply = [&](const std::string& text, int code) {
            (void)!write(pipeEnds[1], text.data(), text.size());
            _exit(code);
        };
        const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        if (unshare(flags) != 0) reply("no private mount here", 77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            reply("no private mount here", 77);
        const std::string options = "size=" + std::to_string(bytes);
        if (mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) != 0)
            reply("no private mount here", 77);
        std::string verdict;
        try {
            verdict = body();
        } catch (const std::exception& e) {
            verdict = std::string("exception: ") + e.what();
        }
        reply(verdict, verdict.empty() ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string verdict;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status)) return "the child died: status " + std::to_string(status);
    return verdict;
}
