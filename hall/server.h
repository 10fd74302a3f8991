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
    int threads = 4;                     // threads serving connections, each many at once
    int connections = 1024;              // connections open at once
    int connectionsPerAddress = 0;       // from one client address; 0: no limit of its own
    int queue = 256;                     // games waiting for a worker, beyond: 503
    int readTimeoutSeconds = 10;         // a client silent this long is dropped
    std::string playerPage = "/jouer/";  // the browser pages (or their game.html, ?replay=URL)
    // Peers whose X-Forwarded-For names the client (a reverse proxy on this host).
    std::vector<std::string> trustedProxies;
};

// Loads the packs, opens and migrates the database (waiting while it cannot
// be written), listens, and serves until SIGTERM or SIGINT. Returns the exit
// code.
int RunHall(const HallOptions& options);

// The answer to a game whose replay is done: stored, then told as stored,
// whatever fails after the row is in.
struct HallReply {
    int status = 0;
    std::string body;     // JSON
    std::string refusal;  // the error code when refused
    std::string reason;
};
HallReply StoreVerifiedGame(Database& db, GameRow& row, const std::vector<uint8_t>& recording);
