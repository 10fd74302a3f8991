// zelvanor-hall over HTTP, as a client sees it: a game verified, stored once
// and listed; every bad request refused with nothing stored and the server
// still serving; a slow client dropped; a server killed while games arrive
// losing no game it answered stored; the database restarted under it.
// The database is ZELVANOR_HALL_DATABASE (PostgreSQL, from run_postgres.sh)
// or a fresh SQLite file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "hall/keys.h"
#include "hall/tests/games.h"
#include "hall/verify.h"
#include "platform/desktop/sha256.h"
#include "tests/support/support.h"

extern char** environ;

namespace {

// A server may answer a body too large before it has read it all: the
// client's write then fails, which is no reason to end the tests.
const bool sigpipeIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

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

// A hand no other game of this run plays: the hall takes a play once,
// under any name.
uint32_t FreshHand() {
    static uint32_t serial = 0;
    return 1000 + 301 * serial++;
}

std::vector<uint8_t> FreshGame() {
    std::string error;
    auto bytes = RecordGameOfHand(Data, FreshName(), FreshHand(), error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

std::string Body(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A test player's keys, the same in every run.
PlayerKeys KeysOf(const std::string& who) {
    const std::string seed = Sha256Hex(("zelvanor test player " + who).data(), who.size() + 22);
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = uint8_t(std::stoi(seed.substr(2 * i, 2), nullptr, 16));
    return KeysFromSeed(bytes);
}

httplib::Headers SignedBy(const std::string& body, const std::string& who = "player") {
    const PlayerKeys keys = KeysOf(who);
    return {{PlayerKeyHeader, keys.publicHex},
            {GameSignatureHeader, SignGame(keys, std::vector<uint8_t>(body.begin(), body.end()))}};
}

// A game sent as the sending tool sends it, signed by the player's key.
template <class Client>
httplib::Result SendGame(Client&& client, const std::string& body,
                         const std::string& who = "player", const std::string& path = "/games") {
    return client.Post(path, SignedBy(body, who), body, "application/octet-stream");
}

// The program under test: the build's, or ZELVANOR_HALL_PROGRAM (another
// build's, to see a test fail on it).
const char* HallProgram() {
    const char* other = std::getenv("ZELVANOR_HALL_PROGRAM");
    return other ? other : HALL_PROGRAM;
}

// How a HallProcess starts: its log in a file, its files limited in size
// (a disk that takes no more), its port not waited for.
struct Start {
    std::vector<std::string> extra;
    std::string log;       // its stderr; empty: the test's
    rlim_t fileLimit = 0;  // bytes; 0: none
    std::string program;   // empty: HallProgram()
    bool waitForPort = true;
};

// One zelvanor-hall, started on a free port of 127.0.0.1.
class HallProcess {
  public:
    HallProcess(const std::string& database, std::vector<std::string> extra = {})
        : HallProcess(database, Started(std::move(extra))) {}

    static Start Started(std::vector<std::string> extra) {
        Start start;
        start.extra = std::move(extra);
        return start;
    }

    HallProcess(const std::string& database, const Start& start) {
        const std::string program = start.program.empty() ? HallProgram() : start.program;
        std::vector<std::string> args = {program,      "--listen",  "127.0.0.1:0",
                                         "--database", database,    "--pack",
                                         Data,         "--workers", "2"};
        args.insert(args.end(), start.extra.begin(), start.extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (!start.log.empty())
            posix_spawn_file_actions_addopen(&actions, 2, start.log.c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0644);
        // The limit is the child's: set here around the spawn, which it inherits.
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        if (start.fileLimit) {
            rlimit limited{start.fileLimit, before.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        if (start.fileLimit) setrlimit(RLIMIT_FSIZE, &before);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output = out[0];
        if (start.waitForPort) WaitForPort(60000);
    }
    ~HallProcess() {
        Stop(SIGTERM);
        if (output >= 0) close(output);
    }

    // The port from the line the server prints once it listens.
    bool WaitForPort(int ms) {
        pollfd fd{output, POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && poll(&fd, 1, ms) > 0 &&
               read(output, &c, 1) == 1)
            line += c;
        const size_t colon = line.rfind(':');
        if (line.find('\n') != std::string::npos && colon != std::string::npos)
            port = std::atoi(line.c_str() + colon + 1);
        return port > 0;
    }

    void LiftFileLimit() {
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        prlimit(pid, RLIMIT_FSIZE, &none, nullptr);
    }
    void LimitFiles(rlim_t bytes) {
        rlimit limited{bytes, RLIM_INFINITY};
        prlimit(pid, RLIMIT_FSIZE, &limited, nullptr);
    }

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
    int output = -1;
    std::string line;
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
    const auto game = RecordGameOfHand(Data, name, FreshHand(), error);
    ASSERT_FALSE(game.empty()) << error;
    const std::string id = Sha256Hex(game.data(), game.size());
    auto client = hall.Client();

    auto first = SendGame(client, Body(game));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201) << first->body;
    EXPECT_NE(first->body.find("\"stored\":\"new\""), std::string::npos) << first->body;
    EXPECT_NE(first->body.find("\"id\":\"" + id + "\""), std::string::npos);
    EXPECT_NE(first->body.find("\"name\":\"O'B\\\";"), std::string::npos) << first->body;
    EXPECT_NE(first->body.find("\"place\":"), std::string::npos);

    auto again = SendGame(client, Body(game));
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
    // Each score is watched in the browser pages' game page.
    EXPECT_NE(page->body.find("const playerPage = \"/jouer/game.html\";"), std::string::npos);
    EXPECT_NE(page->body.find("?replay="), std::string::npos);

    // The page runs only its own script and style, and is read as what it says it is.
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "same-origin");
    const std::string policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'sha256-"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
    EXPECT_EQ(first->get_header_value("X-Content-Type-Options"), "nosniff");

    auto missing = client.Get("/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    for (const char* line :
         {"zelvanor_hall_games_verified_total 1\n", "zelvanor_hall_games_resent_total 1\n",
          "zelvanor_hall_requests_total{code=\"201\"} 1\n",
          "zelvanor_hall_requests_total{code=\"404\"} 1\n", "zelvanor_hall_queue_depth 0\n",
          "zelvanor_hall_wait_seconds_bucket{le=\"+Inf\"} 1\n",
          "zelvanor_hall_replay_seconds_count 1\n",
          "zelvanor_hall_request_seconds_bucket{le=\"+Inf\"} "})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;
}

// What the hall answers and lists of a game is what its replay reached: the
// score, level and lives its recording ends with, in the answer when it is
// stored and when it is sent again, and in the pack's table, where games of
// one score share their place.
TEST_F(Hall, AGamesFiguresAreItsReplaysAndEqualScoresShareAPlace) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    auto client = hall.Client();
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const auto game = FreshGame();
        ASSERT_FALSE(game.empty());
        Recording recording;
        std::string error;
        ASSERT_TRUE(ParseRecording(game.data(), game.size(), recording, error)) << error;
        const std::string figures = "\"score\":" + std::to_string(recording.end.score) +
                                    ",\"level\":" + std::to_string(recording.end.level) +
                                    ",\"lives\":" + std::to_string(recording.end.lives) +
                                    ",\"passes\":" + std::to_string(recording.end.passes) + ",";
        // A game whose lives and level were the same would not tell them apart.
        ASSERT_NE(recording.end.level, recording.end.lives);
        for (int status : {201, 200}) {
            auto res = SendGame(client, Body(game));
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, status) << res->body;
            EXPECT_NE(res->body.find(figures), std::string::npos) << figures << " in " << res->body;
        }
    }
    auto table = client.Get("/packs/" + pack + "/scores");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->status, 200);
    const std::regex entry(
        "\"place\":([0-9]+),\"name\":\"(?:[^\"\\\\]|\\\\.)*\",\"score\":(-?[0-9]+)");
    std::vector<std::pair<int64_t, int64_t>> rows;  // place, score
    for (auto it = std::sregex_iterator(table->body.begin(), table->body.end(), entry);
         it != std::sregex_iterator(); ++it)
        rows.emplace_back(std::stoll((*it)[1]), std::stoll((*it)[2]));
    ASSERT_GE(rows.size(), 2u) << table->body;
    bool shared = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        int64_t higher = 0;
        for (const auto& other : rows) higher += other.second > rows[i].second ? 1 : 0;
        EXPECT_EQ(rows[i].first, higher + 1) << "entry " << i << " of " << table->body;
        if (i > 0) shared |= rows[i].second == rows[i - 1].second;
    }
    EXPECT_TRUE(shared) << "two games of one score: " << table->body;
}

