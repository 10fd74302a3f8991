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
    // A game's play (its recording without the name), its table and the way
    // it was played; the key each name of a pack is bound to. The games
    // stored before are told apart from no other: no table lists them.
    "ALTER TABLE games ADD COLUMN play TEXT;"
    "ALTER TABLE games ADD COLUMN ranked TEXT NOT NULL DEFAULT 'unsorted';"
    "ALTER TABLE games ADD COLUMN codes TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE games ADD COLUMN start_level INTEGER NOT NULL DEFAULT 1;"
    "ALTER TABLE games ADD COLUMN taken_over INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE games ADD COLUMN speed TEXT NOT NULL DEFAULT '5';"
    "ALTER TABLE games ADD COLUMN effect INTEGER NOT NULL DEFAULT 50;"
    "ALTER TABLE games ADD COLUMN sensitivity INTEGER NOT NULL DEFAULT 25;"
    "ALTER TABLE games ADD COLUMN sound INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE games ADD COLUMN player_key TEXT;"
    "ALTER TABLE games ADD COLUMN opening TEXT;"
    "CREATE UNIQUE INDEX games_by_play ON games (play);"
    "CREATE UNIQUE INDEX games_by_opening ON games (opening);"
    "CREATE INDEX games_by_table ON games (pack, ranked, score DESC, received, id);"
    "CREATE TABLE players (pack TEXT NOT NULL REFERENCES packs (id), name TEXT NOT NULL,"
    " player_key TEXT NOT NULL, since TEXT NOT NULL, PRIMARY KEY (pack, name));",
};
// Adjacent string literals join into one, so only the commas between steps separate them. There
// are two steps here, so the count is 2, which is also the newest schema version. A comma left out
// would merge two steps and lower it.
constexpr int MigrationCount = sizeof migrations / sizeof migrations[0];

}  // namespace

// The text has a fixed width with the largest unit first, so ordering rows by it as plain text
// orders them by time. Games received within the same second get equal text, which is why the
// table queries also sort by id.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc;
    // gmtime_r fills the caller's own struct, where gmtime would share one among the threads.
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

// Reads the columns by position, in the order GameColumns lists them: a column added or moved
// there must be added or moved here too. The narrowing casts lose nothing for rows written by
// AddGame, which stores these numbers from fields of the same widths.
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
    g.play = r[8].text;
    g.table = r[9].text;
    g.codes = r[10].text;
    g.startLevel = uint16_t(r[11].integer);
    g.takenOver = r[12].integer != 0;
    g.speed = r[13].text;
    g.effect = int(r[14].integer);
    g.sensitivity = int(r[15].integer);
    g.sound = r[16].integer != 0;
    g.key = r[17].text;
    g.opening = r[18].text;
    return g;
}

// The recording is left out, so listing or finding games never loads their bytes; GameRecording
// fetches those alone. The column ranked fills the field table.
const char* const GameColumns =
    "id, pack, name, score, level, lives, passes, received, play, ranked, codes, start_level,"
    " taken_over, speed, effect, sensitivity, sound, player_key, opening";

// Empty text as NULL: the plays and keys not known are no value two games share.
SqlValue TextOrNull(const std::string& text) {
    // A default SqlValue is NULL. The unique indexes on play and opening let any number of NULLs
    // stand side by side, but would take a single empty string and refuse the next one.
    return text.empty() ? SqlValue{} : SqlValue::Str(text);
}

}  // namespace

int SchemaVersion() {
    return MigrationCount;
}

std::unique_ptr<Database> OpenDatabase(const std::string& where, std::string& error) {
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return OpenPostgres(where, error);
    return OpenSqlite(where, error);
}

// Reads the highest version recorded, then runs the steps above it, all in one transaction. A
// server that waited for another to migrate reads the raised version afterwards and finds no step
// left to run. The work must go through `run` and not db.Run, to stay on the transaction's
// connection.
bool Migrate(Database& db, std::string& error) {
    return db.Alone(
        [&](const Database::Runner& run, std::string& error) {
            std::vector<SqlRow> rows;
            if (!run("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)", {},
                     nullptr, error) ||
                !run("SELECT MAX(version) FROM hall_schema", {}, &rows, error))
                return false;
            // MAX over an empty table still gives one row, holding NULL, whose integer stays at
            // its default 0: a new database starts from version 0.
            const int64_t version = rows.empty() ? 0 : rows[0][0].integer;
            // A schema from a newer server is refused before any step runs, since this code cannot
            // know what its tables have become.
            if (version > MigrationCount) {
                error = "the database's schema (version " + std::to_string(version) +
                        ") is newer than this server's (" + std::to_string(MigrationCount) + ")";
                return false;
            }
            // The step at index v takes the schema from version v to v + 1. A database at version
            // 1 skips migrations[0], runs migrations[1] and records 2.
            for (int v = int(version); v < MigrationCount; ++v) {
                std::string step = migrations[v];
                // Each turn searches from the start again and replaces the 7 characters of the
                // marker, until none is left.
                for (size_t at; (at = step.find("@BYTES@")) != std::string::npos;)
                    step.replace(at, 7, db.BytesType());
                for (const std::string& statement : Statements(step))
                    if (!run(statement, {}, nullptr, error)) return false;
                // Adds a row for each step instead of updating one, which is why the version is
                // read with MAX.
                if (!run("INSERT INTO hall_schema (version) VALUES ($1)", {SqlValue::Int(v + 1)},
                         nullptr, error))
                    return false;
            }
            return true;
        },
        error);
}

