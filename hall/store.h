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
};

struct PackRow {
    std::string id;
    std::string name;
    int64_t games = 0;
};

enum Stored : uint8_t { StoredNew, StoredAlready, StoreFailed };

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
// Stores a game once: the same recording again is StoredAlready, with its
// row as first stored in `row`.
Stored AddGame(Database& db, GameRow& row, const std::vector<uint8_t>& recording,
               std::string& error);
// 1 + the games of the pack with a higher score: equal scores share a place.
bool PlaceOf(Database& db, const std::string& pack, int32_t score, int64_t& place,
             std::string& error);
// The best `count` games of a pack, the highest score first, the earliest first among equals.
bool BestGames(Database& db, const std::string& pack, int count, std::vector<GameRow>& games,
               std::string& error);
bool FindGame(Database& db, const std::string& id, GameRow& row, bool& found, std::string& error);
bool GameRecording(Database& db, const std::string& id, std::vector<uint8_t>& recording,
                   bool& found, std::string& error);
bool DatabaseAnswers(Database& db);
// A write committed (a pack's row rewritten as it is): false on a full disk.
bool DatabaseWrites(Database& db, std::string& error);
