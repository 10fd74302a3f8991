// The hall's database in PostgreSQL, shared by several servers: a few
// connections per server, each made again when the database went away.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "hall/store.h"

namespace {

// The most connections one server opens; a further caller waits in Take until one is given back.
constexpr size_t MaxConnections = 8;
// The types whose text the rows read as numbers, or as bytes.
constexpr Oid Int8Type = 20, Int2Type = 21, Int4Type = 23, ByteaType = 17;

// bytea as PostgreSQL writes it in text: \x and two hex digits a byte.
std::string FromByteaText(const char* text, size_t size) {
    std::string bytes;
    if (size < 2 || text[0] != '\\' || text[1] != 'x') return bytes;
    // Setting bit 0x20 turns A-F into a-f, so both cases decode: '4' is 4 and 'f' is 15, and the
    // pair "4f" gives 4 * 16 + 15 = 79.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    bytes.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2)
        bytes += char(digit(text[i]) * 16 + digit(text[i + 1]));
    return bytes;
}

// A pool: each operation borrows a connection with Take and must hand it back with Give on every
// path, or the pool shrinks for good. While borrowed, a connection belongs to one thread and is
// used without the lock.
class Postgres : public Database {
  public:
    explicit Postgres(std::string url) : url_(std::move(url)) {}
    ~Postgres() override {
        // Closes only the connections in the pool, so no call may still be running when the object
        // is destroyed.
        for (PGconn* c : idle_) PQfinish(c);
    }

    bool Connect(std::string& error) {
        // Borrowing once proves that the server answers, so a bad URL shows at the opening; the
        // connection then stays in the pool for the first request.
        PGconn* c = Take(error);
        if (!c) return false;
        Give(c);
        return true;
    }

    bool Run(const std::string& sql, const std::vector<SqlValue>& values, std::vector<SqlRow>* rows,
             std::string& error) override {
        PGconn* c = Take(error);
        if (!c) return false;
        bool ok = RunOn(c, sql, values, rows, error);
        // The database restarted under an idle connection: once more on a
        // fresh one. Every statement of the hall may run twice (a game is
        // stored once whatever happens).
        if (!ok && PQstatus(c) != CONNECTION_OK) {
            // Reconnects with the same settings. A statement refused on a healthy connection does
            // not come here, as it would only be refused again.
            PQreset(c);
            // If the first try was committed before the link broke, this one meets its own row:
            // AddGame then reports StoredAlready. After a successful retry error still holds the
            // first failure, so it means something only when false is returned.
            if (PQstatus(c) == CONNECTION_OK) ok = RunOn(c, sql, values, rows, error);
        }
        Give(c);
        return ok;
    }

    bool Alone(const std::function<bool(const Runner& run, std::string& error)>& work,
               std::string& error) override {
        PGconn* c = Take(error);
        if (!c) return false;
        // Bound to the one connection that holds the transaction. It goes straight to RunOn,
        // without the retry of Run, because a reset would lose the transaction and run the
        // remaining statements outside it.
        const Runner run = [this, c](const std::string& sql, const std::vector<SqlValue>& values,
                                     std::vector<SqlRow>* rows, std::string& error) {
            return RunOn(c, sql, values, rows, error);
        };
        // The lock comes after BEGIN because it lasts until the transaction ends, and before work
        // so that the version is read only once other servers are done. The number just has to be
        // the same in every server.
        bool ok = run("BEGIN", {}, nullptr, error) &&
                  run("SELECT pg_advisory_xact_lock(2323)", {}, nullptr, error) &&
                  work(run, error) && run("COMMIT", {}, nullptr, error);
        if (!ok) {
            // A separate string, so that a failing rollback cannot overwrite the reason the work
            // failed.
            std::string ignored;
            run("ROLLBACK", {}, nullptr, ignored);
        }
        Give(c);
        return ok;
    }

    const char* BytesType() const override { return "BYTEA"; }
    const char* Engine() const override { return "postgresql"; }

