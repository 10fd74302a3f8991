// The hall's routes over cpp-httplib: POST /games, GET /packs,
// /packs/{id}/scores, /games/{id}, /health, /metrics and the page at /.
#include "hall/server.h"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <semaphore>
#include <thread>

#include "hall/json.h"
#include "hall/page.h"
#include "hall/sha256.h"

namespace {

// Serves the hall over HTTP: it takes recorded games, has them replayed, stores the results and
// answers with tables, recordings and counters. RunHall loads the packs, opens the database and
// binds the port before any request is taken; Hall then holds what the request threads share. A
// posted game passes from its claims to a pack, then through a lookup by hash, a replay in a
// worker and the database. The handlers finish through a few helpers that also keep the counters,
// which are atomic because many threads raise them at once.
struct Metrics {
    // Raised when a replay is accepted, before the game is stored, so a database failure in
    // between leaves this ahead of the stored count.
    std::atomic<uint64_t> verified{0};
    std::atomic<uint64_t> stored{0};
    std::atomic<uint64_t> duplicates{0};
    // Indexed by the Refusal value itself, so the enumeration's values must stay below
    // RefusalCount.
    std::atomic<uint64_t> refused[RefusalCount] = {};
    std::atomic<uint64_t> databaseErrors{0};
    // The clock starts before a replay slot is free, so time spent waiting in line is part of the
    // sum.
    std::atomic<uint64_t> verifyMicros{0};  // the workers' wall time, summed
    // Counts refused replays too. Divides the sum into a mean: 6000000 microseconds over 3 replays
    // is 2 seconds each.
    std::atomic<uint64_t> verifyCount{0};
};

// Set before routing and read by the logger. One pool thread carries a request through both, so
// each thread needs just its own start time and no lock.
thread_local std::chrono::steady_clock::time_point requestStart;

// The added line break lets the sending command print the body as it is and still end its line.
void Json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body + "\n", "application/json; charset=utf-8");
}

void Error(httplib::Response& res, int status, const std::string& code,
           const std::string& message) {
    Json(res, status, "{\"error\":" + JsonText(code) + ",\"message\":" + JsonText(message) + "}");
}

