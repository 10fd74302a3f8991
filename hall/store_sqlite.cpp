// The hall's database in one SQLite file: write-ahead log, each stored game
// synced before it is answered, one connection shared under a lock.
#include <sqlite3.h>

#include <mutex>

#include "hall/store.h"

namespace {

// One connection for all threads, guarded by lock_. Run and Alone take the lock, and RunHeld
// expects it held. The mutex cannot be taken twice by one thread, so work given to Alone must use
// its runner and never call Run.
class Sqlite : public Database {
  public:
    explicit Sqlite(sqlite3* db) : db_(db) {}
    ~Sqlite() override { sqlite3_close(db_); }

    bool Run(const std::string& sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
             std::string& error) override {
        std::lock_guard<std::mutex> hold(lock_);
        return RunHeld(sql, values, rows, error);
    }

    bool Alone(const std::function<bool(const Runner& run, std::string& error)>& work,
               std::string& error) override {
        // Held for the whole transaction: on a shared connection, another thread's statement would
        // otherwise land inside it and be rolled back with it.
        std::lock_guard<std::mutex> hold(lock_);
        // IMMEDIATE takes the file's write lock now, not at the first write, so no other process
        // can change the schema between the reading of its version and the steps.
        if (!RunHeld("BEGIN IMMEDIATE", {}, nullptr, error)) return false;
        const Runner run = [this](const std::string& sql, const std::vector<SqlValue>& values,
                                  std::vector<SqlRow>* rows,
                                  std::string& error) { return RunHeld(sql, values, rows, error); };
        // A failed COMMIT also falls through to the rollback, so the connection is not left inside
        // a transaction for the next caller.
        if (work(run, error) && RunHeld("COMMIT", {}, nullptr, error)) return true;
        std::string ignored;
        RunHeld("ROLLBACK", {}, nullptr, ignored);
        return false;
    }

    const char* BytesType() const override { return "BLOB"; }
    const char* Engine() const override { return "sqlite"; }

  private:
    bool RunHeld(const std::string& sql, const std::vector<SqlValue>& values,
                 std::vector<SqlRow>* rows, std::string& error) {
        sqlite3_stmt* statement = nullptr;
        // Compiles only the first statement of the text, and the rest would be dropped silently
        // because no tail pointer is asked for; a migration step is therefore split before it gets
        // here.
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            // Appended, not "$" + number: GCC 12 warns falsely on that sum (-Wrestrict).
            std::string name = "$";
            name += std::to_string(i + 1);
            // Looked up by name because SQLite numbers $ names by first appearance: in a statement
            // that mentions $2 before $1, $2 has index 1.
            const int at = sqlite3_bind_parameter_index(statement, name.c_str());
            // The statement does not name this value, so there is nothing to bind.
            if (at == 0) continue;
            const SqlValue& v = values[i];
            switch (v.kind) {
                case SqlValue::Null:
                    sqlite3_bind_null(statement, at);
                    break;
                case SqlValue::Integer:
                    sqlite3_bind_int64(statement, at, v.integer);
                    break;
                case SqlValue::Text:
                    // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not
                    // depend on how long the caller's string lives.
                    sqlite3_bind_text(statement, at, v.text.data(), int(v.text.size()),
                                      SQLITE_TRANSIENT);
                    break;
                case SqlValue::Bytes:
                    sqlite3_bind_blob(statement, at, v.text.data(), int(v.text.size()),
                                      SQLITE_TRANSIENT);
                    break;
            }
        }
        if (rows) rows->clear();
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            // Rows nobody asked for are still stepped through, since the statement is complete
            // only at SQLITE_DONE.
            if (!rows) continue;
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                SqlValue v;
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER:
                        v = SqlValue::Int(sqlite3_column_int64(statement, c));
                        break;
                    // v stays as built: kind Null and integer 0, which Migrate counts on for an
                    // empty version table.
                    case SQLITE_NULL:
                        break;
                    default: {
                        const auto* bytes =
                            static_cast<const char*>(sqlite3_column_blob(statement, c));
                        const int size = sqlite3_column_bytes(statement, c);
                        // SQLite gives a null pointer for an empty blob, and a std::string must
                        // not be built from one.
                        v = SqlValue::Blob(bytes ? std::string(bytes, size_t(size))
                                                 : std::string());
                        // Text and blobs are both read as raw bytes above; only the kind tells
                        // them apart.
                        v.kind = sqlite3_column_type(statement, c) == SQLITE_BLOB ? SqlValue::Bytes
                                                                                  : SqlValue::Text;
                    }
                }
                row.push_back(std::move(v));
            }
            rows->push_back(std::move(row));
        }
        const bool ok = step == SQLITE_DONE;
        // Read before the finalize and under the lock, while the connection's last error is still
        // the one from this statement.
        if (!ok) error = sqlite3_errmsg(db_);
        // Needed after a failure too: a statement left open keeps sqlite3_close from closing the
        // database.
        sqlite3_finalize(statement);
        return ok;
    }

    // Owned from construction on and closed by the destructor.
    sqlite3* db_;
    std::mutex lock_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        // A failed open usually still yields a handle, which must be closed; closing null does
        // nothing. The message is copied first, as it belongs to the handle.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the object owns the handle, so the early return below closes it.
    auto sqlite = std::make_unique<Sqlite>(db);
    // A game answered "stored" is on the disk: the log is synced at each commit.
    for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL",
                               "PRAGMA foreign_keys = ON", "PRAGMA busy_timeout = 10000"}) {
        std::vector<SqlRow> rows;
        if (!sqlite->Run(pragma, {}, &rows, error)) {
            error = path + ": " + error;
            return nullptr;
        }
    }
    return sqlite;
}