// A game's play is its first sender's: the same hand under another name, in
// another version text or an older format is no new game, and the answer
// says whose it is. Anyone may still watch it.
TEST_F(Hall, AStolenGameIsItsPlayersUnderAnyName) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    const uint32_t hand = FreshHand();
    const std::string owner = FreshName().substr(0, 6);
    std::string error;
    const auto own = RecordGameOfHand(Data, owner, hand, error);
    ASSERT_FALSE(own.empty()) << error;
    auto first = SendGame(hall.Client(), Body(own));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;
    const std::string id = Sha256Hex(own.data(), own.size());
    auto watched = hall.Client().Get("/games/" + id);
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->body, Body(own));

    const auto renamed = RecordGameOfHand(Data, "THIEF!", hand, error);
    ASSERT_FALSE(renamed.empty()) << error;
    // Another game under the owner's name, not sent by the owner.
    const auto impostor = RecordGameOfHand(Data, owner, FreshHand(), error);
    ASSERT_FALSE(impostor.empty()) << error;
    const std::string theirs = Body(impostor);
    httplib::Headers forged = SignedBy(theirs, "thief");
    forged.erase(PlayerKeyHeader);
    forged.emplace(PlayerKeyHeader, KeysOf("player").publicHex);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
        const char* error;
        const char* who = "thief";
    } cases[] = {
        {"renamed", renamed, 409, "taken"},
        // The same play again is its owner's even from the owner: stored once.
        {"another version text, sent by its owner",
         Rewritten(own, [](Recording& r) { r.version += "-copy"; }), 409, "taken", "player"},
        {"another version text, sent by another",
         Rewritten(own, [](Recording& r) { r.version += "-copy2"; }), 403, "name-taken"},
        {"renamed in another version text",
         Rewritten(renamed, [](Recording& r) { r.version = "0.9"; }), 409, "taken"},
        {"renamed, in a format without screen checks",
         Rewritten(renamed,
                   [](Recording& r) {
                       r.format = 2;
                       auto answers = AnswersOf(r);
                       std::erase_if(answers,
                                     [](const Answer& a) { return FirstFormatOf(a.kind) > 2; });
                       SetAnswers(r, answers);
                   }),
         422, "old-format"},
        {"another game under the owner's name", impostor, 403, "name-taken"},
    };
    const int64_t before = Games(hall);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = SendGame(hall.Client(), Body(c.bytes), c.who);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(res->body.find(std::string("\"error\":\"") + c.error + "\""), std::string::npos)
            << res->body;
        if (c.status == 409) {
            EXPECT_NE(res->body.find("\"owner\":{\"name\":\"" + owner + "\""), std::string::npos)
                << res->body;
            EXPECT_NE(res->body.find("\"game\":\"/games/" + id + "\""), std::string::npos);
        }
    }
    // Nor does it pass unsigned, or signed by one key in another's name.
    auto unsigned_ = hall.Client().Post("/games", theirs, "application/octet-stream");
    ASSERT_TRUE(unsigned_);
    EXPECT_EQ(unsigned_->status, 403);
    EXPECT_NE(unsigned_->body.find("\"error\":\"unsigned\""), std::string::npos) << unsigned_->body;
    auto borrowed = hall.Client().Post("/games", forged, theirs, "application/octet-stream");
    ASSERT_TRUE(borrowed);
    EXPECT_EQ(borrowed->status, 403);
    EXPECT_NE(borrowed->body.find("\"error\":\"bad-signature\""), std::string::npos)
        << borrowed->body;
    // The owner's own next game under the name is theirs.
    auto next = SendGame(hall.Client(), theirs);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 201) << next->body;
    EXPECT_EQ(Games(hall), before + 1);
    auto table = hall.Client().Get("/packs/" + pack + "/scores");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body.find("THIEF!"), std::string::npos) << table->body;
}

