// The hall's HTTP server: games sent in, replayed by workers, stored once
// with the result the replay computed; the tables of each pack; health and
// metrics; one log line a request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hall/packs.h"
#include "hall/store.h"
#include "hall/worker.h"

constexpr size_t MaxGameBytes = 1u << 20;

struct HallOptions {
    std::string host = "127.0.0.1";
    int port = 8023;  // 0: any free port, printed at the start
    std::string database = "zelvanor-hall.sqlite";
    std::vector<std::string> packDirs;
    WorkerLimits limits;
    int workers = 2;                     // replays at once
    int threads = 16;                    // requests at once
    int readTimeoutSeconds = 10;         // a client silent this long is dropped
    std::string playerPage = "/jouer/";  // the browser game page, which plays ?replay=URL
};

// Loads the packs, opens and migrates the database, listens, and serves
// until SIGTERM or SIGINT. Returns the exit code.
int RunHall(const HallOptions& options);
