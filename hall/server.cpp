// The hall's routes over libmicrohttpd: POST /games, GET /packs,
// /packs/{id}/scores, /games/{id}, /health, /metrics and the page at /.
// Connections are served by a few event-loop threads, so a slow or idle
// client holds a connection slot, never a thread; a game waiting for its
// replay is a suspended connection and a job in the workers' queue.
#include "hall/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "hall/json.h"
#include "hall/keys.h"
#include "hall/page.h"
#include "hall/play.h"
#include "platform/desktop/sha256.h"

namespace {

using Clock = std::chrono::steady_clock;

// Headers above this are refused (431) by the connection's memory pool.
constexpr size_t ConnectionMemory = 16 * 1024;
// A body a little too large is read past and answered 413 at its end, so
// that the client, still sending, can read the answer; beyond this it is
// cut off.
constexpr size_t MaxReadPast = 4 * MaxGameBytes;

// Clock is the steady one, so setting the system's time cannot make a duration negative.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts are kept by interval, with one more for what exceeds the highest bound, and are added up
// only in Text. A wait of 0.03 s passes 0.025 but not 0.05, so it lands in buckets[3]. The bounds
// must stay in ascending order, since Add stops at the first one not exceeded.
struct Histogram {
    static constexpr double bounds[] = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5,
                                        1,     2.5,  5,     10,   20,  30,   60};
    static constexpr size_t count = sizeof bounds / sizeof bounds[0];
    std::atomic<uint64_t> buckets[count + 1] = {};
    std::atomic<uint64_t> micros{0};

    void Add(double seconds) {
        size_t i = 0;
        while (i < count && seconds > bounds[i]) ++i;
        ++buckets[i];
        // Whole microseconds let an integer counter take sums from several threads at once: 0.25 s
        // adds 250000, and Text divides by a million again.
        micros += uint64_t(seconds * 1e6);
    }

    std::string Text(const std::string& name, const std::string& help) const {
        std::string text = "# HELP " + name + " " + help + "\n# TYPE " + name + " histogram\n";
        // Prometheus buckets are cumulative: a single sample in buckets[3] shows as 0 up to the
        // bound 0.025 and as 1 from 0.05 to +Inf. The last total is also written as _count, so the
        // two agree even when samples arrive while the text is made.
        uint64_t total = 0;
        char number[32];
        for (size_t i = 0; i <= count; ++i) {
            total += buckets[i].load();
            if (i < count)
                std::snprintf(number, sizeof number, "%g", bounds[i]);
            else
                std::snprintf(number, sizeof number, "+Inf");
            text += name + "_bucket{le=\"" + number + "\"} " + std::to_string(total) + "\n";
        }
        std::snprintf(number, sizeof number, "%.6f", double(micros.load()) / 1e6);
        return text + name + "_sum " + number + "\n" + name + "_count " + std::to_string(total) +
               "\n";
    }
};

// Event-loop threads and workers both write here without a lock, so each figure is atomic. They
// are read one by one: a scrape may catch two of them a moment apart.
struct Metrics {
    std::atomic<uint64_t> verified{0};
    std::atomic<uint64_t> stored{0};
    std::atomic<uint64_t> duplicates{0};
    std::atomic<uint64_t> refused[RefusalCount] = {};
    std::atomic<uint64_t> databaseErrors{0};
    std::atomic<uint64_t> busy{0};
    std::atomic<uint64_t> requests[600] = {};  // by status; [0]: closed before an answer
    std::atomic<int64_t> waiting{0};           // games in the queue
    std::atomic<int64_t> replaying{0};
    Histogram waitSeconds, replaySeconds, requestSeconds;
};

std::string ErrorBody(const std::string& code, const std::string& message) {
    return "{\"error\":" + JsonText(code) + ",\"message\":" + JsonText(message) + "}";
}

std::string DatabaseDownBody() {
    return ErrorBody("database", "the hall's database does not answer; send the game again later");
}

