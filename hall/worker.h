// Replays run in a worker process of their own (zelvanor-hall-verify), with
// limits on CPU time, memory and wall time: a recording that crashes the
// game or never ends costs its own game, never the server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hall/verify.h"

struct WorkerLimits {
    uint32_t maxPasses = 500000;  // two hours at 70 passes a second
    uint32_t cpuSeconds = 20;
    uint32_t wallSeconds = 30;
    uint64_t memoryBytes = 1ull << 30;
};

// The worker's program: given once, then each verification starts it.
// Ignores SIGPIPE in the whole process from then on.
void SetWorkerProgram(const std::string& path);

// Runs the worker on the recording in the pack's directory. Any way the
// worker fails (killed, overrun, garbled answer) is a RefusalWorker.
Verified VerifyInWorker(const std::vector<uint8_t>& recording, const std::string& packDir,
                        const WorkerLimits& limits);

// The worker's side: its one line of answer, and reading it back.
std::string WorkerAnswer(const Verified& verified);
bool ParseWorkerAnswer(const std::string& line, Verified& verified);