// Adding a pack already there succeeds and changes nothing: its first name and date stay.
bool AddPack(Database& db, const std::string& id, const std::string& name, std::string& error) {
    return db.Run(
        "INSERT INTO packs (id, name, added) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING",
        {SqlValue::Str(id), SqlValue::Str(name), SqlValue::Str(UtcNow())}, nullptr, error);
}

bool ListPacks(Database& db, std::vector<PackRow>& packs, std::string& error) {
    std::vector<SqlRow> rows;
    // The count is a subquery, so a pack with no games is still listed, with 0. It counts the
    // pack's games of every table, the unsorted ones included.
    if (!db.Run("SELECT p.id, p.name, (SELECT COUNT(*) FROM games g WHERE g.pack = p.id)"
                " FROM packs p ORDER BY p.added, p.id",
                {}, &rows, error))
        return false;
    // Cleared only once the query has succeeded, so a failure leaves the caller's list as it was.
    packs.clear();
    for (const SqlRow& r : rows) packs.push_back({r[0].text, r[1].text, r[2].integer});
    return true;
}

Stored AddGame(Database& db, GameRow& row, const std::vector<uint8_t>& recording,
               std::string& error) {
    // Set here whatever the caller put in it; the same time serves as the start of a new name
    // binding.
    row.received = UtcNow();
    std::vector<SqlRow> rows;
    if (!row.key.empty()) {
        // The first key to use a name in a pack keeps it; two first games at
        // once meet here, and one of them finds the other's key.
        std::string key;
        if (!db.Run("INSERT INTO players (pack, name, player_key, since) VALUES ($1, $2, $3, $4)"
                    " ON CONFLICT (pack, name) DO NOTHING",
                    {SqlValue::Str(row.pack), SqlValue::Str(row.name), SqlValue::Str(row.key),
                     SqlValue::Str(row.received)},
                    nullptr, error) ||
            !NameKey(db, row.pack, row.name, key, error))
            return StoreFailed;
        // The key read back is the row's own both when the insert above has just bound the name
        // and when this player had bound it earlier.
        if (key != row.key) return StoredNameTaken;
    }
    // ON CONFLICT without a target covers the id, the play and the opening alike, so a clash on
    // one of them inserts nothing and is no error. RETURNING then gives a row only for a game
    // really inserted. The values must keep the order of the column list.
    if (!db.Run(
            "INSERT INTO games (id, pack, name, score, level, lives, passes, received, recording,"
            " play, ranked, codes, start_level, taken_over, speed, effect, sensitivity, sound,"
            " player_key, opening) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12,"
            " $13, $14, $15, $16, $17, $18, $19, $20) ON CONFLICT DO NOTHING RETURNING id",
            {SqlValue::Str(row.id),
             SqlValue::Str(row.pack),
             SqlValue::Str(row.name),
             SqlValue::Int(row.score),
             SqlValue::Int(row.level),
             SqlValue::Int(row.lives),
             SqlValue::Int(row.passes),
             SqlValue::Str(row.received),
             SqlValue::Blob(std::string(recording.begin(), recording.end())),
             TextOrNull(row.play),
             SqlValue::Str(row.table),
             SqlValue::Str(row.codes),
             SqlValue::Int(row.startLevel),
             SqlValue::Int(row.takenOver),
             SqlValue::Str(row.speed),
             SqlValue::Int(row.effect),
             SqlValue::Int(row.sensitivity),
             SqlValue::Int(row.sound),
             TextOrNull(row.key),
             TextOrNull(row.opening)},
            &rows, error))
        return StoreFailed;
    if (!rows.empty()) return StoredNew;
    bool found = false;
    // The id is tried first, because the same bytes sent again also share their play and opening
    // and must be told as StoredAlready. Each lookup leaves `row` alone when it finds nothing, so
    // the play and opening tested next are still those of the game sent in.
    if (!FindGame(db, row.id, row, found, error)) return StoreFailed;
    if (found) return StoredAlready;
    if (!row.play.empty() && FindPlay(db, row.play, row, found, error) && found) return StoredTaken;
    if (!row.opening.empty() && FindOpening(db, row.opening, row, found, error) && found)
        return StoredTaken;
    // Keeps the message a failed lookup may have left, and gives one when there is none, so
    // StoreFailed comes with a reason.
    if (error.empty()) error = "the game was neither stored nor found";
    return StoreFailed;
}

bool PlaceOf(Database& db, const std::string& pack, int32_t score, int64_t& place,
             std::string& error) {
    return PlaceIn(db, pack, "main", score, place, error);
}