// Lowercase digits only, as in the route patterns, because pack ids are compared as plain text.
bool IsHex(const std::string& text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// One Hall serves all request threads. Its packs do not change after construction, so they are
// read without a lock; the counters are atomic and the semaphore limits the replays.
class Hall {
  public:
    // Keeps a reference to the options, which must outlive the Hall. The worker count becomes the
    // semaphore's starting value and must lie between 0 and 1024.
    Hall(const HallOptions& options, std::vector<Pack> packs, std::unique_ptr<Database> db)
        : options_(options),
          packs_(std::move(packs)),
          db_(std::move(db)),
          replays_(options.workers) {}

    // The handlers keep a pointer to this Hall, so it must outlive the server's use of them.
    void Routes(httplib::Server& server) {
        server.Post("/games", [this](const httplib::Request& req, httplib::Response& res) {
            PostGame(req, res);
        });
        server.Get("/packs",
                   [this](const httplib::Request&, httplib::Response& res) { Packs(res); });
        // The pattern must match the whole path, so an id of another length or with capitals finds
        // no route and gets the general 404.
        server.Get(R"(/packs/([0-9a-f]{16})/scores)",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       Scores(req.matches[1], res);
                   });
        server.Get(R"(/games/([0-9a-f]{64}))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       Recording(req.matches[1], res);
                   });
        server.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
            if (DatabaseAnswers(*db_))
                Json(res, 200,
                     std::string("{\"status\":\"ok\",\"database\":\"") + db_->Engine() + "\"}");
            else
                Error(res, 503, "database", "the database does not answer");
        });
        server.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(MetricsText(), "text/plain; version=0.0.4");
        });
        server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(HallPage(options_.playerPage), "text/html; charset=utf-8");
        });
    }

  private:
    // Cheap checks come first and the replay last, so damaged, unknown or already stored games
    // never take a worker slot. The claims serve only to choose the pack; the name, score and
    // other results kept come from the replay.
    void PostGame(const httplib::Request& req, httplib::Response& res) {
        const std::vector<uint8_t> bytes(req.body.begin(), req.body.end());
        if (bytes.size() > MaxGameBytes) return Refuse(res, RefusalTooLarge, "more than 1 MB");
        // An absent parameter gives an empty string, which lets FindPack take the first pack that
        // matches.
        const std::string wanted = req.get_param_value("pack");
        if (!wanted.empty() && !IsHex(wanted, 16))
            return Error(res, 400, "bad-pack", "a pack id is 16 hex digits");
        RecordingClaims claims;
        std::string error;
        if (!ReadClaims(bytes.data(), bytes.size(), claims, error))
            return Refuse(res, RefusalDamaged, error);
        const Pack* pack = FindPack(packs_, claims.files, wanted);
        if (!pack)
            return Refuse(res, RefusalUnknownData,
                          "the game was recorded on data this hall does not hold");
        GameRow row;
        // The id is the hash of the exact bytes sent: the same file always gives the same id, and
        // one changed byte makes it another game.
        row.id = Sha256Hex(bytes.data(), bytes.size());
        bool found = false;
        if (!FindGame(*db_, row.id, row, found, error)) return DatabaseDown(res, error);
        // A game stored already was verified then: it is not replayed again.
        if (found) return Answer(res, row, StoredAlready);

        const auto start = std::chrono::steady_clock::now();
        // Blocks this request thread until a slot is free. With 16 threads and 4 workers, 4 posted
        // games can be replayed while 12 more wait here.
        replays_.acquire();
        const Verified v = VerifyInWorker(bytes, pack->dir, options_.limits);
        replays_.release();
        metrics_.verifyMicros += uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
        ++metrics_.verifyCount;
        if (v.refusal != RefusalNone) return Refuse(res, v.refusal, v.reason);
        ++metrics_.verified;
        row.pack = pack->id;
        // The replay's name is still in raw bytes and must become UTF-8 before it is stored: the
        // byte e9 turns into c3 a9.
        row.name = NameText(v.name);
        row.score = v.score;
        row.level = v.level;
        row.lives = v.lives;
        row.passes = v.passes;
        // Two requests with the same bytes can both pass the lookup above before either has stored
        // the game, so the result of the insertion, not of the lookup, decides between 201 and
        // 200.
        const Stored stored = AddGame(*db_, row, bytes, error);
        if (stored == StoreFailed) return DatabaseDown(res, error);
        Answer(res, row, stored);
    }

    // Ends both paths of PostGame, for a new game and for one found by its id. The place is worked
    // out at each answer, so a game sent again may get another place than the first time.
    void Answer(httplib::Response& res, const GameRow& row, Stored stored) {
        int64_t place = 0;
        std::string error;
        // A failure here does not undo the storing: when the game is sent again, it is found by
        // its id and answered without a replay.
        if (!PlaceOf(*db_, row.pack, row.score, place, error)) return DatabaseDown(res, error);
        ++(stored == StoredNew ? metrics_.stored : metrics_.duplicates);
        Json(res, stored == StoredNew ? 201 : 200,
             "{\"stored\":" + std::string(stored == StoredNew ? "\"new\"" : "\"already\"") +
                 ",\"id\":" + JsonText(row.id) + ",\"pack\":" + JsonText(row.pack) +
                 ",\"name\":" + JsonText(row.name) + ",\"score\":" + std::to_string(row.score) +
                 ",\"level\":" + std::to_string(row.level) + ",\"lives\":" +
                 std::to_string(row.lives) + ",\"passes\":" + std::to_string(row.passes) +
                 ",\"place\":" + std::to_string(place) + ",\"date\":" + JsonText(row.received) +
                 ",\"game\":" + JsonText("/games/" + row.id) + "}");
    }

    // A game over the size limit gets 413; the other reasons get 422, with the code telling them
    // apart.
    void Refuse(httplib::Response& res, Refusal refusal, const std::string& why) {
        ++metrics_.refused[refusal];
        Error(res, refusal == RefusalTooLarge ? 413 : 422, RefusalCode(refusal), why);
    }

    // The database's own message goes to the log only; the client gets a fixed text and is asked
    // to wait 5 seconds.
    void DatabaseDown(httplib::Response& res, const std::string& error) {
        ++metrics_.databaseErrors;
        std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
        res.set_header("Retry-After", "5");
        Error(res, 503, "database",
              "the hall's database does not answer; send the game again later");
    }

    // Lists the packs loaded at the start, in the order they were given, and takes only the game
    // counts from the database. A pack known to the database but not loaded is left out, and one
    // without a row there shows 0 games.
    void Packs(httplib::Response& res) {
        std::vector<PackRow> rows;
        std::string error;
        if (!ListPacks(*db_, rows, error)) return DatabaseDown(res, error);
        std::string body = "{\"packs\":[";
        for (size_t i = 0; i < packs_.size(); ++i) {
            int64_t games = 0;
            for (const PackRow& r : rows)
                if (r.id == packs_[i].id) games = r.games;
            body += std::string(i ? "," : "") + "{\"id\":" + JsonText(packs_[i].id) +
                    ",\"name\":" + JsonText(packs_[i].name) +
                    ",\"files\":" + std::to_string(packs_[i].files.size()) +
                    ",\"games\":" + std::to_string(games) +
                    ",\"scores\":" + JsonText("/packs/" + packs_[i].id + "/scores") + "}";
        }
        Json(res, 200, body + "]}");
    }

    void Scores(const std::string& id, httplib::Response& res) {
        const Pack* pack = nullptr;
        for (const Pack& p : packs_)
            if (p.id == id) pack = &p;
        // The loaded packs decide, not the database: old tables of a pack that is no longer loaded
        // answer 404.
        if (!pack) return Error(res, 404, "unknown-pack", "this hall holds no such pack");
        std::vector<GameRow> games;
        std::string error;
        if (!BestGames(*db_, id, 100, games, error)) return DatabaseDown(res, error);
        std::string body = "{\"pack\":{\"id\":" + JsonText(pack->id) +
                           ",\"name\":" + JsonText(pack->name) + "},\"scores\":[";
        int64_t place = 0;
        for (size_t i = 0; i < games.size(); ++i) {
            const GameRow& g = games[i];
            // Equal scores share a place and the next one skips ahead: 900, 800, 800, 700 get
            // places 1, 2, 2, 4. This needs the games sorted by score, best first.
            if (i == 0 || g.score != games[i - 1].score) place = int64_t(i) + 1;
            body += std::string(i ? "," : "") + "{\"place\":" + std::to_string(place) +
                    ",\"name\":" + JsonText(g.name) + ",\"score\":" + std::to_string(g.score) +
                    ",\"level\":" + std::to_string(g.level) + ",\"date\":" + JsonText(g.received) +
                    ",\"id\":" + JsonText(g.id) + ",\"game\":" + JsonText("/games/" + g.id) + "}";
        }
        Json(res, 200, body + "]}");
    }

    void Recording(const std::string& id, httplib::Response& res) {
        std::vector<uint8_t> recording;
        bool found = false;
        std::string error;
        if (!GameRecording(*db_, id, recording, found, error)) return DatabaseDown(res, error);
        if (!found) return Error(res, 404, "unknown-game", "this hall holds no such game");
        // The route lets only hex digits into id, so it can stand inside the quoted file name
        // without escaping.
        res.set_header("Content-Disposition",
                       "attachment; filename=\"" + id.substr(0, 16) + ".zrec\"");
        res.set_content(std::string(recording.begin(), recording.end()),
                        "application/octet-stream");
    }

    // The counters are read one after another while requests go on, so the figures need not belong
    // to a single moment.
    std::string MetricsText() {
        std::string text =
            "# HELP zelvanor_hall_games_verified_total Games whose replay reached their recorded "
            "end.\n"
            "# TYPE zelvanor_hall_games_verified_total counter\n"
            "zelvanor_hall_games_verified_total " +
            std::to_string(metrics_.verified.load()) +
            "\n"
            "# HELP zelvanor_hall_games_stored_total Games stored, the first time they were sent.\n"
            "# TYPE zelvanor_hall_games_stored_total counter\n"
            "zelvanor_hall_games_stored_total " +
            std::to_string(metrics_.stored.load()) +
            "\n"
            "# HELP zelvanor_hall_games_resent_total Games sent again, answered from what was "
            "stored.\n"
            "# TYPE zelvanor_hall_games_resent_total counter\n"
            "zelvanor_hall_games_resent_total " +
            std::to_string(metrics_.duplicates.load()) +
            "\n"
            "# HELP zelvanor_hall_games_refused_total Games refused, by reason.\n"
            "# TYPE zelvanor_hall_games_refused_total counter\n";
        // Each reason gets its line even at zero. The loop counts on the reasons following one
        // another without gaps from RefusalDamaged up to RefusalCount.
        for (int r = RefusalDamaged; r < RefusalCount; ++r)
            text += std::string("zelvanor_hall_games_refused_total{reason=\"") +
                    RefusalCode(Refusal(r)) + "\"} " + std::to_string(metrics_.refused[r].load()) +
                    "\n";
        text +=
            "# HELP zelvanor_hall_verify_seconds Time from a game's replay asked to its answer.\n"
            "# TYPE zelvanor_hall_verify_seconds summary\n"
            "zelvanor_hall_verify_seconds_sum " +
            std::to_string(metrics_.verifyMicros.load() / 1e6) +
            "\n"
            "zelvanor_hall_verify_seconds_count " +
            std::to_string(metrics_.verifyCount.load()) +
            "\n"
            "# HELP zelvanor_hall_database_errors_total Requests answered 503 for the database.\n"
            "# TYPE zelvanor_hall_database_errors_total counter\n"
            "zelvanor_hall_database_errors_total " +
            std::to_string(metrics_.databaseErrors.load()) + "\n";
        return text;
    }

    const HallOptions& options_;
    std::vector<Pack> packs_;
    std::unique_ptr<Database> db_;
    // Holds one permit for each replay allowed at once; 1024 is only the highest count the type
    // must support.
    std::counting_semaphore<1024> replays_;
    Metrics metrics_;
};

}  // namespace

