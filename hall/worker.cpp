// The worker process, started for a replay or forked by a pool: the
// recording on its stdin, one line of answer on its stdout, killed when its
// wall time is out.
#include "hall/worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "hall/hex.h"

extern char** environ;

namespace {

std::string workerProgram = "zelvanor-hall-verify";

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
        for (char& c : reason)
            if (c == '\n' || c == '\r') c = ' ';
        out << "refused " << RefusalCode(v.refusal) << ' ' << reason << '\n';
    } else {
        out << "ok " << v.score << ' ' << v.level << ' ' << unsigned(v.lives) << ' ' << v.passes
            << ' ' << (v.name.empty() ? "-" : HexOf(v.name)) << ' ' << v.play << ' '
            << (v.opening.empty() ? "-" : v.opening) << '\n';
    }
    return out.str();
}

bool ParseWorkerAnswer(const std::string& line, Verified& v) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    v = Verified{};
    if (word == "refused") {
        std::string code;
        in >> code;
        for (int r = RefusalDamaged; r < RefusalCount; ++r)
            if (code == RefusalCode(Refusal(r))) v.refusal = Refusal(r);
        if (v.refusal == RefusalNone) return false;
        std::getline(in >> std::ws, v.reason);
        return true;
    }
    if (word != "ok") return false;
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

namespace {

// Writes the recording to `in` while reading the answer from `out`, so that
// neither pipe's buffer can stall the two sides, until the answer's end or
// `deadline`; closes both. True when the deadline came first.
bool Exchange(int in, int out, const std::vector<uint8_t>& recording,
              std::chrono::steady_clock::time_point deadline, std::string& answer,
              void (*started)(void*), void* context) {
    fcntl(in, F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    bool overran = false;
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
        if (ready <= 0) continue;
        if (in >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t wrote = write(in, recording.data() + sent, recording.size() - sent);
            if (wrote > 0) sent += size_t(wrote);
            if (wrote < 0 && errno != EAGAIN) sent = recording.size();
            if (started) {
                started(context);
                started = nullptr;
            }
            if (sent == recording.size()) {
                close(in);
                in = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t got = read(out, buffer, sizeof buffer);
            if (got > 0 && answer.size() < 65536) answer.append(buffer, size_t(got));
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                close(out);
                out = -1;
            }
        }
    }
    if (started) started(context);
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    return overran;
}

bool AnswerOf(const std::string& answer, Verified& v) {
    const size_t lineEnd = answer.find('\n');
    return lineEnd != std::string::npos && ParseWorkerAnswer(answer.substr(0, lineEnd), v);
}

}  // namespace

Verified VerifyInWorker(const std::vector<uint8_t>& recording, const std::string& packDir,
                        const WorkerLimits& limits) {
    int toWorker[2], fromWorker[2];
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
    const std::string waiting = std::to_string(limits.maxWaitingPasses);
    std::vector<char*> argv = {const_cast<char*>(workerProgram.c_str()),
                               const_cast<char*>(packDir.c_str()),
                               const_cast<char*>(passes.c_str()),
                               const_cast<char*>(cpu.c_str()),
                               const_cast<char*>(memory.c_str()),
                               const_cast<char*>(waiting.c_str()),
                               nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, workerProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toWorker[0]);
    close(fromWorker[1]);
    if (spawned != 0) {
        close(toWorker[1]);
        close(fromWorker[0]);
        return Failed("cannot start " + workerProgram + ": " + strerror(spawned));
    }
    std::string answer;
    const bool overran =
        Exchange(toWorker[1], fromWorker[0], recording,
                 std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds),
                 answer, nullptr, nullptr);
    if (overran) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (overran) return Failed("the replay ran past its wall time");
    if (WIFSIGNALED(status))
        return Failed(std::string("the replay was stopped by signal ") +
                      strsignal(WTERMSIG(status)));
    Verified v;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !AnswerOf(answer, v))
        return Failed("the replay gave no answer");
    return v;
}

