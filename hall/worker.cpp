// The worker process started for each replay: the recording on its stdin,
// one line of answer on its stdout, killed when its wall time is out.
#include "hall/worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

// Runs one replay in a child process and turns whatever comes back into a Verified. VerifyInWorker
// starts the program set by SetWorkerProgram, feeds it the recording through one pipe and collects
// its answer through another until that pipe closes or the deadline passes. WorkerAnswer writes
// the answer line on the child's side and ParseWorkerAnswer reads it on the parent's, so the two
// must change together. A failure to start, a timeout, a death by signal or an unreadable answer
// becomes RefusalWorker, while a refusal the replay itself reached keeps its own code.
extern char** environ;

namespace {

// posix_spawn does not search PATH, so a bare name like this one is looked up in the current
// directory. Set the path before the first replay: nothing locks this string.
std::string workerProgram = "zelvanor-hall-verify";

std::string HexOf(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        // The unsigned char matters: a negative char would index before the digits.
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Takes only the lowercase digits HexOf writes: "4a" gives 4 * 16 + 10 = 74, the letter J. On a
// bad digit it returns false with text already partly filled.
bool FromHex(const std::string& hex, std::string& text) {
    if (hex.size() % 2 != 0) return false;
    text.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = hex[j];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        text += static_cast<char>(value);
    }
    return true;
}

Verified Failed(const std::string& why) {
    Verified v;
    v.refusal = RefusalWorker;
    v.reason = why;
    return v;
}

}  // namespace

void SetWorkerProgram(const std::string& path) {
    workerProgram = path;
    // A worker that dies before it has read its recording closes the pipe
    // under the write: that is an error of the write, not the server's end.
    signal(SIGPIPE, SIG_IGN);
}

std::string WorkerAnswer(const Verified& v) {
    std::ostringstream out;
    if (v.refusal != RefusalNone) {
        std::string reason = v.reason;
        // The parent reads only up to the first newline, so a line break inside the reason would
        // cut it short.
        for (char& c : reason)
            if (c == '\n' || c == '\r') c = ' ';
        out << "refused " << RefusalCode(v.refusal) << ' ' << reason << '\n';
    } else {
        // The fields are split at blanks, so the name, which may hold blanks, goes as hex ("Al" as
        // 416c), and "-" keeps the place of an empty field. lives is widened because a stream
        // would write a uint8_t as a character.
        out << "ok " << v.score << ' ' << v.level << ' ' << unsigned(v.lives) << ' ' << v.passes
            << ' ' << (v.name.empty() ? "-" : HexOf(v.name)) << ' ' << v.play << ' '
            << (v.opening.empty() ? "-" : v.opening) << '\n';
    }
    return out.str();
}

// Returns false for a line WorkerAnswer could not have written; v may then be half filled and must
// not be used.
bool ParseWorkerAnswer(const std::string& line, Verified& v) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    v = Verified{};
    if (word == "refused") {
        std::string code;
        in >> code;
        // The search starts past RefusalNone, so "none" or an unknown code leaves the refusal
        // unset and the line is rejected.
        for (int r = RefusalDamaged; r < RefusalCount; ++r)
            if (code == RefusalCode(Refusal(r))) v.refusal = Refusal(r);
        if (v.refusal == RefusalNone) return false;
        std::getline(in >> std::ws, v.reason);
        return true;
    }
    if (word != "ok") return false;
    // Read wide and signed, so that a level of 70000 or a negative count is caught by the range
    // check instead of wrapping in the narrower field.
    long long score, level, lives, passes;
    std::string name;
    if (!(in >> score >> level >> lives >> passes >> name)) return false;
    if (level < 0 || level > 65535 || lives < 0 || lives > 255 || passes < 0 || score < INT32_MIN ||
        score > INT32_MAX || passes > UINT32_MAX)
        return false;
    v.score = int32_t(score);
    v.level = uint16_t(level);
    v.lives = uint8_t(lives);
    v.passes = uint32_t(passes);
    if (name != "-" && !FromHex(name, v.name)) return false;
    // The play names the game in the tables: a worker that gives none gave no answer.
    auto sum = [](const std::string& hex) {
        return hex.size() == 16 && hex.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    std::string opening;
    if (!(in >> v.play >> opening) || !sum(v.play) || (opening != "-" && !sum(opening)))
        return false;
    if (opening != "-") v.opening = opening;
    return true;
}

