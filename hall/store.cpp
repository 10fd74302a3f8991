// The schema, its migrations and the hall's statements, the same text for
// both engines.
#include "hall/store.h"

#include <atomic>
#include <ctime>

namespace {

// Each step is one version; a new version is a step added at the end, never
// an old one changed. @BYTES@ is the engine's type for a recording.
const char* const migrations[] = {
    "CREATE TABLE packs (id TEXT PRIMARY KEY, name TEXT NOT NULL, added TEXT NOT NULL);"
    "CREATE TABLE games (id TEXT PRIMARY KEY, pack TEXT NOT NULL REFERENCES packs (id),"
    " name TEXT NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
    " lives INTEGER NOT NULL, passes INTEGER NOT NULL, received TEXT NOT NULL,"
    " recording @BYTES@ NOT NULL);"
    "CREATE INDEX games_by_score ON games (pack, score DESC, received, id);",
};
constexpr int MigrationCount = sizeof migrations / sizeof migrations[0];

}  // namespace

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

namespace {

// A schema step may hold several statements: each is run on its own, since
// PostgreSQL's parameterised calls take one at a time.
std::vector<std::string> Statements(const std::string& step) {
    std::vector<std::string> statements;
    size_t start = 0;
    for (size_t end; (end = step.find(';', start)) != std::string::npos; start = end + 1)
        statements.push_back(step.substr(start, end - start));
    return statements;
}

GameRow RowOf(const SqlRow& r) {
    GameRow g;
    g.id = r[0].text;
    g.pack = r[1].text;
    g.name = r[2].text;
    g.score = int32_t(r[3].integer);
    g.level = uint16_t(r[4].integer);
    g.lives = uint8_t(r[5].integer);
    g.passes = uint32_t(r[6].integer);
    g.received = r[7].text;
    return g;
}

const char* const GameColumns = "id, pack, name, score, level, lives, passes, received";

}  // namespace

int SchemaVersion() {
    return MigrationCount;
}

std::unique_ptr<Database> OpenDatabase(const std::string& where, std::string& error) {
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return OpenPostgres(where, error);
    return OpenSqlite(where, error);
}

bool Migrate(Database& db, std::string& error) {
    return db.Alone(
        [&](const Database::Runner& run, std::string& error) {
            std::vector<SqlRow> rows;
            if (!run("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)", {},
                     nullptr, error) ||
                !run("SELECT MAX(version) FROM hall_schema", {}, &rows, error))
                return false;
            const int64_t version = rows.empty() ? 0 : rows[0][0].integer;
            if (version > MigrationCount) {
                error = "the database's schema (version " + std::to_string(version) +
                        ") is newer than this server's (" + std::to_string(MigrationCount) + ")";
                return false;
            }
            for (int v = int(version); v < MigrationCount; ++v) {
                std::string step = migrations[v];
                for (size_t at; (at = step.find("@BYTES@")) != std::string::npos;)
                    step.replace(at, 7, db.BytesType());
                for (const std::string& statement : Statements(step))
                    if (!run(statement, {}, nullptr, error)) return false;
                if (!run("INSERT INTO hall_schema (version) VALUES ($1)", {SqlValue::Int(v + 1)},
                         nullptr, error))
                    return false;
            }
            return true;
        },
        error);
}

bool AddPack(Database& db, const std::string& id, const std::string& name, std::string& error) {
    return db.Run(
        "INSERT INTO packs (id, name, added) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING",
        {SqlValue::Str(id), SqlValue::Str(name), SqlValue::Str(UtcNow())}, nullptr, error);
}

bool ListPacks(Database& db, std::vector<PackRow>& packs, std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run("SELECT p.id, p.name, (SELECT COUNT(*) FROM games g WHERE g.pack = p.id)"
                " FROM packs p ORDER BY p.added, p.id",
                {}, &rows, error))
        return false;
    packs.clear();
    for (const SqlRow& r : rows) packs.push_back({r[0].text, r[1].text, r[2].integer});
    return true;
}

Stored AddGame(Database& db, GameRow& row, const std::vector<uint8_t>& recording,
               std::string& error) {
    row.received = UtcNow();
    std::vector<SqlRow> rows;
    if (!db.Run(
            "INSERT INTO games (id, pack, name, score, level, lives, passes, received, recording)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (id) DO NOTHING RETURNING id",
            {SqlValue::Str(row.id), SqlValue::Str(row.pack), SqlValue::Str(row.name),
             SqlValue::Int(row.score), SqlValue::Int(row.level), SqlValue::Int(row.lives),
             SqlValue::Int(row.passes), SqlValue::Str(row.received),
             SqlValue::Blob(std::string(recording.begin(), recording.end()))},
            &rows, error))
        return StoreFailed;
    if (!rows.empty()) return StoredNew;
    bool found = false;
    if (!FindGame(db, row.id, row, found, error)) return StoreFailed;
    return StoredAlready;
}

bool PlaceOf(Database& db, const std::string& pack, int32_t score, int64_t& place,
             std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run("SELECT COUNT(*) FROM games WHERE pack = $1 AND score > $2",
                {SqlValue::Str(pack), SqlValue::Int(score)}, &rows, error))
        return false;
    place = 1 + (rows.empty() ? 0 : rows[0][0].integer);
    return true;
}

bool BestGames(Database& db, const std::string& pack, int count, std::vector<GameRow>& games,
               std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run(std::string("SELECT ") + GameColumns +
                    " FROM games WHERE pack = $1 ORDER BY score DESC, received, id LIMIT $2",
                {SqlValue::Str(pack), SqlValue::Int(count)}, &rows, error))
        return false;
    games.clear();
    for (const SqlRow& r : rows) games.push_back(RowOf(r));
    return true;
}

bool FindGame(Database& db, const std::string& id, GameRow& row, bool& found, std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run(std::string("SELECT ") + GameColumns + " FROM games WHERE id = $1",
                {SqlValue::Str(id)}, &rows, error))
        return false;
    found = !rows.empty();
    if (found) row = RowOf(rows[0]);
    return true;
}

bool GameRecording(Database& db, const std::string& id, std::vector<uint8_t>& recording,
                   bool& found, std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run("SELECT recording FROM games WHERE id = $1", {SqlValue::Str(id)}, &rows, error))
        return false;
    found = !rows.empty();
    if (found) recording.assign(rows[0][0].text.begin(), rows[0][0].text.end());
    return true;
}

bool DatabaseAnswers(Database& db) {
    std::string error;
    std::vector<SqlRow> rows;
    return db.Run("SELECT 1", {}, &rows, error) && rows.size() == 1;
}

bool DatabaseWrites(Database& db, std::string& error) {
    // A row that changes at each probe: a write of the same bytes is skipped
    // by SQLite and would pass on a full disk. The table is no part of the
    // games' schema, made by the first probe of each server.
    static std::atomic<bool> made{false};
    if (!made && !db.Run("CREATE TABLE IF NOT EXISTS hall_health (id INTEGER PRIMARY KEY,"
                         " probes INTEGER NOT NULL)",
                         {}, nullptr, error))
        return false;
    made = true;
    return db.Run(
        "INSERT INTO hall_health (id, probes) VALUES (1, 1) ON CONFLICT (id)"
        " DO UPDATE SET probes = (hall_health.probes + 1) % 1000000",
        {}, nullptr, error);
}
