// Replays run in a worker process of their own (zelvanor-hall-verify), with
// limits on CPU time, memory and wall time: a recording that crashes the
// game or never ends costs its own game, never the server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hall/verify.h"

struct WorkerLimits {
    uint32_t maxPasses = 500000;  // two hours at 70 passes a second
    uint32_t cpuSeconds = 20;
    uint32_t wallSeconds = 30;
    uint64_t memoryBytes = 1ull << 30;
    uint32_t maxWaitingPasses = DefaultMaxWaitingPasses;
};

// The worker's program: given once, then each verification starts it.
// Ignores SIGPIPE in the whole process from then on.
void SetWorkerProgram(const std::string& path);

// Runs the worker on the recording in the pack's directory. Any way the
// worker fails (killed, overrun, garbled answer) is a RefusalWorker.
Verified VerifyInWorker(const std::vector<uint8_t>& recording, const std::string& packDir,
                        const WorkerLimits& limits);

// Replays ready before their games arrive: for each pack a process
// (zelvanor-hall-verify --pool) that reads the pack's files and their
// checksums once, then forks on request a child that sets its limits,
// confines itself as a lone worker does and waits for one recording. A fork
// of a process that holds all that costs a fraction of a program's start.
struct WorkerPool {
    std::string packDir;
    WorkerLimits limits;
    pid_t pid = -1;
    int control = -1;  // a datagram socket to the pool's process
    std::mutex lock;   // one request and its answer at a time
    // A pool that could not be started again is tried no sooner than this.
    std::chrono::steady_clock::time_point retryAt{};
};

// A child forked and waiting: its recording goes to `in`, its answer comes on `out`.
struct ReadyWorker {
    pid_t pid = -1;
    int pidfd = -1;  // kills it with no risk of a reused pid
    int in = -1;
    int out = -1;
};

// Starts the pool's process (the program SetWorkerProgram gave).
bool StartWorkerPool(WorkerPool& pool, const std::string& packDir, const WorkerLimits& limits,
                     std::string& error);
// Ends the pool's process; children under way end with their replay.
void StopWorkerPool(WorkerPool& pool);
// A child of the pool, forked now; a pool that has died is started again
// once, and when that fails too, not again for ten seconds (the caller then
// starts a worker of its own for the game, VerifyInWorker).
bool ForkReadyWorker(WorkerPool& pool, ReadyWorker& ready, std::string& error);
// Gives the child its recording and reads its answer within the wall time;
// `started` is called once the recording is on its way, so that the next
// child can be forked while this one replays. The child is used up.
Verified VerifyOnReady(ReadyWorker& ready, const std::vector<uint8_t>& recording,
                       const WorkerLimits& limits, void (*started)(void*) = nullptr,
                       void* context = nullptr);
void DropReadyWorker(ReadyWorker& ready);

// The worker's side: its one line of answer, and reading it back.
std::string WorkerAnswer(const Verified& verified);
bool ParseWorkerAnswer(const std::string& line, Verified& verified);