bool PlaceIn(Database& db, const std::string& pack, const std::string& table, int32_t score,
             int64_t& place, std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run("SELECT COUNT(*) FROM games WHERE pack = $1 AND ranked = $2 AND score > $3",
                {SqlValue::Str(pack), SqlValue::Str(table), SqlValue::Int(score)}, &rows, error))
        return false;
    // With scores 900, 700, 700 and 500, both games at 700 are in place 2 and the one at 500 in
    // place 4. The score need not be stored for its place to be asked.
    place = 1 + (rows.empty() ? 0 : rows[0][0].integer);
    return true;
}

bool BestGames(Database& db, const std::string& pack, int count, std::vector<GameRow>& games,
               std::string& error) {
    // The empty speed lets games of every speed through.
    return TableGames(db, pack, "main", "", count, games, error);
}

// An empty `speed` makes the first half of the OR true for each row, so one statement serves both
// uses. `count` must not be negative: SQLite takes a negative LIMIT as no limit, PostgreSQL as an
// error.
bool TableGames(Database& db, const std::string& pack, const std::string& table,
                const std::string& speed, int count, std::vector<GameRow>& games,
                std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run(
            std::string("SELECT ") + GameColumns +
                " FROM games WHERE pack = $1 AND ranked = $2 AND ($3 = '' OR speed = $3)"
                " ORDER BY score DESC, received, id LIMIT $4",
            {SqlValue::Str(pack), SqlValue::Str(table), SqlValue::Str(speed), SqlValue::Int(count)},
            &rows, error))
        return false;
    games.clear();
    for (const SqlRow& r : rows) games.push_back(RowOf(r));
    return true;
}

bool TableSpeeds(Database& db, const std::string& pack, const std::string& table,
                 std::vector<std::pair<std::string, int64_t>>& speeds, std::string& error) {
    std::vector<SqlRow> rows;
    // The speed most played comes first. Speeds with equal counts sort as text, so "10" comes
    // before "5".
    if (!db.Run("SELECT speed, COUNT(*) FROM games WHERE pack = $1 AND ranked = $2"
                " GROUP BY speed ORDER BY COUNT(*) DESC, speed",
                {SqlValue::Str(pack), SqlValue::Str(table)}, &rows, error))
        return false;
    speeds.clear();
    for (const SqlRow& r : rows) speeds.emplace_back(r[0].text, r[1].integer);
    return true;
}

// Returns false only when the query fails; a missing game is true with `found` false, and `row`
// untouched. FindPlay and FindOpening keep the same rule.
bool FindGame(Database& db, const std::string& id, GameRow& row, bool& found, std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run(std::string("SELECT ") + GameColumns + " FROM games WHERE id = $1",
                {SqlValue::Str(id)}, &rows, error))
        return false;
    found = !rows.empty();
    // AddGame passes row.id as `id`, so this assignment changes `id` as well: it must come after
    // the last use of `id`.
    if (found) row = RowOf(rows[0]);
    return true;
}

bool FindPlay(Database& db, const std::string& play, GameRow& row, bool& found,
              std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run(std::string("SELECT ") + GameColumns + " FROM games WHERE play = $1",
                {SqlValue::Str(play)}, &rows, error))
        return false;
    found = !rows.empty();
    // The unique index on play means there is one row at most. As in FindGame, `play` may be a
    // field of `row` and is not to be read after this.
    if (found) row = RowOf(rows[0]);
    return true;
}

bool FindOpening(Database& db, const std::string& opening, GameRow& row, bool& found,
                 std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run(std::string("SELECT ") + GameColumns + " FROM games WHERE opening = $1",
                {SqlValue::Str(opening)}, &rows, error))
        return false;
    found = !rows.empty();
    if (found) row = RowOf(rows[0]);
    return true;
}

bool NameKey(Database& db, const std::string& pack, const std::string& name, std::string& key,
             std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run("SELECT player_key FROM players WHERE pack = $1 AND name = $2",
                {SqlValue::Str(pack), SqlValue::Str(name)}, &rows, error))
        return false;
    // A free name is a success with an empty key; the caller's old value is cleared.
    key = rows.empty() ? "" : rows[0][0].text;
    return true;
}

bool GameRecording(Database& db, const std::string& id, std::vector<uint8_t>& recording,
                   bool& found, std::string& error) {
    std::vector<SqlRow> rows;
    if (!db.Run("SELECT recording FROM games WHERE id = $1", {SqlValue::Str(id)}, &rows, error))
        return false;
    found = !rows.empty();
    // The bytes travel in the value's text field, which may hold zeros, so they are copied by its
    // length.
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
    // Set only after the table was made, so a failed attempt is repeated at the next probe. Two
    // threads may both get here first, which IF NOT EXISTS makes harmless.
    made = true;
    // One row with id 1 is kept: the first probe inserts it with 1, the later ones count up. After
    // 999999 it returns to 0, so the number stays within its column yet differs from the one
    // before.
    return db.Run(
        "INSERT INTO hall_health (id, probes) VALUES (1, 1) ON CONFLICT (id)"
        " DO UPDATE SET probes = (hall_health.probes + 1) % 1000000",
        {}, nullptr, error);
}