namespace {

bool SpawnPool(WorkerPool& pool, std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("socketpair: ") + strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    const std::string passes = std::to_string(pool.limits.maxPasses);
    const std::string cpu = std::to_string(pool.limits.cpuSeconds);
    const std::string memory = std::to_string(pool.limits.memoryBytes);
    const std::string waiting = std::to_string(pool.limits.maxWaitingPasses);
    const char* mode = "--pool";
    std::vector<char*> argv = {
        const_cast<char*>(workerProgram.c_str()), const_cast<char*>(mode),
        const_cast<char*>(pool.packDir.c_str()),  const_cast<char*>(passes.c_str()),
        const_cast<char*>(cpu.c_str()),           const_cast<char*>(memory.c_str()),
        const_cast<char*>(waiting.c_str()),       nullptr};
    const int spawned =
        posix_spawn(&pool.pid, workerProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        error = "cannot start " + workerProgram + ": " + strerror(spawned);
        return false;
    }
    pool.control = ends[0];
    // A fork takes a millisecond: a pool silent for seconds is stuck.
    timeval patience{5, 0};
    setsockopt(pool.control, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    return true;
}

void EndPool(WorkerPool& pool) {
    if (pool.control >= 0) close(pool.control);
    pool.control = -1;
    if (pool.pid > 0) {
        // The closed socket ends it; a pool stuck elsewhere is not waited for.
        kill(pool.pid, SIGKILL);
        while (waitpid(pool.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pool.pid = -1;
}

// One request: the child's ends of its two pipes sent, its pid (and a pidfd) back.
bool AskFork(WorkerPool& pool, ReadyWorker& ready, std::string& error) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + strerror(errno);
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        error = std::string("pipe: ") + strerror(errno);
        return false;
    }
    char request = 'f';
    iovec part{&request, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int given[2] = {toChild[0], fromChild[1]};
    std::memcpy(CMSG_DATA(header), given, sizeof given);
    const bool sent = sendmsg(pool.control, &message, MSG_NOSIGNAL) == 1;
    close(toChild[0]);
    close(fromChild[1]);
    int32_t pid = -1;
    int pidfd = -1;
    if (sent) {
        iovec back{&pid, sizeof pid};
        alignas(cmsghdr) char got[CMSG_SPACE(sizeof(int))] = {};
        msghdr answer{};
        answer.msg_iov = &back;
        answer.msg_iovlen = 1;
        answer.msg_control = got;
        answer.msg_controllen = sizeof got;
        ssize_t n;
        while ((n = recvmsg(pool.control, &answer, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
        }
        if (n != ssize_t(sizeof pid)) pid = -1;
        for (cmsghdr* h = CMSG_FIRSTHDR(&answer); h; h = CMSG_NXTHDR(&answer, h))
            if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS)
                std::memcpy(&pidfd, CMSG_DATA(h), sizeof pidfd);
        if (n <= 0) error = "the worker pool has ended";
    } else {
        error = std::string("the worker pool does not answer: ") + strerror(errno);
    }
    if (pid <= 0) {
        if (error.empty()) error = "the worker pool could not fork";
        if (pidfd >= 0) close(pidfd);
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    ready.pid = pid;
    ready.pidfd = pidfd;
    ready.in = toChild[1];
    ready.out = fromChild[0];
    return true;
}

}  // namespace

bool StartWorkerPool(WorkerPool& pool, const std::string& packDir, const WorkerLimits& limits,
                     std::string& error) {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.packDir = packDir;
    pool.limits = limits;
    return SpawnPool(pool, error);
}

void StopWorkerPool(WorkerPool& pool) {
    std::lock_guard<std::mutex> hold(pool.lock);
    EndPool(pool);
}

bool ForkReadyWorker(WorkerPool& pool, ReadyWorker& ready, std::string& error) {
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.control >= 0 && AskFork(pool, ready, error)) return true;
    if (pool.control < 0 && std::chrono::steady_clock::now() < pool.retryAt) {
        error = "the worker pool is down";
        return false;
    }
    // A pool that died (killed, or out of memory) costs one game's wait, not the hall.
    EndPool(pool);
    std::string again;
    if (SpawnPool(pool, again) && AskFork(pool, ready, again)) {
        error.clear();
        return true;
    }
    error += "; started again: " + again;
    EndPool(pool);
    pool.retryAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    return false;
}

void DropReadyWorker(ReadyWorker& ready) {
    if (ready.in >= 0) close(ready.in);
    if (ready.out >= 0) close(ready.out);
    if (ready.pidfd >= 0) close(ready.pidfd);
    ready = ReadyWorker{};
}

Verified VerifyOnReady(ReadyWorker& ready, const std::vector<uint8_t>& recording,
                       const WorkerLimits& limits, void (*started)(void*), void* context) {
    std::string answer;
    const bool overran =
        Exchange(ready.in, ready.out, recording,
                 std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds),
                 answer, started, context);
    ready.in = ready.out = -1;
    // The pool reaps its children; the pidfd names this one even once its
    // pid has gone to another process.
    if (overran && ready.pidfd >= 0)
        syscall(SYS_pidfd_send_signal, ready.pidfd, SIGKILL, nullptr, 0);
    DropReadyWorker(ready);
    if (overran) return Failed("the replay ran past its wall time");
    Verified v;
    if (!AnswerOf(answer, v))
        return Failed("the replay stopped without an answer (a crash, or past its CPU time)");
    return v;
}