// A game played on from another's, or cut short, is the other's too: its
// opening half minute is.
TEST_F(Hall, AGamePlayedOnFromAnothersIsTheirs) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    const std::string owner = FreshName().substr(0, 6);
    std::string error;
    const auto longer = RecordLongGame(Data, owner, 0.6, error);
    ASSERT_FALSE(longer.empty()) << error;
    auto res = SendGame(hall.Client(), Body(longer));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const auto cut = RecordLongGame(Data, "THIEF!", 0.5, error);
    ASSERT_FALSE(cut.empty()) << error;
    res = SendGame(hall.Client(), Body(cut), "thief");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409) << res->body;
    EXPECT_NE(res->body.find("\"owner\":{\"name\":\"" + owner + "\""), std::string::npos)
        << res->body;
}

// The main table holds the games started at level 1 with no console code;
// the others are listed apart with what they used.
TEST_F(Hall, GamesWithCodesAreListedApart) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    const auto honest = FreshGame();
    auto res = SendGame(hall.Client(), Body(honest));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    EXPECT_NE(res->body.find("\"table\":\"main\""), std::string::npos) << res->body;
    // level1 types the console's codes; speed starts by a level code. An
    // earlier test may have sent them.
    for (const char* demo : {"level1", "speed"}) {
        SCOPED_TRACE(demo);
        res = SendGame(hall.Client(), Body(ReadFileBytes(Demos + "/" + demo + ".zrec")));
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->status == 201 || res->status == 200) << res->body;
        EXPECT_NE(res->body.find("\"table\":\"codes\""), std::string::npos) << res->body;
        EXPECT_NE(res->body.find("\"scores\":\"/packs/" + pack + "/scores/codes\""),
                  std::string::npos)
            << res->body;
    }
    const std::string honestId = Sha256Hex(honest.data(), honest.size());
    const auto level1 = ReadFileBytes(Demos + "/level1.zrec");
    const std::string level1Id = Sha256Hex(level1.data(), level1.size());
    auto main = hall.Client().Get("/packs/" + pack + "/scores");
    ASSERT_TRUE(main);
    EXPECT_NE(main->body.find(honestId), std::string::npos) << main->body;
    EXPECT_EQ(main->body.find(level1Id), std::string::npos) << main->body;
    EXPECT_EQ(main->body.find("\"codes\":[\""), std::string::npos) << main->body;
    EXPECT_NE(main->body.find("\"speed\":\"5\",\"effect\":50"), std::string::npos) << main->body;
    auto apart = hall.Client().Get("/packs/" + pack + "/scores/codes");
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->status, 200);
    EXPECT_EQ(apart->body.find(honestId), std::string::npos);
    const size_t at = apart->body.find("\"id\":\"" + level1Id + "\"");
    ASSERT_NE(at, std::string::npos) << apart->body;
    EXPECT_EQ(apart->body.find("\"codes\":[\"HODY\",\"TOSU\",\"WEMI\"],\"start\":1", at),
              apart->body.find("\"codes\":", at))
        << apart->body;
    EXPECT_NE(apart->body.find("\"start\":8"), std::string::npos) << apart->body;
    // A table for each speed, the speeds it has listed.
    auto fives = hall.Client().Get("/packs/" + pack + "/scores?speed=5");
    ASSERT_TRUE(fives);
    EXPECT_NE(fives->body.find(honestId), std::string::npos);
    EXPECT_NE(fives->body.find("\"speeds\":[{\"speed\":\"5\""), std::string::npos) << fives->body;
    auto none = hall.Client().Get("/packs/" + pack + "/scores?speed=9");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->body.find(honestId), std::string::npos);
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
                        [](Recording& r) { r.end.passes = 10; })),
         422, "out-of-step"},
        {"1 MB and 1 byte", "/games", std::string((1u << 20) + 1, 'Z'), 413, "too-large"},
        {"a pack id with a path", "/games?pack=../../etc/x", Body(demo), 400, "bad-pack"},
        {"a pack id with a letter past f", "/games?pack=0123456789abcdeg", Body(game), 400,
         "bad-pack"},
        // Taken whole, and only then found to be no recording.
        {"1 MB exactly", "/games", std::string(1u << 20, 'Z'), 422, "damaged"},
        {"a pack id of no pack", "/games?pack=0123456789abcdef", Body(game), 422, "unknown-data"},
    };
    const int64_t before = Games(hall);
    ASSERT_GE(before, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = SendGame(hall.Client(), c.body, "player", c.path);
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
    auto res = SendGame(hall.Client(), Body(game));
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
    // No pool (its children would pass the wrapper by): a worker program a game.
    WriteFileBytes(worker,
                   "#!/bin/sh\n"
                   "[ \"$1\" = --pool ] && exit 2\n"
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
        Start start;
        start.program = ServerWithHeldReplays(held, 8);
        HallProcess hall(database, start);
        ASSERT_GT(hall.port, 0);
        std::mutex lock;
        std::atomic<int> next{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&] {
                for (int i; (i = next++) < int(games.size());) {
                    auto res = SendGame(hall.Client(), Body(games[size_t(i)]));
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
        auto res = SendGame(hall.Client(), Body(g));
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->status == 200 || res->status == 201) << res->body;
        if (answered.count(Sha256Hex(g.data(), g.size()))) {
            EXPECT_EQ(res->status, 200);
        }
    }
}

// What a raw client reads back: all the server sends until it closes or
// is silent for `ms`.
std::string ReadAll(int s, int ms) {
    std::string got;
    char buffer[65536];
    pollfd fd{s, POLLIN, 0};
    while (poll(&fd, 1, ms) > 0) {
        const ssize_t n = read(s, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    return got;
}

std::string Exchange(int port, const std::string& request, int ms = 10000) {
    const int s = Connect(port);
    if (s < 0) return "";
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    shutdown(s, SHUT_WR);
    std::string answer = ReadAll(s, ms);
    close(s);
    return answer;
}

std::string GzipOfZeros(size_t size) {
    TempDir dir;
    WriteFileBytes("zeros", std::string(size, '\0'));
    EXPECT_EQ(std::system("gzip -9 zeros"), 0);
    return ReadFileText("zeros.gz");
}

// Every part of a request has its bound, applied while it is read: a body
// is never inflated, a body without a length is counted as it arrives, and
// headers stop at 16 KB.
TEST_F(Hall, RequestsAreBoundedWhileRead) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    const int64_t before = Games(hall);
    const std::string head = "POST /games HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string bomb = GzipOfZeros(64u << 20);
    std::string manyHeaders;
    for (int i = 0; i < 2000; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": 0123456789\r\n";
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"a compressed body",
         head + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) +
             "\r\n\r\n" + bomb,
         "HTTP/1.1 415"},
        {"a length of 200 MB, the body never sent", head + "Content-Length: 200000000\r\n\r\n",
         "HTTP/1.1 413"},
        {"one header of 20 KB",
         "GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431"},
        {"200 KB of small headers", "GET /health HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n",
         "HTTP/1.1 431"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = Exchange(hall.port, c.request);
        EXPECT_EQ(answer.substr(0, 12), c.status) << answer.substr(0, 200);
    }

    // 64 MB sent in chunks: the server stops reading after 1 MB and closes,
    // so the sending fails long before its end.
    const int s = Connect(hall.port);
    ASSERT_GE(s, 0);
    const std::string start = head + "Transfer-Encoding: chunked\r\n\r\n";
    ASSERT_EQ(send(s, start.data(), start.size(), MSG_NOSIGNAL), ssize_t(start.size()));
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'Z') + "\r\n";
    size_t sent = 0;
    pollfd fd{s, POLLOUT, 0};
    while (sent < (64u << 20) && poll(&fd, 1, 30000) == 1 && !(fd.revents & (POLLERR | POLLHUP))) {
        const ssize_t n = send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    close(s);
    EXPECT_LT(sent, 32u << 20) << "the chunked body was read on past its bound";

    EXPECT_EQ(Games(hall), before);
    auto health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// Hundreds of clients that send a few bytes and wait hold no thread: the
// probe is answered while they are all connected, and a burst of new
// connections is taken whole.
TEST_F(Hall, SlowClientsLeaveTheServerAnswering) {
    HallProcess hall(database, {"--read-timeout", "60"});
    ASSERT_GT(hall.port, 0);
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        const int s = Connect(hall.port);
        ASSERT_GE(s, 0);
        const std::string part = i % 2 ? "GET /hea"
                                       : "POST /games HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                         "1000\r\n\r\nZRC";
        send(s, part.data(), part.size(), MSG_NOSIGNAL);
        slow.push_back(s);
    }
    auto client = hall.Client();
    // Far below the server's read timeout: a server with a thread for each of
    // them would answer only once they are dropped.
    client.set_read_timeout(20, 0);
    auto health = client.Get("/health");
    ASSERT_TRUE(health) << "no answer while slow clients are connected";
    EXPECT_EQ(health->status, 200);

    std::vector<int> burst;
    for (int i = 0; i < 256; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(hall.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        burst.push_back(s);
    }
    const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    int answered = 0;
    for (int s : burst) {
        pollfd fd{s, POLLOUT, 0};
        if (poll(&fd, 1, 30000) == 1) send(s, request.data(), request.size(), MSG_NOSIGNAL);
    }
    for (int s : burst) {
        const std::string answer = ReadAll(s, 30000);
        answered += answer.rfind("HTTP/1.1 200", 0) == 0;
        close(s);
    }
    EXPECT_EQ(answered, 256);
    for (int s : slow) close(s);
}

// On a kept-alive connection each answer comes in one piece: its body is
// not held back behind its headers until the client acknowledges them.
TEST_F(Hall, AnswersOnAKeptAliveConnectionComeWhole) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    const int s = Connect(hall.port);
    ASSERT_GE(s, 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
        ASSERT_EQ(send(s, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        pollfd fd{s, POLLIN, 0};
        ASSERT_EQ(poll(&fd, 1, 10000), 1);
        char buffer[65536];
        const ssize_t n = read(s, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        const std::string first(buffer, size_t(n));
        EXPECT_NE(first.find("\"status\":\"ok\""), std::string::npos)
            << "the first read holds only " << first;
        EXPECT_EQ(first.find("Connection: close"), std::string::npos);
    }
    close(s);
}

// Each refusal is logged with its reason and the game's id, and with the
// client's address: the peer's, or behind a trusted proxy the one it names.
TEST_F(Hall, RefusalsAreLoggedWithTheirReasonGameAndClient) {
    const auto game = FreshGame();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* client;
    } cases[] = {
        {"no proxy trusted: X-Forwarded-For is anyone's to write", {}, "127.0.0.1 POST"},
        {"behind a trusted proxy", {"--trusted-proxy", "127.0.0.1"}, "203.0.113.7 POST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = dir.path + "/log-" + std::to_string(&c - cases);
        Start start = HallProcess::Started(c.options);
        start.log = log;
        HallProcess hall(database, start);
        ASSERT_GT(hall.port, 0);
        auto flipped = game;
        flipped[flipped.size() / 2] ^= 0x10;
        httplib::Headers headers = SignedBy(Body(flipped));
        headers.emplace("X-Forwarded-For", "198.51.100.1, 203.0.113.7");
        auto res = hall.Client().Post("/games", headers, Body(flipped), "application/octet-stream");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422);
        hall.Stop(SIGTERM);
        const std::string text = ReadFileText(log);
        const std::string id = Sha256Hex(flipped.data(), flipped.size());
        const size_t at = text.find("game=" + id);
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line =
            text.substr(text.rfind('\n', at) + 1, text.find('\n', at) - text.rfind('\n', at) - 1);
        EXPECT_NE(line.find(c.client), std::string::npos) << line;
        EXPECT_NE(line.find("refused=damaged why=\""), std::string::npos) << line;
    }
}

// Each client address has a budget of passes a minute: a game past it is
// answered 429 with when to send it again, and costs nothing; a game stored
// already is no replay and goes through. The address is the peer's, or the
// one a trusted proxy forwards; anyone else's X-Forwarded-For is ignored.
TEST_F(Hall, EachAddressHasItsBudgetOfPasses) {
    std::vector<std::vector<uint8_t>> games;
    for (int i = 0; i < 6; ++i) games.push_back(FreshGame());
    uint32_t longest = 0, shortest = UINT32_MAX;
    for (const auto& game : games) {
        RecordingClaims claims;
        std::string error;
        ASSERT_TRUE(ReadClaims(game.data(), game.size(), claims, error)) << error;
        longest = std::max(longest, claims.passes);
        shortest = std::min(shortest, claims.passes);
    }
    // Any game fits the budget, no two do within the minute.
    ASSERT_GT(shortest * 3 / 2, longest);
    const std::string budget = std::to_string(longest + shortest / 2);
    const std::vector<std::string> limits = {"--passes-per-minute", budget, "--max-passes", budget};
    auto post = [](const HallProcess& hall, const std::vector<uint8_t>& game,
                   const char* forwarded) {
        httplib::Headers headers = SignedBy(Body(game));
        if (forwarded) headers.emplace("X-Forwarded-For", forwarded);
        auto res = hall.Client().Post("/games", headers, Body(game), "application/octet-stream");
        return res ? *res : httplib::Response{};
    };
    // Other tests may share the database (PostgreSQL): its games are counted from here.
    int64_t before = 0;
    {
        HallProcess hall(database, limits);
        ASSERT_GT(hall.port, 0);
        before = Games(hall);
        EXPECT_EQ(post(hall, games[0], nullptr).status, 201);
        const auto over = post(hall, games[1], nullptr);
        EXPECT_EQ(over.status, 429) << over.body;
        EXPECT_NE(over.body.find("\"error\":\"budget\""), std::string::npos) << over.body;
        const int retry = std::atoi(over.get_header_value("Retry-After").c_str());
        EXPECT_GE(retry, 1);
        EXPECT_LE(retry, 60);
        // Another address written by the client itself changes nothing.
        EXPECT_EQ(post(hall, games[1], "203.0.113.9").status, 429);
        EXPECT_EQ(post(hall, games[0], nullptr).status, 200);
        EXPECT_EQ(Games(hall), before + 1);
    }
    {
        std::vector<std::string> behind = limits;
        behind.insert(behind.end(), {"--trusted-proxy", "127.0.0.1"});
        HallProcess hall(database, behind);
        ASSERT_GT(hall.port, 0);
        EXPECT_EQ(post(hall, games[2], "198.51.100.1, 203.0.113.1").status, 201);
        EXPECT_EQ(post(hall, games[3], "203.0.113.1").status, 429);
        EXPECT_EQ(post(hall, games[3], "198.51.100.1, 203.0.113.2").status, 201);
        // The proxy's own requests are its address's.
        EXPECT_EQ(post(hall, games[4], nullptr).status, 201);
        EXPECT_EQ(post(hall, games[5], nullptr).status, 429);
        EXPECT_EQ(Games(hall), before + 4);
    }
}

// A database that cannot write (its files may grow no more, as on a full
// disk): the probe says so, a game sent is told 503 and kept nowhere, and
// all is well again once it can.
TEST_F(Hall, HealthFailsWhileTheDatabaseCannotWrite) {
    if (std::getenv("ZELVANOR_HALL_DATABASE")) GTEST_SKIP() << "the files of a SQLite database";
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    auto health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    hall.LimitFiles(1024);
    // The probe writes once a second at most.
    sleep(1);
    health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503) << health->body;
    const auto game = FreshGame();
    auto res = SendGame(hall.Client(), Body(game));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503) << res->body;

    hall.LiftFileLimit();
    sleep(1);
    health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200) << health->body;
    res = SendGame(hall.Client(), Body(game));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
}

