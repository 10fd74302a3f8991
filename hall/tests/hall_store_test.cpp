// The hall's storage, on the database ZELVANOR_HALL_DATABASE names (a
// PostgreSQL URL from run_postgres.sh), else on a fresh SQLite file: the
// migrations, a game stored once, names and bytes kept exactly, the tables'
// order and places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "hall/server.h"
#include "hall/store.h"
#include "tests/support/support.h"

namespace {

class Store : public testing::Test {
  protected:
    void SetUp() override {
        const char* url = std::getenv("ZELVANOR_HALL_DATABASE");
        std::string error;
        db = OpenDatabase(url ? url : dir.path + "/hall.sqlite", error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(Migrate(*db, error)) << error;
        // A fresh pack for each test, so tests sharing a PostgreSQL
        // database see only their own games.
        static int serial = 0;
        pack = "test" + std::to_string(getpid() % 100000) + "-" + std::to_string(++serial);
        ASSERT_TRUE(AddPack(*db, pack, "test", error)) << error;
    }

    GameRow Game(const std::string& id, int32_t score, const std::string& name = "ZOE") {
        GameRow row;
        row.id = pack + "-" + id;
        row.pack = pack;
        row.name = name;
        row.score = score;
        row.level = 3;
        row.lives = 2;
        row.passes = 1234;
        return row;
    }

    Stored Add(GameRow row, const std::vector<uint8_t>& bytes = {1, 2, 3}) {
        std::string error;
        const Stored stored = AddGame(*db, row, bytes, error);
        EXPECT_NE(stored, StoreFailed) << error;
        return stored;
    }

    TempDir dir;
    std::unique_ptr<Database> db;
    std::string pack;
};

TEST_F(Store, MigratingAgainChangesNothing) {
    std::string error;
    ASSERT_EQ(Add(Game("a", 10)), StoredNew);
    ASSERT_TRUE(Migrate(*db, error)) << error;
    std::vector<SqlRow> rows;
    ASSERT_TRUE(db->Run("SELECT MAX(version), COUNT(*) FROM hall_schema", {}, &rows, error))
        << error;
    EXPECT_EQ(rows[0][0].integer, SchemaVersion());
    EXPECT_EQ(rows[0][1].integer, SchemaVersion());
    GameRow row;
    bool found = false;
    ASSERT_TRUE(FindGame(*db, pack + "-a", row, found, error)) << error;
    EXPECT_TRUE(found);
}

TEST_F(Store, AGameIsStoredOnce) {
    GameRow first = Game("a", 10);
    ASSERT_EQ(Add(first), StoredNew);
    GameRow again = Game("a", 99999, "OTHER");
    std::string error;
    ASSERT_EQ(AddGame(*db, again, {9}, error), StoredAlready) << error;
    // The answer is the game as first stored, not as sent again.
    EXPECT_EQ(again.score, 10);
    EXPECT_EQ(again.name, "ZOE");
    std::vector<GameRow> best;
    ASSERT_TRUE(BestGames(*db, pack, 100, best, error)) << error;
    ASSERT_EQ(best.size(), 1u);
    std::vector<uint8_t> bytes;
    bool found = false;
    ASSERT_TRUE(GameRecording(*db, pack + "-a", bytes, found, error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// Names are values, never SQL: each comes back as it went in (the hall
// gives them as UTF-8, which both engines' text takes).
TEST_F(Store, NamesAndBytesComeBackExactly) {
    const std::string names[] = {
        "O'HARA",           "'; DROP TABLE games; --",   "\"", "\\", "$1",
        "a\" OR \"1\"=\"1", "Z\xc3\x89\x01\xe2\x96\x88", "",
    };
    std::vector<uint8_t> everyByte;
    for (int i = 0; i < 256; ++i) everyByte.push_back(uint8_t(i));
    everyByte.push_back(0);
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string id = std::to_string(++n);
        ASSERT_EQ(Add(Game(id, n, name), everyByte), StoredNew);
        GameRow row;
        bool found = false;
        std::string error;
        ASSERT_TRUE(FindGame(*db, pack + "-" + id, row, found, error)) << error;
        ASSERT_TRUE(found);
        EXPECT_EQ(row.name, name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(GameRecording(*db, pack + "-" + id, bytes, found, error)) << error;
        EXPECT_EQ(bytes, everyByte);
    }
    std::vector<PackRow> packs;
    std::string error;
    ASSERT_TRUE(ListPacks(*db, packs, error)) << error;
    bool listed = false;
    for (const PackRow& p : packs)
        if (p.id == pack) listed = p.games == n;
    EXPECT_TRUE(listed);
}

TEST_F(Store, TablesGoByScoreThenArrivalAndShareEqualPlaces) {
    const struct {
        const char* id;
        int32_t score;
    } games[] = {{"low", 5}, {"high", 500}, {"tie1", 100}, {"tie2", 100}, {"neg", -30}};
    for (const auto& g : games) ASSERT_EQ(Add(Game(g.id, g.score)), StoredNew);
    std::string error;
    std::vector<GameRow> best;
    ASSERT_TRUE(BestGames(*db, pack, 100, best, error)) << error;
    std::vector<std::string> order;
    for (const GameRow& g : best) order.push_back(g.id.substr(pack.size() + 1));
    // tie1 and tie2 may arrive in the same second: then the id decides.
    EXPECT_EQ(order, (std::vector<std::string>{"high", "tie1", "tie2", "low", "neg"}));
    ASSERT_TRUE(BestGames(*db, pack, 2, best, error)) << error;
    EXPECT_EQ(best.size(), 2u);

    const struct {
        int32_t score;
        int64_t place;
    } places[] = {{1000, 1}, {500, 1}, {101, 2}, {100, 2}, {99, 4}, {5, 4}, {4, 5}, {-100, 6}};
    for (const auto& p : places) {
        int64_t place = 0;
        ASSERT_TRUE(PlaceOf(*db, pack, p.score, place, error)) << error;
        EXPECT_EQ(place, p.place) << p.score;
    }
    // Another pack's games are in neither.
    ASSERT_TRUE(AddPack(*db, pack + "x", "other", error)) << error;
    ASSERT_TRUE(BestGames(*db, pack + "x", 100, best, error)) << error;
    EXPECT_TRUE(best.empty());
}

// Every field of a game comes back as it went in, from the row found by its
// id and from the pack's table: scores below 0 and past 16 bits, the last
// level, no lives left and the most a byte holds, passes past 16 bits, and
// the time it came, in UTC as the tables and the page read it.
TEST_F(Store, EveryFieldComesBackAsStored) {
    struct Case {
        const char* id;
        int32_t score;
        uint16_t level;
        uint8_t lives;
        uint32_t passes;
    };
    const Case cases[] = {
        {"high", 2000000, 1, 0, 70000},
        {"low", -123456, 65535, 255, 1},
        {"plain", 4321, 12, 3, 65536},
    };
    std::vector<GameRow> sent;
    for (const Case& c : cases) {
        GameRow row = Game(c.id, c.score, std::string("N") + c.id);
        row.level = c.level;
        row.lives = c.lives;
        row.passes = c.passes;
        std::string error;
        ASSERT_EQ(AddGame(*db, row, {7}, error), StoredNew) << error;
        EXPECT_TRUE(std::regex_match(
            row.received, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")))
            << row.received;
        sent.push_back(row);
    }
    const auto same = [](const GameRow& a, const GameRow& b) {
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.pack, b.pack);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.lives, b.lives);
        EXPECT_EQ(a.passes, b.passes);
        EXPECT_EQ(a.received, b.received);
    };
    std::string error;
    for (const GameRow& row : sent) {
        SCOPED_TRACE(row.id);
        GameRow back;
        bool found = false;
        ASSERT_TRUE(FindGame(*db, row.id, back, found, error)) << error;
        ASSERT_TRUE(found);
        same(back, row);
    }
    std::vector<GameRow> best;
    ASSERT_TRUE(BestGames(*db, pack, 100, best, error)) << error;
    ASSERT_EQ(best.size(), 3u);
    same(best[0], sent[0]);
    same(best[1], sent[2]);
    same(best[2], sent[1]);
}

// A game belongs to a pack the hall holds: one of a pack never added is refused.
TEST_F(Store, AGameOfAPackNeverAddedIsRefused) {
    GameRow row = Game("stray", 10);
    row.pack = pack + "-never-added";
    std::string error;
    EXPECT_EQ(AddGame(*db, row, {1}, error), StoreFailed);
    bool found = true;
    ASSERT_TRUE(FindGame(*db, row.id, row, found, error)) << error;
    EXPECT_FALSE(found);
}

// A game answered stored is on the disk: the SQLite file is written through
// its log and synced at each commit.
TEST_F(Store, TheSqliteFileSyncsEachCommit) {
    if (std::string(db->Engine()) != "sqlite") GTEST_SKIP() << "PostgreSQL syncs its own";
    const struct {
        const char* pragma;
        SqlValue value;
    } cases[] = {
        {"PRAGMA synchronous", SqlValue::Int(2)},  // FULL
        {"PRAGMA journal_mode", SqlValue::Str("wal")},
        {"PRAGMA foreign_keys", SqlValue::Int(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pragma);
        std::vector<SqlRow> rows;
        std::string error;
        ASSERT_TRUE(db->Run(c.pragma, {}, &rows, error)) << error;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].integer, c.value.integer);
        EXPECT_EQ(rows[0][0].text, c.value.text);
    }
}

// Both spellings of a PostgreSQL address are PostgreSQL: one that does not
// answer is an error, never a SQLite file made under that name.
TEST(StoreAddress, APostgresAddressIsNeverAFile) {
    TempDir dir;
    for (const char* url :
         {"postgresql://hall@/none?host=/nonexistent", "postgres://hall@/none?host=/nonexistent"}) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_EQ(OpenDatabase(url, error), nullptr);
        EXPECT_NE(error.find("the database does not answer"), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// A hall's games stored before plays and ways of playing were told apart
// stay, to be watched, in no table: nothing says how they were played.
TEST(StoreMigration, GamesOfTheFirstSchemaStayInNoTable) {
    TempDir dir;
    std::string error;
    auto old = OpenSqlite(dir.path + "/old.sqlite", error);
    ASSERT_TRUE(old) << error;
    for (const char* sql :
         {"CREATE TABLE hall_schema (version INTEGER NOT NULL)",
          "INSERT INTO hall_schema (version) VALUES (1)",
          "CREATE TABLE packs (id TEXT PRIMARY KEY, name TEXT NOT NULL, added TEXT NOT NULL)",
          "CREATE TABLE games (id TEXT PRIMARY KEY, pack TEXT NOT NULL REFERENCES packs (id),"
          " name TEXT NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
          " lives INTEGER NOT NULL, passes INTEGER NOT NULL, received TEXT NOT NULL,"
          " recording BLOB NOT NULL)",
          "INSERT INTO packs VALUES ('p', 'shipped', '2026-12-01T00:00:00Z')",
          "INSERT INTO games VALUES ('g', 'p', 'PWND', 1710, 2, 97, 900,"
          " '2026-12-02T00:00:00Z', x'01')"})
        ASSERT_TRUE(old->Run(sql, {}, nullptr, error)) << sql << ": " << error;
    ASSERT_TRUE(Migrate(*old, error)) << error;
    GameRow row;
    bool found = false;
    ASSERT_TRUE(FindGame(*old, "g", row, found, error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(row.table, "unsorted");
    EXPECT_EQ(row.score, 1710);
    for (const char* table : {"main", "codes"}) {
        std::vector<GameRow> rows;
        ASSERT_TRUE(TableGames(*old, "p", table, "", 100, rows, error)) << error;
        EXPECT_TRUE(rows.empty()) << table;
    }
}

// A play is stored once, under its first game; a name, once bound to a key
// in a pack, takes games of that key only, there.
TEST_F(Store, APlayIsStoredOnceAndANameKeepsItsKey) {
    GameRow first = Game("first", 100, "ANN");
    first.play = pack + "-play";
    first.key = "ann-key";
    ASSERT_EQ(Add(first), StoredNew);
    std::string error;
    GameRow copy = Game("copy", 100, "THIEF");
    copy.play = first.play;
    copy.key = "thief-key";
    ASSERT_EQ(AddGame(*db, copy, {7}, error), StoredTaken) << error;
    // The answer names the game first stored, its owner's.
    EXPECT_EQ(copy.id, first.id);
    EXPECT_EQ(copy.name, "ANN");

    GameRow impostor = Game("impostor", 900, "ANN");
    impostor.play = pack + "-other";
    impostor.key = "thief-key";
    ASSERT_EQ(AddGame(*db, impostor, {8}, error), StoredNameTaken) << error;
    GameRow own = Game("own", 50, "ANN");
    own.play = pack + "-own";
    own.key = "ann-key";
    EXPECT_EQ(Add(own), StoredNew);
    // Bound in this pack only.
    ASSERT_TRUE(AddPack(*db, pack + "x", "other", error)) << error;
    GameRow elsewhere = Game("elsewhere", 10, "ANN");
    elsewhere.pack = pack + "x";
    elsewhere.play = pack + "-elsewhere";
    elsewhere.key = "thief-key";
    EXPECT_EQ(Add(elsewhere), StoredNew);

    std::vector<GameRow> best;
    ASSERT_TRUE(BestGames(*db, pack, 100, best, error)) << error;
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].id, first.id);
    EXPECT_EQ(best[0].key, "ann-key");
    std::string key;
    ASSERT_TRUE(NameKey(*db, pack, "ANN", key, error)) << error;
    EXPECT_EQ(key, "ann-key");
    ASSERT_TRUE(NameKey(*db, pack, "NOBODY", key, error)) << error;
    EXPECT_EQ(key, "");
}

// Each table lists its own games, places counted among them; a speed's
// table those played at it.
TEST_F(Store, EachWayOfPlayingHasItsTable) {
    struct {
        const char* id;
        int32_t score;
        const char* table;
        const char* speed;
    } games[] = {{"honest", 100, "main", "5"},
                 {"fast", 300, "main", "9"},
                 {"codes", 9000, "codes", "5"},
                 {"level-code", 500, "codes", "5"}};
    for (const auto& g : games) {
        GameRow row = Game(g.id, g.score);
        row.table = g.table;
        row.speed = g.speed;
        row.codes = row.table == "codes" ? "HODY TOSU" : "";
        ASSERT_EQ(Add(row), StoredNew);
    }
    std::string error;
    auto ids = [&](const std::string& table, const std::string& speed) {
        std::vector<GameRow> rows;
        EXPECT_TRUE(TableGames(*db, pack, table, speed, 100, rows, error)) << error;
        std::vector<std::string> out;
        for (const GameRow& g : rows) out.push_back(g.id.substr(pack.size() + 1));
        return out;
    };
    EXPECT_EQ(ids("main", ""), (std::vector<std::string>{"fast", "honest"}));
    EXPECT_EQ(ids("main", "5"), (std::vector<std::string>{"honest"}));
    EXPECT_EQ(ids("codes", ""), (std::vector<std::string>{"codes", "level-code"}));
    int64_t place = 0;
    ASSERT_TRUE(PlaceIn(*db, pack, "main", 200, place, error)) << error;
    EXPECT_EQ(place, 2);
    ASSERT_TRUE(PlaceIn(*db, pack, "codes", 200, place, error)) << error;
    EXPECT_EQ(place, 3);
    std::vector<std::pair<std::string, int64_t>> speeds;
    ASSERT_TRUE(TableSpeeds(*db, pack, "main", speeds, error)) << error;
    EXPECT_EQ(speeds, (std::vector<std::pair<std::string, int64_t>>{{"5", 1}, {"9", 1}}));
    std::vector<GameRow> rows;
    ASSERT_TRUE(TableGames(*db, pack, "codes", "", 1, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].codes, "HODY TOSU");
}

// The database as the server sees it, failing where a test says: a
// statement whose text holds `failing` errs, after it has run when `afterRun`
// (a connection lost once the commit is done).
class Failing : public Database {
  public:
    explicit Failing(Database& db) : db_(db) {}
    bool Run(const std::string& sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
             std::string& error) override {
        const bool fails = !failing.empty() && sql.find(failing) != std::string::npos;
        if (fails && !afterRun) return Fail(error);
        const bool ran = db_.Run(sql, values, rows, error);
        return fails ? Fail(error) : ran;
    }
    bool Alone(const std::function<bool(const Runner&, std::string&)>& work,
               std::string& error) override {
        return db_.Alone(work, error);
    }
    const char* BytesType() const override { return db_.BytesType(); }
    const char* Engine() const override { return db_.Engine(); }

    std::string failing;
    bool afterRun = false;

  private:
    bool Fail(std::string& error) {
        error = "connection lost";
        return false;
    }
    Database& db_;
};

// A game the database holds is answered stored, whatever fails after it
// went in; a game it does not hold is answered 503, to be sent again.
TEST_F(Store, AStoredGameIsNeverAnsweredUnavailable) {
    struct Case {
        const char* name;
        const char* failing;
        bool afterRun;
        int status;
        bool kept;
    } cases[] = {
        {"its place cannot be read", "COUNT(*)", false, 201, true},
        {"the answer of the insert is lost after its commit", "INSERT INTO games", true, 201, true},
        {"the insert fails", "INSERT INTO games", false, 503, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Failing failing(*db);
        failing.failing = c.failing;
        failing.afterRun = c.afterRun;
        GameRow row = Game(c.name, 100);
        const HallReply reply = StoreVerifiedGame(failing, row, {4, 5, 6});
        EXPECT_EQ(reply.status, c.status) << reply.body;
        GameRow back;
        bool found = false;
        std::string error;
        ASSERT_TRUE(FindGame(*db, row.id, back, found, error)) << error;
        EXPECT_EQ(found, c.kept);
        if (c.kept) {
            EXPECT_NE(reply.body.find("\"stored\":\"new\""), std::string::npos) << reply.body;
        }
    }
}

}  // namespace
