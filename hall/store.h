// The hall's storage: the packs, the verified games and their recordings, in
// SQLite (one file, the default) or PostgreSQL (shared by several servers),
// with one schema and one set of migrations for both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GameRow {
    std::string id;  // the SHA-256 of the recording's bytes
    std::string pack;
    std::string name;
    int32_t score = 0;
    uint16_t level = 0;
    uint8_t lives = 0;
    uint32_t passes = 0;
    std::string received;  // UTC, 2026-12-17T10:22:03Z
    // The game's play, whoever sent it under whatever name (empty: not
    // known, a game stored before plays were told apart).
    std::string play;
    // The same of its first 30 seconds (empty: a shorter game): a game that
    // opens as one stored is that one, played on or cut short.
    std::string opening;
    // Its table: "main" (from level 1, no console code, not taken over) or
    // "codes" (the others); "unsorted" for a game stored before tables were
    // told apart, which no table lists.
    std::string table = "main";
    std::string codes;  // the console codes it used, by their names: "HODY TOSU"
    uint16_t startLevel = 1;
    bool takenOver = false;
    // The start answers as the game took them.
    std::string speed = "5";
    int effect = 50;
    int sensitivity = 25;
    bool sound = false;
    std::string key;  // the player's public key, hex; empty: none
};

struct PackRow {
    std::string id;
    std::string name;
    int64_t games = 0;
};

enum Stored : uint8_t {
    StoredNew,
    StoredAlready,    // these very bytes were stored before
    StoredTaken,      // another recording of the same play (or opening) was stored before
    StoredNameTaken,  // the name is bound to another key in the pack
    StoreFailed,
};

// A value given to or read from a statement: text, a whole number or bytes.
struct SqlValue {
    enum Kind : uint8_t { Null, Integer, Text, Bytes } kind = Null;
    int64_t integer = 0;
    std::string text;  // also the bytes
    static SqlValue Int(int64_t v) { return {Integer, v, {}}; }
    static SqlValue Str(std::string v) { return {Text, 0, std::move(v)}; }
    static SqlValue Blob(std::string v) { return {Bytes, 0, std::move(v)}; }
};
using SqlRow = std::vector<SqlValue>;

// One database, as the two engines give it. Statements name their values
// $1, $2, ... in order, which both engines read.
class Database {
  public:
    virtual ~Database() = default;
    // Runs one statement; its rows (if any) go to `rows`.
    virtual bool Run(const std::string& sql, const std::vector<SqlValue>& values,
                     std::vector<SqlRow>* rows, std::string& error) = 0;
    // Runs `work` in one transaction on one connection, which no other
    // server runs beside (the migrations); rolled back when it fails.
    using Runner = std::function<bool(const std::string& sql, const std::vector<SqlValue>& values,
                                      std::vector<SqlRow>* rows, std::string& error)>;
    virtual bool Alone(const std::function<bool(const Runner& run, std::string& error)>& work,
                       std::string& error) = 0;
    // The type the schema's recordings take.
    virtual const char* BytesType() const = 0;
    virtual const char* Engine() const = 0;
};

// "postgresql://..." or "postgres://...": PostgreSQL; anything else is a
// SQLite file's path (made when missing).
std::unique_ptr<Database> OpenDatabase(const std::string& where, std::string& error);
std::unique_ptr<Database> OpenSqlite(const std::string& path, std::string& error);
std::unique_ptr<Database> OpenPostgres(const std::string& url, std::string& error);

// Brings the schema to the newest version.
bool Migrate(Database& db, std::string& error);
int SchemaVersion();

// The time now as the rows keep it: UTC, 2026-12-17T10:22:03Z.
std::string UtcNow();

bool AddPack(Database& db, const std::string& id, const std::string& name, std::string& error);
bool ListPacks(Database& db, std::vector<PackRow>& packs, std::string& error);
// Stores a game once: the same recording again is StoredAlready, another
// recording of its play StoredTaken, each with the row as first stored in
// `row`. A game with a key binds its name in its pack to that key, the
// first time the name is used there; under a name bound to another key it
// is StoredNameTaken and nothing is stored.
Stored AddGame(Database& db, GameRow& row, const std::vector<uint8_t>& recording,
               std::string& error);
// 1 + the games of the pack's table with a higher score: equal scores share a place.
bool PlaceOf(Database& db, const std::string& pack, int32_t score, int64_t& place,
             std::string& error);
bool PlaceIn(Database& db, const std::string& pack, const std::string& table, int32_t score,
             int64_t& place, std::string& error);
// The best `count` games of a pack's main table, the highest score first,
// the earliest first among equals.
bool BestGames(Database& db, const std::string& pack, int count, std::vector<GameRow>& games,
               std::string& error);
// The same of the pack's `table`, of the games played at `speed` only when
// it is not empty.
bool TableGames(Database& db, const std::string& pack, const std::string& table,
                const std::string& speed, int count, std::vector<GameRow>& games,
                std::string& error);
// The speeds the games of a pack's table were played at, and how many at each.
bool TableSpeeds(Database& db, const std::string& pack, const std::string& table,
                 std::vector<std::pair<std::string, int64_t>>& speeds, std::string& error);
bool FindGame(Database& db, const std::string& id, GameRow& row, bool& found, std::string& error);
// The game stored with this play, whatever its bytes.
bool FindPlay(Database& db, const std::string& play, GameRow& row, bool& found, std::string& error);
bool FindOpening(Database& db, const std::string& opening, GameRow& row, bool& found,
                 std::string& error);
// The key a name is bound to in a pack; empty when the name is free there.
bool NameKey(Database& db, const std::string& pack, const std::string& name, std::string& key,
             std::string& error);
bool GameRecording(Database& db, const std::string& id, std::vector<uint8_t>& recording,
                   bool& found, std::string& error);
bool DatabaseAnswers(Database& db);
// A write committed (a pack's row rewritten as it is): false on a full disk.
bool DatabaseWrites(Database& db, std::string& error);
