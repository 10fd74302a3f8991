// zelvanor-hall over HTTP, as a client sees it: a game verified, stored once
// and listed; every bad request refused with nothing stored and the server
// still serving; a slow client dropped; a server killed while games arrive
// losing no game it answered stored; the database restarted under it.
// The database is ZELVANOR_HALL_DATABASE (PostgreSQL, from run_postgres.sh)
// or a fresh SQLite file.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "hall/sha256.h"
#include "hall/tests/games.h"
#include "tests/support/support.h"

extern char** environ;

namespace {

const std::string Data = ZELVANOR_BINARY_DIR "/data";
const std::string Demos = ZELVANOR_SOURCE_DIR "/demos";

// A name no other run of these tests gives, so that tests sharing one
// PostgreSQL database never send the same game.
std::string FreshName() {
    static int serial = 0;
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t n = uint64_t(getpid()) * 1000003u + uint64_t(time(nullptr)) * 7919u +
                 uint64_t(++serial) * 104729u;
    std::string name;
    for (int i = 0; i < 8; ++i, n /= 36) name += digits[n % 36];
    return name;
}

std::vector<uint8_t> FreshGame() {
    std::string error;
    auto bytes = RecordShortGame(Data, FreshName(), 160, error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

std::string Body(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One zelvanor-hall, started on a free port of 127.0.0.1.
class HallProcess {
  public:
    HallProcess(const std::string& database, std::vector<std::string> extra = {},
                std::string program = HALL_PROGRAM) {
        std::vector<std::string> args = {program,      "--listen",  "127.0.0.1:0",
                                         "--database", database,    "--pack",
                                         Data,         "--workers", "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        pollfd fd{out[0], POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && poll(&fd, 1, 60000) > 0 &&
               read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        const size_t colon = line.rfind(':');
        if (colon != std::string::npos) port = std::atoi(line.c_str() + colon + 1);
    }
    ~HallProcess() { Stop(SIGTERM); }

    void Stop(int signal) {
        if (pid <= 0) return;
        kill(pid, signal);
        int status;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(120, 0);
        return client;
    }

    pid_t pid = -1;
    int port = 0;
};

class Hall : public testing::Test {
  protected:
    void SetUp() override {
        const char* url = std::getenv("ZELVANOR_HALL_DATABASE");
        database = url ? url : dir.path + "/hall.sqlite";
        Pack();
    }

    void Pack() {
        HallProcess probe(database);
        ASSERT_GT(probe.port, 0);
        auto res = probe.Client().Get("/packs");
        ASSERT_TRUE(res);
        const size_t at = res->body.find("\"id\":\"");
        ASSERT_NE(at, std::string::npos) << res->body;
        pack = res->body.substr(at + 6, 16);
    }

    // The games stored for the pack, as the table lists them.
    int64_t Games(const HallProcess& hall) {
        auto res = hall.Client().Get("/packs");
        if (!res || res->status != 200) return -1;
        const size_t at = res->body.find("\"games\":");
        return at == std::string::npos ? -1 : std::atoll(res->body.c_str() + at + 8);
    }

    TempDir dir;
    std::string database;
    std::string pack;
};

TEST_F(Hall, AGameIsVerifiedStoredOnceAndListed) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    std::string error;
    const std::string name = "O'B\";" + FreshName().substr(0, 3);
    const auto game = RecordShortGame(Data, name, 160, error);
    ASSERT_FALSE(game.empty()) << error;
    const std::string id = Sha256Hex(game.data(), game.size());
    auto client = hall.Client();

    auto first = client.Post("/games", Body(game), "application/octet-stream");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201) << first->body;
    EXPECT_NE(first->body.find("\"stored\":\"new\""), std::string::npos) << first->body;
    EXPECT_NE(first->body.find("\"id\":\"" + id + "\""), std::string::npos);
    EXPECT_NE(first->body.find("\"name\":\"O'B\\\";"), std::string::npos) << first->body;
    EXPECT_NE(first->body.find("\"place\":"), std::string::npos);

    auto again = client.Post("/games", Body(game), "application/octet-stream");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_NE(again->body.find("\"stored\":\"already\""), std::string::npos) << again->body;

    auto back = client.Get("/games/" + id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
    EXPECT_EQ(back->body, Body(game));

    auto table = client.Get("/packs/" + pack + "/scores");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_EQ(table->body.find("\"game\":\"/games/" + id + "\""),
              table->body.rfind("\"game\":\"/games/" + id + "\""))
        << "listed twice";
    EXPECT_NE(table->body.find("\"game\":\"/games/" + id + "\""), std::string::npos) << table->body;

    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("tableau d'honneur"), std::string::npos);
    EXPECT_NE(page->body.find("?replay="), std::string::npos);

    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("zelvanor_hall_games_verified_total 1\n"), std::string::npos)
        << metrics->body;
    EXPECT_NE(metrics->body.find("zelvanor_hall_games_resent_total 1\n"), std::string::npos);
}

TEST_F(Hall, BadRequestsAreRefusedWithNothingStored) {
    HallProcess hall(database, {"--max-passes", "5000"});
    ASSERT_GT(hall.port, 0);
    const auto demo = ReadFileBytes(Demos + "/level1.zrec");
    // The demo itself may be stored by an earlier test: each bad form is made
    // of a game never sent.
    const auto game = FreshGame();
    auto flipped = game;
    flipped[flipped.size() / 2] ^= 0x10;
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {"a claimed score the game does not reach", "/games",
         Body(Rewritten(game, [](Recording& r) { r.end.score += 500; })), 422, "out-of-step"},
        {"a flipped byte", "/games", Body(flipped), 422, "damaged"},
        {"a cut file", "/games", Body(game).substr(0, game.size() - 9), 422, "damaged"},
        {"no file", "/games", "", 422, "damaged"},
        {"a recording of another pack", "/games",
         Body(Rewritten(game, [](Recording& r) { r.data.back().size += 1; })), 422, "unknown-data"},
        {"a data file outside the pack", "/games",
         Body(Rewritten(game, [](Recording& r) { r.data.back().name = "../hall.sqlite"; })), 422,
         "unknown-data"},
        {"a game stopped by the window", "/games",
         Body(Rewritten(game, [](Recording& r) { r.end.how = EndByWindow; })), 422, "unfinished"},
        {"longer than the hall replays", "/games", Body(ReadFileBytes(Demos + "/timeup.zrec")), 422,
         "too-long"},
        // The replay stops where the claimed end should have been.
        {"long, claiming to be short", "/games",
         Body(Rewritten(ReadFileBytes(Demos + "/timeup.zrec"),
                        [](Recording& r) { r.end.frames = 10; })),
         422, "out-of-step"},
        {"1 MB and 1 byte", "/games", std::string((1u << 20) + 1, 'Z'), 413, "too-large"},
        {"a pack id with a path", "/games?pack=../../etc/x", Body(demo), 400, "bad-pack"},
        {"a pack id of no pack", "/games?pack=0123456789abcdef", Body(game), 422, "unknown-data"},
    };
    const int64_t before = Games(hall);
    ASSERT_GE(before, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = hall.Client().Post(c.path, c.body, "application/octet-stream");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(res->body.find(std::string("\"error\":\"") + c.error + "\""), std::string::npos)
            << res->body;
        EXPECT_EQ(Games(hall), before);
        auto health = hall.Client().Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
    }

    // Game ids are 64 hex digits: nothing else under /games/ reaches a file or a row.
    const char* paths[] = {
        "/games/../../../../etc/passwd",
        "/games/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
        "/games/..%2f..%2fhall.sqlite",
        "/games/' OR '1'='1",
        "/games/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef/../x",
        "/games/0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF",
        "/games/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
        "/packs/../../etc/scores",
        "/packs/0123456789abcdef/scores",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto res = hall.Client().Get(path);
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->status == 404 || res->status == 400) << res->status;
        EXPECT_EQ(res->body.find("root:"), std::string::npos);
        EXPECT_EQ(res->body.find("SQLite"), std::string::npos);
    }
    // The good game after all that is still taken.
    auto res = hall.Client().Post("/games", Body(game), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
}

// A copy of the server in directory `where` whose worker (the program beside
// it) lets the first `free` replays through at once and holds every later one
// until the file `where`/open appears: the replays a kill can find under way
// are then there whatever the machine's speed. Returns the copy's path.
std::string ServerWithHeldReplays(const std::string& where, int free) {
    namespace fs = std::filesystem;
    const std::string program = where + "/zelvanor-hall";
    fs::copy_file(HALL_PROGRAM, program, fs::copy_options::overwrite_existing);
    const std::string worker = where + "/zelvanor-hall-verify";
    // A replay takes the next free number by mkdir, which only one can win.
    WriteFileBytes(worker,
                   "#!/bin/sh\n"
                   "n=1\n"
                   "while ! mkdir \"" +
                       where + "/replay." +
                       "$n\" 2>/dev/null; do n=$((n + 1)); done\n"
                       "if [ $n -gt " +
                       std::to_string(free) +
                       " ]; then\n"
                       "    i=0\n"
                       "    while [ ! -e \"" +
                       where +
                       "/open\" ] && [ $i -lt 6000 ]; do\n"
                       "        sleep 0.1\n"
                       "        i=$((i + 1))\n"
                       "    done\n"
                       "fi\n"
                       "exec \"" HALL_VERIFY_PROGRAM "\" \"$@\"\n");
    fs::permissions(worker, fs::perms::owner_all);
    return program;
}

int Connect(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// A client that sends part of a game and stops is dropped after the read
// timeout; other clients are served meanwhile.
TEST_F(Hall, ASlowClientIsDroppedAndOthersServed) {
    HallProcess hall(database, {"--read-timeout", "1"});
    ASSERT_GT(hall.port, 0);
    const int64_t before = Games(hall);
    const auto game = FreshGame();
    const int slow = Connect(hall.port);
    ASSERT_GE(slow, 0);
    const std::string head = "POST /games HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(game.size()) + "\r\n\r\n";
    const std::string part = head + Body(game).substr(0, game.size() / 2);
    ASSERT_EQ(write(slow, part.data(), part.size()), ssize_t(part.size()));
    auto health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // The server closes the connection (an answer, or none) within seconds.
    pollfd fd{slow, POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 15000), 1) << "the slow client was never dropped";
    char buffer[4096];
    while (read(slow, buffer, sizeof buffer) > 0) {
    }
    close(slow);
    EXPECT_EQ(Games(hall), before);
}

// Games arrive from several clients; the server is killed with SIGKILL in
// the middle. After a restart every game answered "stored" is there whole,
// and every game in the table is one that was sent, whole.
TEST_F(Hall, AKilledServerKeepsEveryGameItAnsweredStored) {
    std::vector<std::vector<uint8_t>> games;
    for (int i = 0; i < 12; ++i) games.push_back(FreshGame());
    std::set<std::string> sent;
    for (const auto& g : games) sent.insert(Sha256Hex(g.data(), g.size()));

    std::set<std::string> answered;
    // However fast the replays, the kill finds at most eight games answered.
    const std::string held = dir.path + "/held";
    ASSERT_TRUE(std::filesystem::create_directory(held));
    {
        HallProcess hall(database, {}, ServerWithHeldReplays(held, 8));
        ASSERT_GT(hall.port, 0);
        std::mutex lock;
        std::atomic<int> next{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&] {
                for (int i; (i = next++) < int(games.size());) {
                    auto res = hall.Client().Post("/games", Body(games[size_t(i)]),
                                                  "application/octet-stream");
                    if (res && res->status == 201) {
                        std::lock_guard<std::mutex> hold(lock);
                        answered.insert(
                            Sha256Hex(games[size_t(i)].data(), games[size_t(i)].size()));
                    }
                }
            });
        // Killed once some games are in, while others are being replayed.
        for (int wait = 0; wait < 600; ++wait) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (answered.size() >= 4) break;
            }
            usleep(100000);
        }
        hall.Stop(SIGKILL);
        // The held replays go on, to a server that is gone; their clients
        // see the connection end.
        WriteFileBytes(held + "/open", "");
        for (std::thread& t : clients) t.join();
    }
    EXPECT_GE(answered.size(), 4u);
    EXPECT_LT(answered.size(), games.size()) << "the server was killed too late to show anything";

    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    for (const std::string& id : answered) {
        auto res = hall.Client().Get("/games/" + id);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << id;
        EXPECT_EQ(Sha256Hex(res->body.data(), res->body.size()), id) << "half-stored";
    }
    auto table = hall.Client().Get("/packs/" + pack + "/scores");
    ASSERT_TRUE(table);
    // The games of this test in the table: the answered ones, perhaps one
    // more stored just before the kill, and each of them whole.
    size_t listed = 0;
    for (const std::string& id : sent) {
        if (table->body.find(id) == std::string::npos) continue;
        ++listed;
        auto res = hall.Client().Get("/games/" + id);
        ASSERT_TRUE(res);
        EXPECT_EQ(Sha256Hex(res->body.data(), res->body.size()), id);
    }
    EXPECT_GE(listed, answered.size());
    // Sent again, every game is taken: once.
    for (const auto& g : games) {
        auto res = hall.Client().Post("/games", Body(g), "application/octet-stream");
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->status == 200 || res->status == 201) << res->body;
        if (answered.count(Sha256Hex(g.data(), g.size()))) {
            EXPECT_EQ(res->status, 200);
        }
    }
}