// Capital digits fail, so an id has a single spelling in addresses and comparisons.
bool IsHex(const std::string& text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Spaces become question marks too, because the log line separates its fields by them: the path
// "/a b" is written "/a?b". Bytes above 0x7f pass unchanged, and `most` counts bytes, not
// characters.
std::string Printable(const std::string& text, size_t most) {
    std::string out;
    for (unsigned char c : text.substr(0, most))
        out += c < 0x20 || c == 0x7f || c == ' ' || c == '"' ? '?' : char(c);
    return out;
}

// A reason as the log quotes it: its spaces kept, no quote or control byte.
std::string Quoted(const std::string& text, size_t most) {
    std::string out;
    for (unsigned char c : text.substr(0, most))
        out += c < 0x20 || c == 0x7f || c == '"' ? '?' : char(c);
    return out;
}

// The way a game was played, as its table's rows and the answers give it.
std::string WayJson(const GameRow& row) {
    // The opening bracket is there from the start, so a size above 1 means an entry precedes and a
    // comma is due; the closing bracket comes with the text after it. "BAXE PELK" gives
    // ["BAXE","PELK"] and an empty text gives []. The result begins with a comma, since callers
    // append it to an object already begun.
    std::string codes = "[";
    size_t start = 0;
    while (start < row.codes.size()) {
        size_t end = row.codes.find(' ', start);
        if (end == std::string::npos) end = row.codes.size();
        codes += (codes.size() > 1 ? "," : "") + JsonText(row.codes.substr(start, end - start));
        start = end + 1;
    }
    return ",\"table\":" + JsonText(row.table) + ",\"speed\":" + JsonText(row.speed) +
           ",\"effect\":" + std::to_string(row.effect) +
           ",\"sensitivity\":" + std::to_string(row.sensitivity) +
           ",\"sound\":" + (row.sound ? "true" : "false") + ",\"codes\":" + codes +
           "],\"start\":" + std::to_string(row.startLevel) +
           ",\"takenOver\":" + (row.takenOver ? "true" : "false");
}

std::string TableAddress(const GameRow& row) {
    return "/packs/" + row.pack + (row.table == "codes" ? "/scores/codes" : "/scores");
}

// A null `place` is written as null, which tells the client that the game is held but its place
// could not be read.
std::string GameJson(const GameRow& row, Stored stored, const int64_t* place) {
    return "{\"stored\":" + std::string(stored == StoredNew ? "\"new\"" : "\"already\"") +
           ",\"id\":" + JsonText(row.id) + ",\"pack\":" + JsonText(row.pack) +
           ",\"name\":" + JsonText(row.name) + ",\"score\":" + std::to_string(row.score) +
           ",\"level\":" + std::to_string(row.level) + ",\"lives\":" + std::to_string(row.lives) +
           ",\"passes\":" + std::to_string(row.passes) +
           ",\"place\":" + (place ? std::to_string(*place) : std::string("null")) +
           ",\"date\":" + JsonText(row.received) + ",\"game\":" + JsonText("/games/" + row.id) +
           WayJson(row) + ",\"scores\":" + JsonText(TableAddress(row)) + "}";
}

// Whose a play is: the game stored first with it.
std::string TakenBody(const GameRow& owner) {
    return "{\"error\":\"taken\",\"message\":" +
           JsonText("this game was sent before, by " + owner.name + " on " + owner.received +
                    "; a game is its player's, under whatever name it is sent again") +
           ",\"owner\":{\"name\":" + JsonText(owner.name) +
           ",\"date\":" + JsonText(owner.received) + ",\"id\":" + JsonText(owner.id) +
           ",\"game\":" + JsonText("/games/" + owner.id) + "}}";
}

// `body` is what the client reads, while `refusal` and `reason` are carried by Take to the
// exchange for its log line.
HallReply TakenReply(const GameRow& owner) {
    HallReply reply;
    reply.status = 409;
    reply.body = TakenBody(owner);
    reply.refusal = "taken";
    reply.reason = "the play of game " + owner.id + ", stored under " + owner.name;
    return reply;
}

HallReply NameTakenReply(const GameRow& row) {
    HallReply reply;
    reply.status = 403;
    reply.body = ErrorBody("name-taken", "the name " + row.name +
                                             " is another player's in this pack: it was first "
                                             "sent with another key; play under another name");
    reply.refusal = "name-taken";
    reply.reason = "the name " + row.name + " is bound to another key";
    return reply;
}

// A game already stored is answered as stored even when its place cannot be
// read: the client must not send again a game the hall holds.
HallReply StoredReply(Database& db, const GameRow& row, Stored stored) {
    int64_t place = 0;
    std::string error;
    const bool placed = PlaceIn(db, row.pack, row.table, row.score, place, error);
    if (!placed) std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
    HallReply reply;
    reply.status = stored == StoredNew ? 201 : 200;
    reply.body = GameJson(row, stored, placed ? &place : nullptr);
    return reply;
}

std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make four digits, and a short last group is padded. The single byte "a" gives n
    // = 0x610000, whose first two groups of six bits are 24 and 16: "YQ==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint8_t(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// 'sha256-...' of the text between the page's first <tag> and </tag>.
std::string InlineHash(const std::string& page, const std::string& tag) {
    const size_t open = page.find("<" + tag + ">");
    const size_t close = page.find("</" + tag + ">");
    if (open == std::string::npos || close == std::string::npos) return "";
    // The 2 stands for the brackets around the tag's name. The hash must cover the text exactly,
    // line breaks included, as the browser hashes the same bytes.
    const size_t start = open + tag.size() + 2;
    const std::string hex = Sha256Hex(page.data() + start, close - start);
    std::string raw;
    // The policy takes the base64 of the raw hash, not of its hex text, so pairs of digits are
    // turned back into bytes: 64 digits give 32 bytes and then 44 base64 characters.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        raw += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return "'sha256-" + Base64(raw) + "'";
}

// One request, from its headers to the end of its connection's use of it.
struct Exchange {
    // Taken when Serve first sees the request, so the logged duration covers the body's arrival,
    // the wait in the queue and the replay.
    Clock::time_point start = Clock::now();
    std::string method, path, client;
    bool postGame = false;
    // Bytes taken from the connection and dropped; Serve closes the connection when they pass its
    // limit.
    size_t discarded = 0;
    std::string body;
    bool tooLarge = false;
    // The answer, once known; a game waiting for its replay has none yet.
    bool answered = false;
    int status = 0;
    std::string type = "application/json; charset=utf-8";
    std::string content;
    std::vector<std::pair<std::string, std::string>> headers;
    // A non-empty `refusal` makes Log add it with the reason; a non-empty `gameId` adds the game.
    std::string refusal, reason, gameId;
    std::string speed;  // the table's speed asked for (?speed=), empty: every one
    GameClaims claims;
    // Set by Signed once the signature has been checked, so a later step may take it as the
    // sender's.
    std::string key;  // the player's, hex
    // Set once and never cleared. A worker may have answered and resumed the game before Serve
    // tests this, and the test must still send that call back without a second answer.
    bool suspended = false;
    bool unread = false;  // answered before its body was read whole
    // Points into Hall's own list of packs, which must not change while requests are served.
    const Pack* pack = nullptr;
    Clock::time_point queued;
};

// Event-loop threads run Serve, and the workers run Work. An Exchange passes between them:
// PostGame suspends its connection and queues it, a worker fills in the answer and calls Resume,
// and the library then calls Serve again to send it. At any moment one side alone works on an
// Exchange, so its fields need no lock; what the sides share is the queue and its bookkeeping
// under `lock_`, and the atomic metrics.
class Hall {
  public:
    Hall(const HallOptions& options, std::vector<Pack> packs, std::unique_ptr<Database> db)
        : options_(options), packs_(std::move(packs)), db_(std::move(db)) {
        page_ = HallPage(options_.playerPage);
        // Computed from the finished page, since the script's text includes the player page's
        // address. Everything not listed is refused by default-src, so a new kind of resource on
        // the page needs an entry here.
        pagePolicy_ = "default-src 'none'; script-src " + InlineHash(page_, "script") +
                      "; style-src " + InlineHash(page_, "style") +
                      "; connect-src 'self'; img-src 'self'; base-uri 'none'; form-action "
                      "'none'; frame-ancestors 'none'";
    }

    void StartWorkers() {
        for (int i = 0; i < options_.workers; ++i) workers_.emplace_back([this] { Work(); });
    }

    // Refuses the games still waiting (nothing of them is stored) and lets
    // the replays under way end.
    void StopWorkers() {
        // Setting the flag and emptying the queue happen under one hold of the lock. PostGame
        // therefore either queued its game before, and it is answered below, or sees the flag and
        // refuses; no game is left behind suspended.
        std::deque<Exchange*> left;
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
            left.swap(jobs_);
        }
        ready_.notify_all();
        // Done after the lock is released, because Resume takes it again and a std::mutex cannot
        // be taken twice by one thread.
        for (Exchange* x : left) {
            --metrics_.waiting;
            Busy(*x, "the hall is stopping; send the game again later");
            Resume(*x);
        }
        // Returns when the replays under way have ended; each worker resumes its own game before
        // it leaves, so no suspended connection remains afterwards.
        for (std::thread& t : workers_) t.join();
    }

    bool Idle() {
        std::lock_guard<std::mutex> hold(lock_);
        return suspended_ == 0;
    }

    // Set by RunHall once the daemon has started; while it is null MetricsText leaves the
    // connection count out.
    MHD_Daemon* daemon = nullptr;

    // The library takes a plain function with a pointer, so `self` carries the Hall. `*context`
    // belongs to one request and comes back unchanged at each later call for it.
    static MHD_Result Access(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* upload,
                             size_t* uploadSize, void** context) {
        return static_cast<Hall*>(self)->Serve(connection, url, method, upload, uploadSize,
                                               reinterpret_cast<Exchange**>(context));
    }

    static void Completed(void* self, MHD_Connection*, void** context,
                          MHD_RequestTerminationCode how) {
        // Null when the request ended before Serve was ever called for it. Otherwise this is the
        // one place that logs and deletes the Exchange, whether it was answered or cut off.
        auto* x = static_cast<Exchange*>(*context);
        if (!x) return;
        static_cast<Hall*>(self)->Log(*x, how);
        delete x;
        *context = nullptr;
    }

  private:
    // Called several times for a request: first with no context, when only the headers are known;
    // then for each piece of the body; then with no upload once the body is whole; and again after
    // a resume. Setting *uploadSize to 0 tells the library that the piece was taken, and returning
    // MHD_NO closes the connection without an answer.
    MHD_Result Serve(MHD_Connection* c, const char* url, const char* method, const char* upload,
                     size_t* uploadSize, Exchange** context) {
        if (!*context) {
            auto* x = new Exchange;
            *context = x;
            x->method = method;
            x->path = url;
            x->client = ClientOf(c);
            const char* speed = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "speed");
            if (speed) x->speed = speed;
            if (x->method == "POST" && x->path == "/games") {
                x->postGame = true;
                return BeginGame(c, *x);
            }
            // Answered once the request is whole, so that the connection can
            // carry the next one.
            return MHD_YES;
        }
        Exchange& x = **context;
        if (!x.postGame) {
            if (*uploadSize == 0) {
                // The address is looked at only here, so an unknown page with a body still has
                // that body read past before its 404.
                Route(x);
                return Send(c, x);
            }
            // No other page takes a body: it is read past, up to the size of a game.
            x.discarded += *uploadSize;
            *uploadSize = 0;
            return x.discarded > MaxGameBytes ? MHD_NO : MHD_YES;
        }
        if (*uploadSize != 0) {
            // A body is counted as it comes, whether it gave its length or not.
            if (!x.tooLarge && x.body.size() + *uploadSize <= MaxGameBytes) {
                x.body.append(upload, *uploadSize);
            } else if (!x.tooLarge) {
                // The change to too large happens once: what was held is counted as dropped and
                // its memory freed. If the body lacks 10 bytes to the limit and 100 arrive,
                // `discarded` becomes the limit less 10 here and the limit plus 90 below. Later
                // pieces only add to it.
                x.tooLarge = true;
                x.discarded = x.body.size();
                x.body.clear();
                x.body.shrink_to_fit();
                TooLarge(x);
            }
            if (x.tooLarge) x.discarded += *uploadSize;
            *uploadSize = 0;
            return x.discarded > MaxReadPast ? MHD_NO : MHD_YES;
        }
        // True here for a body found too large on the way and for a game that a worker has
        // answered and resumed. Without this test a resumed game would be queued again.
        if (x.answered) return Send(c, x);
        PostGame(c, x);
        if (x.suspended) return MHD_YES;
        return Send(c, x);
    }

    std::string ClientOf(MHD_Connection* c) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        // Stays "?" when the library gives no address or one of another family.
        char text[INET6_ADDRSTRLEN] = "?";
        if (info && info->client_addr) {
            const sockaddr* a = info->client_addr;
            if (a->sa_family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text,
                          sizeof text);
            else if (a->sa_family == AF_INET6)
                inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text,
                          sizeof text);
        }
        std::string peer = text;
        bool trusted = false;
        // Compared as text, so an IPv6 proxy must be configured in the form inet_ntop writes. From
        // any other peer the header is ignored, since a client can put whatever it likes there.
        for (const std::string& proxy : options_.trustedProxies) trusted |= proxy == peer;
        if (!trusted) return peer;
        // The proxy appends the address it was reached from: the last one is
        // the only one it vouches for.
        const char* forwarded = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "X-Forwarded-For");
        if (!forwarded) return peer;
        // With "a, b" only "b" is kept; its spaces are trimmed because inet_pton takes none.
        std::string last = forwarded;
        const size_t comma = last.rfind(',');
        if (comma != std::string::npos) last = last.substr(comma + 1);
        while (!last.empty() && last.front() == ' ') last.erase(0, 1);
        while (!last.empty() && last.back() == ' ') last.pop_back();
        // Large enough for either family. The parsed bytes are not used: the call serves to check
        // that the text is an address, so nothing else from the header reaches the log.
        unsigned char address[sizeof(in6_addr)];
        if (inet_pton(AF_INET, last.c_str(), address) == 1 ||
            inet_pton(AF_INET6, last.c_str(), address) == 1)
            return last;
        return peer;
    }

    // The line break added here is part of the content, and so of the size that Log reports. The
    // page, the metrics and the recordings set their content themselves and get none.
    static void Reply(Exchange& x, int status, std::string body) {
        x.answered = true;
        x.status = status;
        x.content = std::move(body) + "\n";
    }

    static void Error(Exchange& x, int status, const std::string& code,
                      const std::string& message) {
        Reply(x, status, ErrorBody(code, message));
    }

    // For refusals that have a Refusal value, each counted under its own reason. Those with a text
    // code only, such as "unsigned" or "encoded", go through Error and stay out of this count.
    void Refuse(Exchange& x, Refusal refusal, const std::string& why) {
        ++metrics_.refused[refusal];
        x.refusal = RefusalCode(refusal);
        x.reason = why;
        Error(x, refusal == RefusalTooLarge ? 413 : 422, RefusalCode(refusal), why);
    }

    void TooLarge(Exchange& x) { Refuse(x, RefusalTooLarge, "a game is at most 1 MB"); }

    // The client gets a fixed message; the database's own error goes to the log alone.
    void DatabaseDown(Exchange& x, const std::string& error) {
        ++metrics_.databaseErrors;
        std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
        x.headers.push_back({"Retry-After", "5"});
        x.refusal = "database";
        x.reason = error;
        Reply(x, 503, DatabaseDownBody());
    }

    // PostGame calls this with `lock_` held and StopWorkers without it, so it must not take that
    // lock; it touches only the exchange and an atomic counter.
    void Busy(Exchange& x, const std::string& why) {
        ++metrics_.busy;
        x.headers.push_back({"Retry-After", "5"});
        x.refusal = "busy";
        x.reason = why;
        Reply(x, 503, ErrorBody("busy", why));
    }

    MHD_Result Send(MHD_Connection* c, Exchange& x) {
        // The library gets its own copy, so the response does not depend on how long `content`
        // lives.
        MHD_Response* r = MHD_create_response_from_buffer(x.content.size(), x.content.data(),
                                                          MHD_RESPMEM_MUST_COPY);
        if (!r) return MHD_NO;
        MHD_add_response_header(r, "Content-Type", x.type.c_str());
        MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(r, "Referrer-Policy", "same-origin");
        for (const auto& [name, value] : x.headers)
            MHD_add_response_header(r, name.c_str(), value.c_str());
        // A connection whose request body was not read whole cannot carry another.
        if (x.unread) MHD_add_response_header(r, "Connection", "close");
        // Queueing takes a reference of its own, so ours is dropped right after, whether the
        // queueing succeeded or not.
        const MHD_Result queued = MHD_queue_response(c, unsigned(x.status), r);
        MHD_destroy_response(r);
        return queued;
    }

    // Before the body: what the headers alone refuse.
    MHD_Result BeginGame(MHD_Connection* c, Exchange& x) {
        const char* encoding = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Encoding");
        if (encoding && strcasecmp(encoding, "identity") != 0) {
            // Inflating would make 1 MB sent into gigabytes held.
            x.refusal = "encoded";
            x.reason = std::string("Content-Encoding ") + Printable(encoding, 40);
            Error(x, 415, "encoded", "a game is sent as it was recorded, not compressed");
            x.unread = true;
            return Send(c, x);
        }
        // A body that gives no length counts as 0 here and is measured by Serve as it comes. A
        // length between MaxGameBytes and MaxReadPast passes as well, to be read past and answered
        // at its end.
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
        const unsigned long long announced = length ? std::strtoull(length, nullptr, 10) : 0;
        if (announced > MaxReadPast) {
            x.tooLarge = true;
            x.unread = true;
            TooLarge(x);
            return Send(c, x);
        }
        return MHD_YES;
    }

    // The cheap checks come first: the recording's form, its signature, its pack, then the
    // database, and only then a place in the queue for the costly replay. On return the exchange
    // is either answered or suspended. An early return leaves an answer for Serve to send.
    void PostGame(MHD_Connection* c, Exchange& x) {
        const std::vector<uint8_t> bytes(x.body.begin(), x.body.end());
        const char* wanted = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "pack");
        if (wanted && *wanted && !IsHex(wanted, 16))
            return Error(x, 400, "bad-pack", "a pack id is 16 hex digits");
        // The id names in the log even a game refused unread.
        x.gameId = Sha256Hex(bytes.data(), bytes.size());
        std::string error;
        Refusal refusal = RefusalNone;
        if (!ReadGameClaims(bytes.data(), bytes.size(), x.claims, refusal, error))
            return Refuse(x, refusal, error);
        if (!Signed(c, x, bytes)) return;
        // `files` is what the recording itself claims, and an empty `wanted` lets any pack match.
        // The replay then runs against the directory of the pack found here.
        x.pack = FindPack(packs_, x.claims.files, wanted ? wanted : "");
        if (!x.pack)
            return Refuse(x, RefusalUnknownData,
                          "the game was recorded on data this hall does not hold");
        // The order counts: a game already held is answered as stored before its name is looked
        // at, and the second test runs only when the first has given no answer.
        if (!KnownGame(x) || !NameFree(x)) return;

        // Held to the end, so the suspension, the entry in `connections_` and the queue appear to
        // the workers as one step. Resume takes the same lock and so cannot run before the
        // connection is suspended and listed.
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_) return Busy(x, "the hall is stopping; send the game again later");
        // Counts only the games no worker has taken yet: with a queue of 2 and one worker, a third
        // game is still accepted while the first is being replayed.
        if (jobs_.size() >= size_t(options_.queue))
            return Busy(x, "too many games wait for their replay; send the game again later");
        MHD_suspend_connection(c);
        x.suspended = true;
        x.queued = Clock::now();
        connections_[&x] = c;
        ++suspended_;
        jobs_.push_back(&x);
        ++metrics_.waiting;
        ready_.notify_one();
    }

    // A game stored already was verified then: it is not replayed again.
    // False when answered.
    bool KnownGame(Exchange& x) {
        GameRow row;
        // The id is the hash of the bytes sent, so a recording changed in any byte is looked up as
        // another game.
        row.id = x.gameId;
        bool found = false;
        std::string error;
        if (!FindGame(*db_, row.id, row, found, error)) {
            DatabaseDown(x, error);
            return false;
        }
        if (found) {
            Take(x, StoredReply(*db_, row, StoredAlready));
            return false;
        }
        return true;
    }

    // A game is its player's: signed by the key it names. False when answered.
    bool Signed(MHD_Connection* c, Exchange& x, const std::vector<uint8_t>& bytes) {
        const char* key = MHD_lookup_connection_value(c, MHD_HEADER_KIND, PlayerKeyHeader);
        const char* signature =
            MHD_lookup_connection_value(c, MHD_HEADER_KIND, GameSignatureHeader);
        std::string why;
        // Both headers are needed; a missing one is told apart from a signature that does not fit,
        // so the player learns whether to sign or to sign again.
        if (!key || !signature) {
            x.refusal = "unsigned";
            x.reason = "no key or no signature";
            Error(x, 403, "unsigned",
                  "a game is sent signed by its player's key, which keeps the name theirs "
                  "(zelvanor-hall send and the game's page do it)");
            return false;
        }
        if (!GameSignedBy(key, signature, bytes, why)) {
            x.refusal = "bad-signature";
            x.reason = why;
            Error(x, 403, "bad-signature", why);
            return false;
        }
        x.key = key;
        return true;
    }

    // A name bound to another key in the pack refuses the game before its
    // replay (the store binds it at the game's row). False when answered.
    bool NameFree(Exchange& x) {
        std::string bound, error;
        GameRow row;
        row.pack = x.pack->id;
        // Replay passes the name through NameText too, so the name looked up here has the form in
        // which the row is stored.
        row.name = NameText(x.claims.name);
        if (!NameKey(*db_, row.pack, row.name, bound, error)) {
            DatabaseDown(x, error);
            return false;
        }
        // An empty key means nobody holds the name yet. Two games under one new name can both pass
        // here; StoreVerifiedGame settles it after the replay with its own answer for a name taken
        // meanwhile.
        if (bound.empty() || bound == x.key) return true;
        Take(x, NameTakenReply(row));
        return false;
    }

    // 201 counts as stored and 200 as sent again; a 403 or 409 moves neither counter and shows in
    // the request count by status.
    void Take(Exchange& x, const HallReply& reply) {
        if (reply.status == 201 || reply.status == 200)
            ++(reply.status == 201 ? metrics_.stored : metrics_.duplicates);
        x.refusal = reply.refusal;
        x.reason = reply.reason;
        Reply(x, reply.status, reply.body);
    }

    void Work() {
        for (;;) {
            Exchange* x = nullptr;
            {
                std::unique_lock<std::mutex> hold(lock_);
                // The condition is tested under the lock, so a notification sent before the wait
                // is not lost. StopWorkers empties the queue as it sets the flag, so a woken
                // worker finds no job and leaves.
                ready_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                x = jobs_.front();
                jobs_.pop_front();
            }
            --metrics_.waiting;
            metrics_.waitSeconds.Add(SecondsSince(x->queued));
            // Runs without the lock, so that several workers replay at once and new games can
            // still be queued.
            Replay(*x);
            // Must be the last use of `x`: once the connection is resumed, an event-loop thread
            // may send the answer and delete the exchange.
            Resume(*x);
        }
    }

    void Replay(Exchange& x) {
        const std::vector<uint8_t> bytes(x.body.begin(), x.body.end());
        ++metrics_.replaying;
        const auto start = Clock::now();
        // Blocks this worker until the replay has ended or been refused, so the number of workers
        // bounds the replays running at once.
        const Verified v = VerifyInWorker(bytes, x.pack->dir, options_.limits);
        metrics_.replaySeconds.Add(SecondsSince(start));
        --metrics_.replaying;
        if (v.refusal != RefusalNone) return Refuse(x, v.refusal, v.reason);
        ++metrics_.verified;
        GameRow row;
        row.id = x.gameId;
        row.pack = x.pack->id;
        // From here the name, score, level, lives and passes are those the replay gave, not those
        // the recording claims. Only the way of playing is still taken from the claims.
        row.name = NameText(v.name);
        row.score = v.score;
        row.level = v.level;
        row.lives = v.lives;
        row.passes = v.passes;
        row.play = v.play;
        row.opening = v.opening;
        row.key = x.key;
        WayOfGame(x, row);
        const HallReply reply = StoreVerifiedGame(*db_, row, bytes);
        // Handled apart from DatabaseDown because StoreVerifiedGame has already written the error
        // to the log; only the count and the header are added here.
        if (reply.status == 503) {
            ++metrics_.databaseErrors;
            x.headers.push_back({"Retry-After", "5"});
            x.refusal = reply.refusal;
            x.reason = reply.reason;
            return Reply(x, 503, reply.body);
        }
        Take(x, reply);
    }

    void WayOfGame(const Exchange& x, GameRow& row) {
        const WayOfPlaying& way = x.claims.way;
        // Needed before the table is chosen: a level code counts only if the pack has that level's
        // file, and a start above level 1 moves the game to the "codes" table.
        row.startLevel = StartLevel(way, *x.pack);
        row.table = TableOf(way, row.startLevel);
        // Joined by single spaces, the separator at which WayJson splits them again: PELK after
        // BAXE gives "BAXE PELK".
        for (const std::string& code : way.codes)
            row.codes += (row.codes.empty() ? "" : " ") + code;
        row.takenOver = way.takenOver;
        row.speed = way.speed;
        row.effect = way.effect;
        row.sensitivity = way.sensitivity;
        row.sound = way.sound;
    }

    // The answer must be complete before this call, since the library then calls Serve, which
    // sends what it finds. The entry is erased because the exchange's address may be reused by a
    // later request.
    void Resume(Exchange& x) {
        std::lock_guard<std::mutex> hold(lock_);
        MHD_Connection* c = connections_[&x];
        connections_.erase(&x);
        --suspended_;
        MHD_resume_connection(c);
    }

    void Route(Exchange& x) {
        const std::string& p = x.path;
        const bool get = x.method == "GET" || x.method == "HEAD";
        // The lengths pin the whole form: "/packs/" (7), an id of 16 and "/scores" (7) make 30, or
        // 36 with "/scores/codes" (13); "/games/" (7) and an id of 64 make 71. The substr calls
        // rest on these lengths, which are therefore tested first.
        const bool known = p == "/" || p == "/packs" || p == "/health" || p == "/metrics" ||
                           p == "/games" ||
                           ((p.size() == 30 || p.size() == 36) && p.rfind("/packs/", 0) == 0 &&
                            IsHex(p.substr(7, 16), 16) &&
                            (p.substr(23) == "/scores" || p.substr(23) == "/scores/codes")) ||
                           (p.size() == 71 && p.rfind("/games/", 0) == 0 && IsHex(p.substr(7), 64));
        if (!known) return Error(x, 404, "not-found", "no such page");
        // Asked after `known`, so a wrong method on a real page gives 405 with the methods it
        // takes, and an unknown page 404 whatever the method. "/games" takes only POST, which
        // Serve has already sent elsewhere.
        if (!get || p == "/games") {
            x.headers.push_back({"Allow", p == "/games" ? "POST" : "GET, HEAD"});
            return Error(x, 405, "method", "this page does not take " + Printable(x.method, 16));
        }
        if (p == "/") {
            x.answered = true;
            x.status = 200;
            x.type = "text/html; charset=utf-8";
            x.content = page_;
            x.headers.push_back({"Content-Security-Policy", pagePolicy_});
            return;
        }
        if (p == "/packs") return Packs(x);
        if (p == "/health") return Health(x);
        if (p == "/metrics") {
            x.answered = true;
            x.status = 200;
            x.type = "text/plain; version=0.0.4";
            x.content = MetricsText();
            return;
        }
        if (p.rfind("/packs/", 0) == 0)
            return Scores(p.substr(7, 16), p.size() == 30 ? "main" : "codes", x);
        Recording(p.substr(7), x);
    }

    void Health(Exchange& x) {
        std::string error;
        // Asked at every probe, unlike the write below.
        if (!DatabaseAnswers(*db_))
            return Error(x, 503, "database", "the database does not answer");
        // A database that answers but cannot keep a game is no better. The
        // write is a synced commit: made once a second at most, however often
        // the probe is asked, so that asking cannot load the disk.
        bool writes = true;
        {
            // Kept during the write itself, so probes that arrive together wait for the one result
            // and reuse it instead of each writing.
            std::lock_guard<std::mutex> hold(healthLock_);
            if (Clock::now() - lastWriteCheck_ >= std::chrono::seconds(1)) {
                lastWrites_ = DatabaseWrites(*db_, error);
                lastWriteCheck_ = Clock::now();
            }
            writes = lastWrites_;
        }
        if (!writes) {
            std::fprintf(stderr, "zelvanor-hall: health: the database cannot write: %s\n",
                         error.c_str());
            return Error(x, 503, "storage", "the database cannot store games");
        }
        Reply(x, 200, std::string("{\"status\":\"ok\",\"database\":\"") + db_->Engine() + "\"}");
    }

    void Packs(Exchange& x) {
        std::vector<PackRow> rows;
        std::string error;
        if (!ListPacks(*db_, rows, error)) return DatabaseDown(x, error);
        std::string body = "{\"packs\":[";
        // The list follows the packs loaded at the start; the database gives only the counts. A
        // pack it knows from an earlier run but that is not loaded now is left out, and one
        // without a row shows 0 games.
        for (size_t i = 0; i < packs_.size(); ++i) {
            int64_t games = 0;
            for (const PackRow& r : rows)
                if (r.id == packs_[i].id) games = r.games;
            body += std::string(i ? "," : "") + "{\"id\":" + JsonText(packs_[i].id) +
                    ",\"name\":" + JsonText(packs_[i].name) +
                    ",\"files\":" + std::to_string(packs_[i].files.size()) +
                    ",\"games\":" + std::to_string(games) +
                    ",\"scores\":" + JsonText("/packs/" + packs_[i].id + "/scores") +
                    ",\"codes\":" + JsonText("/packs/" + packs_[i].id + "/scores/codes") + "}";
        }
        Reply(x, 200, body + "]}");
    }

    void Scores(const std::string& id, const std::string& table, Exchange& x) {
        const Pack* pack = nullptr;
        // Only loaded packs are answered, even if the database still holds games of others.
        for (const Pack& p : packs_)
            if (p.id == id) pack = &p;
        if (!pack) return Error(x, 404, "unknown-pack", "this hall holds no such pack");
        if (x.speed.size() > 32) return Error(x, 400, "bad-speed", "no speed is that long");
        std::vector<GameRow> games;
        std::vector<std::pair<std::string, int64_t>> speeds;
        std::string error;
        // `speeds` is asked without the chosen speed, so the page learns every speed played even
        // from a table limited to one.
        if (!TableGames(*db_, id, table, x.speed, 100, games, error) ||
            !TableSpeeds(*db_, id, table, speeds, error))
            return DatabaseDown(x, error);
        std::string body = "{\"pack\":{\"id\":" + JsonText(pack->id) +
                           ",\"name\":" + JsonText(pack->name) + "},\"table\":" + JsonText(table) +
                           ",\"speed\":" + (x.speed.empty() ? "null" : JsonText(x.speed)) +
                           ",\"speeds\":[";
        for (size_t i = 0; i < speeds.size(); ++i)
            body += std::string(i ? "," : "") + "{\"speed\":" + JsonText(speeds[i].first) +
                    ",\"games\":" + std::to_string(speeds[i].second) + "}";
        body += "],\"scores\":[";
        int64_t place = 0;
        for (size_t i = 0; i < games.size(); ++i) {
            const GameRow& g = games[i];
            // Equal scores share a place and the next one skips: 900, 700, 700 and 500 get places
            // 1, 2, 2 and 4. This rests on the rows coming with the highest score first.
            if (i == 0 || g.score != games[i - 1].score) place = int64_t(i) + 1;
            body += std::string(i ? "," : "") + "{\"place\":" + std::to_string(place) +
                    ",\"name\":" + JsonText(g.name) + ",\"score\":" + std::to_string(g.score) +
                    ",\"level\":" + std::to_string(g.level) +
                    ",\"lives\":" + std::to_string(g.lives) +
                    ",\"passes\":" + std::to_string(g.passes) +
                    ",\"date\":" + JsonText(g.received) + ",\"id\":" + JsonText(g.id) +
                    ",\"game\":" + JsonText("/games/" + g.id) + WayJson(g) + "}";
        }
        Reply(x, 200, body + "]}");
    }

    void Recording(const std::string& id, Exchange& x) {
        std::vector<uint8_t> recording;
        bool found = false;
        std::string error;
        if (!GameRecording(*db_, id, recording, found, error)) return DatabaseDown(x, error);
        if (!found) return Error(x, 404, "unknown-game", "this hall holds no such game");
        x.answered = true;
        x.status = 200;
        x.type = "application/octet-stream";
        x.content.assign(recording.begin(), recording.end());
        // Route has let through only hex digits as the id, so it can stand between the quotes of
        // the header unescaped.
        x.headers.push_back(
            {"Content-Disposition", "attachment; filename=\"" + id.substr(0, 16) + ".zrec\""});
    }

    void Log(Exchange& x, MHD_RequestTerminationCode how) {
        const bool answered = how == MHD_REQUEST_TERMINATED_COMPLETED_OK;
        // Also the index into the 600 counters, so anything outside their range, and any request
        // cut off before its answer, counts under 0.
        const int status = answered && x.status > 0 && x.status < 600 ? x.status : 0;
        ++metrics_.requests[status];
        metrics_.requestSeconds.Add(SecondsSince(x.start));
        // The method and path come from the client and go through Printable, so a line break or
        // space in them cannot forge a field or another line.
        std::string line = UtcNow() + " " + x.client + " " + Printable(x.method, 16) + " " +
                           Printable(x.path, 200) + " " +
                           (status ? std::to_string(status) : std::string("-")) + " " +
                           std::to_string(answered ? x.content.size() : 0);
        char ms[32];
        std::snprintf(ms, sizeof ms, " %.1fms", SecondsSince(x.start) * 1000);
        line += ms;
        if (!x.gameId.empty()) line += " game=" + x.gameId;
        if (!x.refusal.empty())
            line += " refused=" + x.refusal + " why=\"" + Quoted(x.reason, 300) + "\"";
        if (!answered) line += " (closed before its answer)";
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    std::string MetricsText() {
        std::string text =
            "# HELP zelvanor_hall_requests_total Requests answered, by status; 0: closed "
            "before an answer.\n"
            "# TYPE zelvanor_hall_requests_total counter\n";
        // Only statuses that occurred are listed, 600 lines being too many; 200 is listed even at
        // 0, so that the series exists from the first scrape.
        for (int s = 0; s < 600; ++s)
            if (metrics_.requests[s].load() || s == 200)
                text += "zelvanor_hall_requests_total{code=\"" + std::to_string(s) + "\"} " +
                        std::to_string(metrics_.requests[s].load()) + "\n";
        auto counter = [&](const char* name, const char* help, uint64_t value) {
            text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " counter\n" +
                    name + " " + std::to_string(value) + "\n";
        };
        auto gauge = [&](const char* name, const char* help, int64_t value) {
            text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n" +
                    name + " " + std::to_string(value) + "\n";
        };
        counter("zelvanor_hall_games_verified_total",
                "Games whose replay reached their recorded end.", metrics_.verified.load());
        counter("zelvanor_hall_games_stored_total", "Games stored, the first time they were sent.",
                metrics_.stored.load());
        counter("zelvanor_hall_games_resent_total",
                "Games sent again, answered from what was stored.", metrics_.duplicates.load());
        text +=
            "# HELP zelvanor_hall_games_refused_total Games refused, by reason.\n"
            "# TYPE zelvanor_hall_games_refused_total counter\n";
        // Each reason is written even at 0. The loop starts at RefusalDamaged, so RefusalNone gets
        // no line.
        for (int r = RefusalDamaged; r < RefusalCount; ++r)
            text += std::string("zelvanor_hall_games_refused_total{reason=\"") +
                    RefusalCode(Refusal(r)) + "\"} " + std::to_string(metrics_.refused[r].load()) +
                    "\n";
        counter("zelvanor_hall_games_busy_total",
                "Games answered 503 because the queue was full or the hall stopping.",
                metrics_.busy.load());
        counter("zelvanor_hall_database_errors_total", "Requests answered 503 for the database.",
                metrics_.databaseErrors.load());
        gauge("zelvanor_hall_queue_depth", "Games waiting for a worker.", metrics_.waiting.load());
        gauge("zelvanor_hall_replays_running", "Games being replayed.", metrics_.replaying.load());
        text += metrics_.waitSeconds.Text("zelvanor_hall_wait_seconds",
                                          "Time a game waited in the queue for a worker.");
        text += metrics_.replaySeconds.Text("zelvanor_hall_replay_seconds",
                                            "Time a game's replay took in its worker.");
        text += metrics_.requestSeconds.Text("zelvanor_hall_request_seconds",
                                             "Time from a request's headers to its end.");
        if (daemon) {
            const MHD_DaemonInfo* info =
                MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
            gauge("zelvanor_hall_connections", "Connections open.",
                  info ? int64_t(info->num_connections) : 0);
        }
        return text;
    }

    // A reference, so the options must outlive the Hall; RunHall's caller keeps them until it
    // returns.
    const HallOptions& options_;
    std::vector<Pack> packs_;
    std::unique_ptr<Database> db_;
    std::string page_, pagePolicy_;
    // Separate from `lock_`, so a slow write to the disk holds up other health probes but not the
    // queue.
    std::mutex healthLock_;
    Clock::time_point lastWriteCheck_{};
    bool lastWrites_ = false;
    Metrics metrics_;
    // Guards `jobs_`, `connections_`, `suspended_` and `stopping_`, which must change together;
    // `ready_` waits on it.
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Exchange*> jobs_;
    std::map<Exchange*, MHD_Connection*> connections_;
    // Games queued or being replayed, counted from the suspension to Resume, so it can exceed the
    // size of `jobs_`.
    int suspended_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

void HttpLog(void*, const char* format, va_list args) {
    char text[512];
    // A longer message is cut to 511 characters. Its own line breaks at the end are dropped, as
    // the print below adds one.
    std::vsnprintf(text, sizeof text, format, args);
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
    std::fprintf(stderr, "zelvanor-hall: http: %s\n", text);
}

// Waits `seconds` for a stopping signal; true if one came.
bool Stopped(const sigset_t& stopping, int seconds) {
    // Returns the signal's number, or -1 when the time runs out. The signals must already be
    // blocked, as RunHall has done, or they would end the process instead of being taken here.
    timespec wait{seconds, 0};
    return sigtimedwait(&stopping, nullptr, &wait) > 0;
}

// Opens and migrates the database, waiting while it cannot: a full disk or
// a database not yet up is waited for, which a restart loop would not help.
std::unique_ptr<Database> OpenStore(const HallOptions& options, const std::vector<Pack>& packs,
                                    const sigset_t& stopping, bool& stopped) {
    stopped = false;
    // Whatever is not a PostgreSQL address is taken as the path of an SQLite file.
    const bool sqlite = options.database.rfind("postgresql://", 0) != 0 &&
                        options.database.rfind("postgres://", 0) != 0;
    // The waits grow as 1, 2, 4, 8, 16 and then 30 seconds, and stay there. Each round starts
    // again from the opening, so Migrate and AddPack may run again where they have already
    // succeeded.
    for (int wait = 1;; wait = std::min(wait * 2, 30)) {
        std::string error;
        std::unique_ptr<Database> db = OpenDatabase(options.database, error);
        if (!db && sqlite) {
            // A directory that is not there is a mistake of the command, not a
            // state to wait out.
            std::error_code ec;
            const std::filesystem::path parent =
                std::filesystem::absolute(options.database).parent_path();
            if (!std::filesystem::is_directory(parent, ec)) {
                std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
                return nullptr;
            }
        }
        bool ready = db && Migrate(*db, error);
        for (size_t i = 0; ready && i < packs.size(); ++i)
            ready = AddPack(*db, packs[i].id, packs[i].name, error);
        if (ready) return db;
        std::fprintf(stderr, "zelvanor-hall: database: %s (again in %d s)\n", error.c_str(), wait);
        // A signal during the wait ends it at once; `stopped` lets RunHall tell this null from a
        // wrong directory and exit with 0.
        if (Stopped(stopping, wait)) {
            stopped = true;
            return nullptr;
        }
    }
}

}  // namespace