  private:
    // A connection of the pool, made when none is idle; null when the database does not answer.
    PGconn* Take(std::string& error) {
        std::unique_lock<std::mutex> hold(lock_);
        freed_.wait(hold, [&] { return !idle_.empty() || open_ < MaxConnections; });
        PGconn* c = nullptr;
        if (!idle_.empty()) {
            c = idle_.back();
            idle_.pop_back();
        } else {
            // Counted before the lock is released, so that other threads see the slot as taken;
            // connecting can be slow and must not hold up those who give or take meanwhile.
            ++open_;
            hold.unlock();
            c = PQconnectdb(url_.c_str());
            hold.lock();
        }
        hold.unlock();
        // Catches both a failed new connection and one that went back to the pool broken.
        if (PQstatus(c) != CONNECTION_OK) PQreset(c);
        if (PQstatus(c) == CONNECTION_OK) return c;
        error = std::string("the database does not answer: ") + PQerrorMessage(c);
        while (!error.empty() && error.back() == '\n') error.pop_back();
        // A dead connection returns to the pool too, which keeps open_ right; the next Take resets
        // it. The message is copied first, since another thread may own the connection from here
        // on.
        Give(c);
        return nullptr;
    }

    void Give(PGconn* c) {
        std::lock_guard<std::mutex> hold(lock_);
        idle_.push_back(c);
        freed_.notify_one();
    }

    bool RunOn(PGconn* c, const std::string& sql, const std::vector<SqlValue>& values,
               std::vector<SqlRow>* rows, std::string& error) {
        // Owns the bytes that pointers refers to until the call returns. It is sized at once
        // because growing it would move the strings and leave those pointers dangling.
        std::vector<std::string> texts(values.size());
        std::vector<const char*> pointers(values.size());
        std::vector<int> lengths(values.size()), formats(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const SqlValue& v = values[i];
            texts[i] = v.kind == SqlValue::Integer ? std::to_string(v.integer) : v.text;
            // A null pointer is how libpq is told of an SQL NULL.
            pointers[i] = v.kind == SqlValue::Null ? nullptr : texts[i].data();
            lengths[i] = int(texts[i].size());
            // Bytes go in binary form, where the length counts and zeros may occur; other values
            // go as text, which libpq reads up to its zero byte.
            formats[i] = v.kind == SqlValue::Bytes ? 1 : 0;
        }
        // The null type list lets the server infer each parameter's type from the statement. The
        // last 0 asks for results as text, which is why numbers and bytea are parsed below.
        PGresult* result = PQexecParams(c, sql.c_str(), int(values.size()), nullptr,
                                        pointers.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            error = PQresultErrorMessage(result);
            if (error.empty()) error = PQerrorMessage(c);
            while (!error.empty() && error.back() == '\n') error.pop_back();
        } else if (rows) {
            rows->clear();
            for (int r = 0; r < PQntuples(result); ++r) {
                SqlRow row;
                for (int f = 0; f < PQnfields(result); ++f) {
                    SqlValue v;
                    if (!PQgetisnull(result, r, f)) {
                        const char* text = PQgetvalue(result, r, f);
                        const size_t size = size_t(PQgetlength(result, r, f));
                        const Oid type = PQftype(result, f);
                        // COUNT(*) is an int8 and an INTEGER column an int4, so both arrive as
                        // numbers. A type not listed here arrives as Text with integer 0: a new
                        // query returning one needs a cast or a new case.
                        if (type == Int8Type || type == Int2Type || type == Int4Type)
                            v = SqlValue::Int(std::strtoll(text, nullptr, 10));
                        else if (type == ByteaType)
                            v = SqlValue::Blob(FromByteaText(text, size));
                        else
                            v = SqlValue::Str(std::string(text, size));
                    }
                    row.push_back(std::move(v));
                }
                rows->push_back(std::move(row));
            }
        }
        // Frees the memory PQgetvalue points into, so every value must have been copied by now.
        PQclear(result);
        return ok;
    }

    std::string url_;
    std::mutex lock_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    // Connections made so far, idle or borrowed; it never goes down, since broken ones are kept
    // and reset.
    size_t open_ = 0;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, std::string& error) {
    auto db = std::make_unique<Postgres>(url);
    // On failure the pool object is destroyed here, and closes the connection that Take put back.
    if (!db->Connect(error)) return nullptr;
    return db;
}
