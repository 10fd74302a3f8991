// zelvanor-hall-verify: replays one recording (on stdin) in a pack's
// directory, under the limits it is given, and answers one line on stdout;
// or, with --pool, forks such a replay for each request of zelvanor-hall.
// Started by zelvanor-hall; not for people.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hall/sandbox.h"
#include "hall/worker.h"
#include "platform/record/session.h"

namespace {

// A limit that cannot be set stops the worker: a replay runs bounded or not at all.
void Limit(int resource, rlim_t value) {
    rlimit limit{value, value};
    rlimit now{};
    // Under a lower limit of the server's (systemd's LimitCPU=...), that one holds.
    if (getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY && now.rlim_max < value)
        limit = {now.rlim_max, now.rlim_max};
    if (setrlimit(resource, &limit) != 0) {
        std::perror("zelvanor-hall-verify: setrlimit");
        _exit(2);
    }
}

// The address sanitizer reserves terabytes of address space: a memory limit
// would stop it before the game starts.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSpaceLimited = false;
#else
constexpr bool AddressSpaceLimited = true;
#endif
#else
constexpr bool AddressSpaceLimited = true;
#endif

struct Settings {
    uint32_t maxPasses = 0, maxWaitingPasses = 0;
    rlim_t cpuSeconds = 0, memoryBytes = 0;
};

// The limits, then the confinement: from here the worker can only read and
// answer, so a recording that takes the game over still cannot touch the
// server's files or reach anything.
void LimitAndConfine(const Settings& settings) {
    Limit(RLIMIT_CPU, settings.cpuSeconds);
    if (AddressSpaceLimited) Limit(RLIMIT_AS, settings.memoryBytes);
    // A replay writes nothing and starts nothing.
    Limit(RLIMIT_FSIZE, 0);
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_NOFILE, 16);
    std::string error;
    if (!ConfineWorker(".", error)) {
        std::fprintf(stderr, "zelvanor-hall-verify: %s\n", error.c_str());
        _exit(2);
    }
}

// The recording on stdin, the answer on stdout.
[[noreturn]] void ReplayOne(const Settings& settings) {
    if (const char* what = std::getenv("ZELVANOR_HALL_VERIFY_TRY")) {
        std::printf("%s\n", TryForbidden(what).c_str());
        std::fflush(stdout);
        _exit(0);
    }
    std::vector<uint8_t> recording;
    uint8_t buffer[65536];
    for (ssize_t got; (got = read(0, buffer, sizeof buffer)) != 0;) {
        if (got < 0) _exit(2);
        recording.insert(recording.end(), buffer, buffer + got);
        if (recording.size() > (64u << 20)) _exit(2);
    }
    const std::string answer = WorkerAnswer(ReplayHere(
        recording.data(), recording.size(), settings.maxPasses, settings.maxWaitingPasses));
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    // Ended without the exit handlers: the leak checker's, under the
    // sanitizers, would start a tracing process the filter refuses.
    _exit(std::fflush(stdout) == 0 ? 0 : 2);
}

// The pool: each request on descriptor 3 brings the two pipe ends of a
// child to fork; the answer is its pid and a pidfd. The pool itself holds
// no recording: only its children ever read one.
int Pool(const Settings& settings) {
    // The server's end closed, or the server gone: the pool is of no more use.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) return 0;
    // Children are reaped by the kernel; the server holds their pidfds.
    signal(SIGCHLD, SIG_IGN);
    // The pack's checksums, once: no child reads a file to check it again.
    std::string error;
    if (!RememberDataFiles(".", error)) {
        std::fprintf(stderr, "zelvanor-hall-verify: %s\n", error.c_str());
        return 2;
    }
    for (;;) {
        char request = 0;
        iovec part{&request, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(3, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        int fds[2] = {-1, -1};
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h))
            if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS &&
                h->cmsg_len == CMSG_LEN(sizeof fds))
                std::memcpy(fds, CMSG_DATA(h), sizeof fds);
        int32_t pid = -1;
        if (request == 'f' && fds[0] >= 0 && fds[1] >= 0) {
            pid = fork();
            if (pid == 0) {
                signal(SIGCHLD, SIG_DFL);
                dup2(fds[0], 0);
                dup2(fds[1], 1);
                const int devNull = open("/dev/null", O_WRONLY);
                if (devNull >= 0) dup2(devNull, 2);
                close_range(3, ~0u, 0);
                LimitAndConfine(settings);
                ReplayOne(settings);
            }
        }
        for (int fd : fds)
            if (fd >= 0) close(fd);
        const int pidfd = pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
        iovec back{&pid, sizeof pid};
        alignas(cmsghdr) char given[CMSG_SPACE(sizeof(int))] = {};
        msghdr answer{};
        answer.msg_iov = &back;
        answer.msg_iovlen = 1;
        if (pidfd >= 0) {
            answer.msg_control = given;
            answer.msg_controllen = sizeof given;
            cmsghdr* h = CMSG_FIRSTHDR(&answer);
            h->cmsg_level = SOL_SOCKET;
            h->cmsg_type = SCM_RIGHTS;
            h->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(h), &pidfd, sizeof pidfd);
        }
        const bool told = sendmsg(3, &answer, MSG_NOSIGNAL) == ssize_t(sizeof pid);
        if (pidfd >= 0) close(pidfd);
        if (!told) return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool pool = argc == 7 && std::strcmp(argv[1], "--pool") == 0;
    if (argc != 6 && !pool) {
        std::fprintf(stderr, "zelvanor-hall-verify: started by zelvanor-hall, not by hand\n");
        return 2;
    }
    char** args = argv + (pool ? 2 : 1);
    // Nothing of the server (its sockets, its database) stays open here.
    close_range(pool ? 4 : 3, ~0u, 0);
    Settings settings;
    settings.maxPasses = uint32_t(std::strtoul(args[1], nullptr, 10));
    settings.cpuSeconds = rlim_t(std::strtoul(args[2], nullptr, 10));
    settings.memoryBytes = rlim_t(std::strtoull(args[3], nullptr, 10));
    settings.maxWaitingPasses = uint32_t(std::strtoul(args[4], nullptr, 10));
    if (chdir(args[0]) != 0) {
        std::perror("zelvanor-hall-verify: the pack's directory");
        return 2;
    }
    if (pool) return Pool(settings);
    LimitAndConfine(settings);
    ReplayOne(settings);
}