// The row goes in and may come back changed: after StoredTaken it is read as the owner's, so that
// branch relies on AddGame having put the owner there. Each path gives a complete reply, and the
// caller need only pass it on.
HallReply StoreVerifiedGame(Database& db, GameRow& row, const std::vector<uint8_t>& recording) {
    std::string error;
    const Stored stored = AddGame(db, row, recording, error);
    if (stored == StoredTaken) return TakenReply(row);
    if (stored == StoredNameTaken) return NameTakenReply(row);
    if (stored != StoreFailed) return StoredReply(db, row, stored);
    // The row may be in although its answer was lost (a connection gone
    // after the commit): a game the hall holds is never answered 503.
    GameRow kept = row;
    bool found = false;
    std::string again;
    if (FindGame(db, row.id, kept, found, again) && found) {
        row = kept;
        // Answered as new, since from the client's side this was the first sending to get through.
        return StoredReply(db, row, StoredNew);
    }
    std::fprintf(stderr, "zelvanor-hall: database: %s\n", error.c_str());
    HallReply reply;
    reply.status = 503;
    reply.body = DatabaseDownBody();
    reply.refusal = "database";
    reply.reason = error;
    return reply;
}

// The order matters: the packs are read before the database opens, which records them; the signals
// are blocked before any thread starts; and the Hall exists before the daemon that calls into it.
// Returns 0 after a stop by signal, 1 when the start fails.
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

    // The signals that stop the server are taken here, by sigwait, so no
    // other thread is ever interrupted by them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    // New threads inherit this mask, so it must be set before the library and the workers start
    // theirs.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    // A client that closes early then makes a write fail instead of ending the whole process.
    signal(SIGPIPE, SIG_IGN);
    // A file grown past its limit is a failed write, which the database reports.
    signal(SIGXFSZ, SIG_IGN);

    // Each connection is a descriptor: the soft limit (often 1024) would stop
    // accepting before --connections does.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // The 256 leave room for descriptors other than connections. With 1000 connections 1256
        // are wanted, and a hard limit of 1024 brings that down to 1024.
        const rlim_t wanted = rlim_t(options.connections) + 256;
        files.rlim_cur =
            files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
    }

    bool stopped = false;
    std::unique_ptr<Database> db = OpenStore(options, packs, stopping, stopped);
    if (!db) return stopped ? 0 : 1;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options.port);
    if (getaddrinfo(options.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        std::fprintf(stderr, "zelvanor-hall: cannot listen on %s:%d: no such address\n",
                     options.host.c_str(), options.port);
        return 1;
    }
    sockaddr_storage address{};
    // Copied because the list is freed below, while the daemon needs the address later. Only the
    // first address found is listened on.
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    const bool ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);

    // Declared before the daemon and alive until after MHD_stop_daemon, because the callbacks hold
    // a pointer to it.
    Hall hall(options, std::move(packs), std::move(db));
    // Without the suspend flag PostGame could not set a connection aside while its game waits.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_ERROR_LOG;
    if (ipv6) flags |= MHD_USE_IPv6;
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Hall::Access, &hall, MHD_OPTION_EXTERNAL_LOGGER, &HttpLog,
        nullptr, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_THREAD_POOL_SIZE,
        unsigned(options.threads), MHD_OPTION_CONNECTION_LIMIT, unsigned(options.connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(options.connectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(options.readTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory, MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_NOTIFY_COMPLETED, &Hall::Completed, &hall, MHD_OPTION_END);
    if (!daemon) {
        std::fprintf(stderr, "zelvanor-hall: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    hall.daemon = daemon;
    // Games that arrive before this simply wait in the queue.
    hall.StartWorkers();
    // The port really bound, which matters when the options ask for port 0 and the system chooses
    // one.
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::printf("zelvanor-hall: listening on http://%s:%d/\n", options.host.c_str(),
                bound ? int(bound->port) : options.port);
    // Output to a pipe is buffered, so a program waiting for this line would otherwise not see it.
    std::fflush(stdout);

    int signal = 0;
    while (sigwait(&stopping, &signal) != 0) {
    }
    // No new connection; the games waiting are refused, the replays under
    // way answered, and their connections given a moment to send it.
    MHD_quiesce_daemon(daemon);
    hall.StopWorkers();
    // At most 100 rounds of 10 ms, one second, for every connection to be resumed; the 100 ms
    // after it let the last answers go out. The daemon is stopped only then, as no connection may
    // still be suspended at that point.
    for (int i = 0; i < 100 && !hall.Idle(); ++i) usleep(10000);
    usleep(100000);
    MHD_stop_daemon(daemon);
    return 0;
}