// Started while its database cannot be written, the server waits and tries
// again instead of exiting (a restart loop), and serves once it can.
TEST_F(Hall, StartedOnAFullDiskItWaitsThenServes) {
    if (std::getenv("ZELVANOR_HALL_DATABASE")) GTEST_SKIP() << "the files of a SQLite database";
    const std::string fresh = dir.path + "/fresh.sqlite";
    Start start;
    start.log = dir.path + "/log";
    start.fileLimit = 4096;
    start.waitForPort = false;
    HallProcess hall(fresh, start);
    ASSERT_GT(hall.pid, 0);
    EXPECT_FALSE(hall.WaitForPort(1500)) << hall.line;
    int status = 0;
    EXPECT_EQ(waitpid(hall.pid, &status, WNOHANG), 0) << "the server exited";
    hall.LiftFileLimit();
    ASSERT_TRUE(hall.WaitForPort(60000)) << ReadFileText(dir.path + "/log");
    auto health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// A game whose replay outlasts the read timeout is still answered: waiting
// for its worker is no silence of the client's. (The server copied beside a
// worker that takes its time.)
TEST_F(Hall, AReplayLongerThanTheReadTimeoutIsAnswered) {
    const std::string program = dir.path + "/zelvanor-hall";
    std::filesystem::copy_file(HallProgram(), program);
    WriteFileBytes(
        dir.path + "/zelvanor-hall-verify",
        std::string(
            "#!/bin/sh\ncat >/dev/null\nsleep 3\necho ok 4321 2 1 100 - 00000000deadbeef -\n"));
    chmod((dir.path + "/zelvanor-hall-verify").c_str(), 0755);
    chmod(program.c_str(), 0755);
    Start start = HallProcess::Started({"--read-timeout", "1"});
    start.program = program;
    HallProcess hall(database, start);
    ASSERT_GT(hall.port, 0);
    auto res = SendGame(hall.Client(), Body(FreshGame()));
    ASSERT_TRUE(res) << "closed while the replay ran";
    EXPECT_EQ(res->status, 201) << res->body;
    EXPECT_NE(res->body.find("\"score\":4321"), std::string::npos) << res->body;
}

// What the program says and how it ends, for each way of starting it wrong.
// The sending tool keeps a key for each name in the game directory, kept
// from other users, and signs each game with it: the name's next game is
// the player's; another's keys cannot send under it.
TEST_F(Hall, TheSendToolSignsWithTheNamesOwnKey) {
    HallProcess hall(database);
    ASSERT_GT(hall.port, 0);
    const std::string name = FreshName().substr(0, 5);
    auto send = [&](const std::string& extra) {
        std::string error;
        WriteFileBytes(dir.path + "/game.zrec", RecordGameOfHand(Data, name, FreshHand(), error));
        const std::string command =
            "XDG_DATA_HOME=" + dir.path + "/home " + HALL_PROGRAM + " send " + dir.path +
            "/game.zrec --to http://127.0.0.1:" + std::to_string(hall.port) + extra + " >" +
            dir.path + "/out";
        const int status = std::system(command.c_str());
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                              ReadFileText(dir.path + "/out"));
    };
    auto [code, said] = send("");
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("\"stored\":\"new\""), std::string::npos) << said;
    std::string hex;
    for (unsigned char c : name)
        hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    const std::string keys = dir.path + "/home/zelvanor/.cles";
    struct stat info {};
    ASSERT_EQ(stat((keys + "/" + hex + ".key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(keys.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::tie(code, said) = send("");
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("\"stored\":\"new\""), std::string::npos) << said;
    std::tie(code, said) = send(" --keys " + dir.path + "/another");
    EXPECT_EQ(code, 1) << said;
    EXPECT_NE(said.find("\"error\":\"name-taken\""), std::string::npos) << said;
}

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
        // The sending side's keys go in this game directory, not the tester's.
        const std::string command = "XDG_DATA_HOME=" + dir.path + " " + HALL_PROGRAM + " " +
                                    c.args + " >" + dir.path + "/out 2>" + dir.path + "/err";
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
    auto res = SendGame(hall.Client(), Body(FreshGame()));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;

    ASSERT_EQ(std::system(stop), 0);
    const auto game = FreshGame();
    res = SendGame(hall.Client(), Body(game));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503) << res->body;
    auto health = hall.Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);

    ASSERT_EQ(std::system(start), 0);
    int status = 0;
    for (int attempt = 0; attempt < 30 && status != 201; ++attempt) {
        res = SendGame(hall.Client(), Body(game));
        status = res ? res->status : 0;
        if (status != 201) sleep(1);
    }
    EXPECT_EQ(status, 201);
}

}  // namespace