// What the program says and how it ends, for each way of starting it wrong.
TEST(HallProgram, StartsOnlyOnWhatItCanUse) {
    TempDir dir;
    mkdir("empty", 0755);
    struct Case {
        const char* name;
        std::string args;
        int exitCode;
        const char* says;  // on stdout with --help, else on stderr
    } cases[] = {
        {"help", "--help", 0, "--max-passes"},
        {"an unknown option", "--nonsense 1", 2, "unknown option"},
        {"a value missing", "--pack", 2, "missing value"},
        {"a port out of range", "--listen 127.0.0.1:70000", 2, "HOST:PORT"},
        {"a number that is none", "--workers two", 2, "bad number"},
        {"a pack that is no directory",
         "--pack " + dir.path + "/none --database " + dir.path + "/h", 1, "not a directory"},
        {"an empty pack", "--pack " + dir.path + "/empty --database " + dir.path + "/h", 1,
         "holds no files"},
        {"a database that cannot be made",
         "--pack " + Data + " --database " + dir.path + "/no/such/dir/h.sqlite", 1, "database"},
        {"send without a file", "send", 2, "which recorded game"},
        {"send of a missing file", "send " + dir.path + "/none.zrec", 2, "none.zrec"},
        {"send to no hall", "send " + Demos + "/esc.zrec --to http://127.0.0.1:1", 2,
         "127.0.0.1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string command = std::string(HALL_PROGRAM) + " " + c.args + " >" + dir.path +
                                    "/out 2>" + dir.path + "/err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string said = ReadFileText(dir.path + (c.exitCode == 0 ? "/out" : "/err"));
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// PostgreSQL stopped under a running server: it refuses (503) while the
// database is away, and takes games again by itself once it is back.
TEST_F(Hall, TheDatabaseRestartedUnderTheServer) {
    const char* stop = std::getenv("ZELVANOR_HALL_DATABASE_STOP");
    const char* start = std::getenv("ZELVANOR_HALL_DATABASE_START");
    if (!stop || !start) GTEST_SKIP() << "a test of PostgreSQL (run_postgres.sh)";
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    auto res = hall.Client().Post("/games", Body(FreshGame()), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;

    ASSERT_EQ(std::system(stop), 0);
    const auto game = FreshGame();
    res = hall.Client().Post("/games", Body(game), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503) << res->body;
    auto health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);

    ASSERT_EQ(std::system(start), 0);
    int status = 0;
    for (int attempt = 0; attempt < 30 && status != 201; ++attempt) {
        res = hall.Client().Post("/games", Body(game), "application/octet-stream");
        status = res ? res->status : 0;
        if (status != 201) sleep(1);
    }
    EXPECT_EQ(status, 201);
}

}  // namespace