Verified VerifyInWorker(const std::vector<uint8_t>& recording, const std::string& packDir,
                        const WorkerLimits& limits) {
    int toWorker[2], fromWorker[2];
    // Close-on-exec keeps the child from inheriting the parent's pipe ends; with its own copy of
    // the write end it would never see its input finish. The dup2 actions below give it
    // descriptors 0 and 1 without that flag.
    if (pipe2(toWorker, O_CLOEXEC) != 0) return Failed(std::string("pipe: ") + strerror(errno));
    if (pipe2(fromWorker, O_CLOEXEC) != 0) {
        close(toWorker[0]);
        close(toWorker[1]);
        return Failed(std::string("pipe: ") + strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toWorker[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], 1);
    // The worker may write no file, and the server's stderr may be one: the
    // game's own lines (its reason to stop comes back in the answer) go nowhere.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string passes = std::to_string(limits.maxPasses);
    const std::string cpu = std::to_string(limits.cpuSeconds);
    const std::string memory = std::to_string(limits.memoryBytes);
    // These pointers borrow from the strings above, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> argv = {
        const_cast<char*>(workerProgram.c_str()), const_cast<char*>(packDir.c_str()),
        const_cast<char*>(passes.c_str()),        const_cast<char*>(cpu.c_str()),
        const_cast<char*>(memory.c_str()),        nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, workerProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copies of the child's ends; while it held the answer's write end, the
    // read below would never meet the end of the file.
    close(toWorker[0]);
    close(fromWorker[1]);
    if (spawned != 0) {
        close(toWorker[1]);
        close(fromWorker[0]);
        // posix_spawn returns its error number, so the text comes from spawned and not from errno.
        return Failed("cannot start " + workerProgram + ": " + strerror(spawned));
    }
    // A blocking write of a recording larger than the pipe's buffer would hold this thread past
    // the deadline.
    fcntl(toWorker[1], F_SETFL, O_NONBLOCK);
    // The recording goes in while the answer comes out, so neither pipe's
    // buffer can stall the two sides.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
    size_t sent = 0;
    std::string answer;
    bool overran = false;
    int in = toWorker[1];
    int out = fromWorker[0];
    // Each descriptor turns to -1 once closed. The end of the answer ends the loop, even with part
    // of the recording unsent.
    while (out >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            overran = true;
            break;
        }
        pollfd fds[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
        const int ready = poll(fds, in >= 0 ? 2 : 1, int(left));
        if (ready < 0 && errno != EINTR) break;
        // A timeout or an interrupted poll goes round again, where the time left is worked out
        // afresh.
        if (ready <= 0) continue;
        if (in >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t wrote = write(in, recording.data() + sent, recording.size() - sent);
            if (wrote > 0) sent += size_t(wrote);
            // A worker that stopped reading may still have answered, so a failed write only ends
            // the sending. An empty recording also ends here, at its first write of 0 bytes.
            if (wrote < 0 && errno != EAGAIN) sent = recording.size();
            if (sent == recording.size()) {
                close(in);
                in = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t got = read(out, buffer, sizeof buffer);
            // Past the cap the bytes are still read but dropped, so a worker that writes too much
            // neither fills memory nor blocks on a full pipe.
            if (got > 0 && answer.size() < 65536) answer.append(buffer, size_t(got));
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                close(out);
                out = -1;
            }
        }
    }
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (overran) kill(pid, SIGKILL);
    int status = 0;
    // Waits even after the kill, so that no zombie is left behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the signal, or the SIGKILL sent above would be reported as the worker's own
    // death.
    if (overran) return Failed("the replay ran past its wall time");
    if (WIFSIGNALED(status))
        return Failed(std::string("the replay was stopped by signal ") +
                      strsignal(WTERMSIG(status)));
    Verified v;
    const size_t lineEnd = answer.find('\n');
    // A refusal also comes with exit status 0. A missing newline means the answer was cut off, so
    // it is not parsed at all.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lineEnd == std::string::npos ||
        !ParseWorkerAnswer(answer.substr(0, lineEnd), v))
        return Failed("the replay gave no answer");
    return v;
}