// Whatever can fail at the start is tried before the server listens, and a failure returns 1 with
// a line on stderr. One pack that cannot be loaded stops the whole start.
int RunHall(const HallOptions& options) {
    std::vector<Pack> packs;
    for (const std::string& dir : options.packDirs) {
        Pack pack;
        std::string error;
        if (!LoadPack(dir, pack, error)) {
            std::fprintf(stderr, "zelvanor-hall: pack %s\n", error.c_str());
            return 1;
        }
        packs.push_back(std::move(pack));
    }
    if (packs.empty()) {
        std::fprintf(stderr, "zelvanor-hall: no pack to keep tables of (--pack DIR)\n");
        return 1;
    }
    std::string error;
    std::unique_ptr<Database> db = OpenDatabase(options.database, error);
    // Migrate runs only on a database that opened; either failure leaves its reason in error.
    if (!db || !Migrate(*db, error)) {
        std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
        return 1;
    }
    // Done at each start, so that every loaded pack is known to the database before a game can be
    // stored under it.
    for (const Pack& pack : packs) {
        if (!AddPack(*db, pack.id, pack.name, error)) {
            std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
            return 1;
        }
    }

    // The signals that stop the server are taken by one thread of their own,
    // so no request thread is ever interrupted by them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    // New threads inherit this mask, so it must be set before the first one is started. In a
    // thread that did not block them, SIGTERM or SIGINT would by default end the process at once.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; now the write
    // just fails.
    signal(SIGPIPE, SIG_IGN);

    // Takes over the packs and the database, so the two locals must not be used afterwards. Being
    // declared before the server, the hall is destroyed after it.
    Hall hall(options, std::move(packs), std::move(db));
    httplib::Server server;
    const int threads = options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    server.set_payload_max_length(MaxGameBytes);
    server.set_read_timeout(options.readTimeoutSeconds, 0);
    server.set_write_timeout(options.readTimeoutSeconds, 0);
    // Unhandled lets the request go on to its route; this handler only notes the time.
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for error answers the hall's own handlers made. Those
        // already have a body and must keep it.
        if (!res.body.empty()) return;
        if (res.status == 413)
            Error(res, 413, RefusalCode(RefusalTooLarge), "a game is at most 1 MB");
        else if (res.status == 404)
            Error(res, 404, "not-found", "no such page");
        else
            Error(res, res.status, "bad-request", "the request could not be read");
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - requestStart)
                              .count();
        std::string path;
        // Control bytes and spaces become question marks, so a request stays on one log line and
        // its fields can be split at spaces: "/a b" is logged as "/a?b".
        for (unsigned char c : req.path) path += c < 0x20 || c == 0x7f || c == ' ' ? '?' : char(c);
        std::fprintf(stderr, "%s %s %s %s %d %zu %.1fms\n", UtcNow().c_str(),
                     req.remote_addr.c_str(), req.method.c_str(), path.c_str(), res.status,
                     res.body.size(), ms);
    });
    hall.Routes(server);

    int port = options.port;
    // With port 0 the system picks a free port and the call returns it, or a negative number on
    // failure.
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::fprintf(stderr, "zelvanor-hall: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    std::printf("zelvanor-hall: listening on http://%s:%d/\n", options.host.c_str(), port);
    // Output to a pipe or file is buffered, and the listening below blocks, so without the flush a
    // program waiting for this line might not see it.
    std::fflush(stdout);

    // Sleeps in sigwait until one of the blocked signals arrives; stopping the server then makes
    // the listening call below return.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server.stop();
    });
    const bool served = server.listen_after_bind();
    // The stopper waits for a signal that may never come when listening failed.
    if (stopper.joinable()) {
        // The signal is blocked in that thread, so it wakes sigwait instead of ending the process.
        // The join is needed because destroying a thread that is still joinable terminates the
        // program.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return served ? 0 : 1;
}
