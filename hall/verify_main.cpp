// zelvanor-hall-verify: replays one recording (on stdin) in a pack's
// directory, under the limits it is given, and answers one line on stdout.
// Started by zelvanor-hall for each game; not for people.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hall/sandbox.h"
#include "hall/worker.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "zelvanor-hall-verify: started by zelvanor-hall, not by hand\n");
        return 2;
    }
    // Nothing of the server (its sockets, its database) stays open here.
    close_range(3, ~0u, 0);
    const uint32_t maxPasses = uint32_t(std::strtoul(argv[2], nullptr, 10));
    Limit(RLIMIT_CPU, rlim_t(std::strtoul(argv[3], nullptr, 10)));
    if (AddressSpaceLimited) Limit(RLIMIT_AS, rlim_t(std::strtoull(argv[4], nullptr, 10)));
    // A replay writes nothing and starts nothing.
    Limit(RLIMIT_FSIZE, 0);
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_NOFILE, 16);
    if (chdir(argv[1]) != 0) {
        std::perror("zelvanor-hall-verify: the pack's directory");
        return 2;
    }
    // From here the worker can only read and answer: a recording that takes
    // the game over still cannot touch the server's files or reach anything.
    std::string error;
    if (!ConfineWorker(".", error)) {
        std::fprintf(stderr, "zelvanor-hall-verify: %s\n", error.c_str());
        return 2;
    }
    if (const char* what = std::getenv("ZELVANOR_HALL_VERIFY_TRY")) {
        std::printf("%s\n", TryForbidden(what).c_str());
        std::fflush(stdout);
        _exit(0);
    }
    std::vector<uint8_t> recording;
    uint8_t buffer[65536];
    for (ssize_t got; (got = read(0, buffer, sizeof buffer)) != 0;) {
        if (got < 0) return 2;
        recording.insert(recording.end(), buffer, buffer + got);
        if (recording.size() > (64u << 20)) return 2;
    }
    const std::string answer =
        WorkerAnswer(ReplayHere(recording.data(), recording.size(), maxPasses));
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    // Ended without the exit handlers: the leak checker's, under the
    // sanitizers, would start a tracing process the filter refuses.
    _exit(std::fflush(stdout) == 0 ? 0 : 2);
}
