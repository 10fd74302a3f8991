// zelvanor-hall: the hall of fame server (serve, the default) and the
// sending of a recorded game to one (send).
#include <httplib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hall/keys.h"
#include "hall/play.h"
#include "hall/server.h"
#include "platform/desktop/gamedir.h"

namespace {

// Reads the command line, then either sends one recorded game to a hall or runs the server. With
// send as the first argument main hands over to Send, which reads the file, signs it when its
// claims can be read, posts it and prints the answer. Otherwise main fills a HallOptions, adds the
// defaults that depend on the machine or on where the program lies, names the worker program and
// ends with RunHall's result. Errors found on the way go through Fail, which gives exit code 2.
const char* const Usage =
    "Usage: zelvanor-hall [serve] [OPTION]...\n"
    "       zelvanor-hall send FILE [--to URL] [--pack ID] [--keys DIR]\n"
    "A hall of fame for Zelvanor that believes only what it has replayed: each\n"
    "game sent is replayed by the game's own rules, and only the score the replay\n"
    "reaches is kept, in one table for each pack of levels.\n"
    "\n"
    "Serving:\n"
    "  --listen HOST:PORT   where to listen (127.0.0.1:8023; port 0: any free one)\n"
    "  --database WHERE     a SQLite file (zelvanor-hall.sqlite), or postgresql://...\n"
    "  --pack DIR           a directory of game data; may be given again (default:\n"
    "                       the shipped data)\n"
    "  --workers N          replays at once (the number of cores)\n"
    "  --threads N          threads serving connections, each many at once (4)\n"
    "  --connections N      connections open at once (1024)\n"
    "  --connections-per-address N  of them from one address (no limit of its own)\n"
    "  --queue N            games waiting for a replay; more are answered 503 (256)\n"
    "  --max-passes N       the longest game replayed, in passes (500000)\n"
    "  --cpu-seconds N      a replay's CPU time (20)\n"
    "  --wall-seconds N     a replay's wall time (30)\n"
    "  --memory-mb N        a replay's memory (1024)\n"
    "  --read-timeout N     seconds a silent client is waited for (10)\n"
    "  --player-page URL    the browser pages, whose game.html plays ?replay=URL\n"
    "                       (/jouer/)\n"
    "  --trusted-proxy ADDR a reverse proxy whose X-Forwarded-For names the client;\n"
    "                       may be given again (none: the peer's address is logged)\n"
    "\n"
    "Sending:\n"
    "  --to URL             the hall (http://127.0.0.1:8023)\n"
    "  --pack ID            the pack's table, when the game fits several\n"
    "  --keys DIR           the players' keys (.cles in the game directory): each\n"
    "                       name's own, made the first time it sends a game\n"
    "\n"
    "  --help, --version\n";

// Taken from the running program's own link, so data and worker are found whatever the working
// directory. readlink writes no closing zero, hence the string built from the length; when it
// fails, the current directory stands in.
std::string ProgramDir() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    return std::filesystem::path(std::string(path, size_t(length))).parent_path().string();
}

// The shipped data: where an installation keeps it, else the build's.
std::string ShippedData() {
    const std::filesystem::path installed =
        std::filesystem::path(ProgramDir()) / ZELVANOR_HALL_INSTALLED_DATA;
    // With an error code the test does not throw: a path that cannot be examined counts as absent,
    // and the build's data is used.
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
    return ZELVANOR_HALL_BUILD_DATA;
}

// The whole text must be a number in the range: "80x" stops at the x, an empty text has no digits,
// and an overflow sets errno, which strtol never clears itself. `value` is written even when the
// answer is false.
bool Number(const char* text, long minimum, long maximum, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= minimum && value <= maximum;
}

// Returns the exit code, so that a caller can print and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zelvanor-hall: %s\n(zelvanor-hall --help tells the options)\n",
                 message.c_str());
    return 2;
}

int Send(int argc, char** argv) {
    std::string file, to = "http://127.0.0.1:8023", pack, keys;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option standing last, with no value after it, fails this test and is reported by the
        // next branch.
        if ((arg == "--to" || arg == "--pack" || arg == "--keys") && i + 1 < argc)
            (arg == "--to" ? to : arg == "--pack" ? pack : keys) = argv[++i];
        else if (arg.rfind("--", 0) == 0 || !file.empty())
            return Fail("send: unknown option or second file: " + arg);
        else
            file = arg;
    }
    if (file.empty()) return Fail("send: which recorded game? (zelvanor-hall send FILE)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(file + ": " + std::strerror(errno));
    std::string body;
    char buffer[65536];
    // The last block is usually short, which makes read fail although bytes arrived; gcount still
    // lets them in. A file of 70000 bytes comes as 65536, then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        body.append(buffer, size_t(in.gcount()));
        // Checked after each block, so a huge file is given up early and not first read whole.
        if (body.size() > MaxGameBytes) return Fail(file + ": more than 1 MB, no hall takes it");
    }
    // The game goes signed by its player's key, which says to the hall
    // that the name is the same player's as before; a file no hall takes
    // goes as it is, for the hall to say why.
    httplib::Headers headers;
    const std::vector<uint8_t> bytes(body.begin(), body.end());
    GameClaims claims;
    Refusal refusal = RefusalNone;
    std::string error;
    // The name in the claims chooses the key. When they cannot be read, both headers are left out.
    if (ReadGameClaims(bytes.data(), bytes.size(), claims, refusal, error)) {
        if (keys.empty()) {
            const std::filesystem::path gameDir = GameDirectory();
            if (gameDir.empty())
                return Fail("send: no game directory to keep the keys in (--keys DIR)");
            // Makes the parents too, since KeysOfName creates only the last directory.
            std::filesystem::create_directories(gameDir);
            keys = (gameDir / KeysDirectory).string();
        }
        PlayerKeys player;
        if (!KeysOfName(keys, claims.name, player, error)) return Fail("send: " + error);
        // The key and the signature go together, and the signature covers the same bytes that are
        // posted as the body.
        headers.emplace(PlayerKeyHeader, player.publicHex);
        headers.emplace(GameSignatureHeader, SignGame(player, bytes));
    }
    while (!to.empty() && to.back() == '/') to.pop_back();
    httplib::Client client(to);
    client.set_read_timeout(120, 0);
    const std::string path = pack.empty() ? "/games" : "/games?pack=" + pack;
    const httplib::Result result = client.Post(path, headers, body, "application/octet-stream");
    // No result means that no HTTP answer came. A refusal by the hall is still a result: its body
    // is printed below and the exit code is 1.
    if (!result) return Fail(to + ": " + httplib::to_string(result.error()));
    std::printf("%s", result->body.c_str());
    return result->status == 200 || result->status == 201 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the server's options, as Send has its own set and reads the arguments from the
    // third on.
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return Send(argc, argv);
    HallOptions options;
    // sysconf may give -1, so at least one worker is kept. --workers replaces this value.
    options.workers = std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", Usage);
            return 0;
        }
        if (arg == "--version") {
            std::printf("zelvanor-hall %s\n", ZELVANOR_VERSION);
            return 0;
        }
        // Accepted only as the first argument; anywhere later it is treated as an option that
        // needs a value.
        if (arg == "serve" && i == 1) continue;
        // From here on every option takes a value, which is why --help and --version are dealt
        // with above.
        if (i + 1 >= argc) return Fail("unknown option or missing value: " + arg);
        const char* value = argv[++i];
        long n = 0;
        if (arg == "--listen") {
            const std::string text = value;
            const size_t colon = text.rfind(':');
            if (colon == std::string::npos || !Number(text.c_str() + colon + 1, 0, 65535, n))
                return Fail("--listen takes HOST:PORT");
            options.host = text.substr(0, colon);
            options.port = int(n);
        } else if (arg == "--database") {
            options.database = value;
        } else if (arg == "--pack") {
            options.packDirs.push_back(value);
        } else if (arg == "--player-page") {
            options.playerPage = value;
        } else if (arg == "--trusted-proxy") {
            options.trustedProxies.push_back(value);
        } else if (!Number(value, 1, 1000000000, n)) {
            // The options below all take a number, so one that takes text must be tested above
            // this line. The upper bound fits both int and uint32_t, so the casts that follow lose
            // nothing. An unknown option ends here when its value is no number, else in the last
            // branch.
            return Fail("unknown option or bad number: " + arg + " " + value);
        } else if (arg == "--workers") {
            // Too large a number is lowered without a message: 1000 becomes 256. The next four
            // options are capped the same way.
            options.workers = int(std::min(n, 256L));
        } else if (arg == "--threads") {
            options.threads = int(std::min(n, 64L));
        } else if (arg == "--connections") {
            options.connections = int(std::min(n, 100000L));
        } else if (arg == "--connections-per-address") {
            options.connectionsPerAddress = int(std::min(n, 100000L));
        } else if (arg == "--queue") {
            options.queue = int(std::min(n, 100000L));
        } else if (arg == "--max-passes") {
            options.limits.maxPasses = uint32_t(n);
        } else if (arg == "--cpu-seconds") {
            options.limits.cpuSeconds = uint32_t(n);
        } else if (arg == "--wall-seconds") {
            options.limits.wallSeconds = uint32_t(n);
        } else if (arg == "--memory-mb") {
            // Megabytes to bytes, widened before the shift: 1024 becomes 1073741824, and the
            // largest number accepted still fits in 64 bits.
            options.limits.memoryBytes = uint64_t(n) << 20;
        } else if (arg == "--read-timeout") {
            options.readTimeoutSeconds = int(n);
        } else {
            return Fail("unknown option: " + arg);
        }
    }
    // Added only when no --pack was given, so naming one directory replaces the shipped data and
    // does not add to it.
    if (options.packDirs.empty()) options.packDirs.push_back(ShippedData());
    // The installation's worker, else the one beside the server (a build).
    const std::string installedWorker = ProgramDir() + "/" + ZELVANOR_HALL_INSTALLED_WORKER;
    // The worker must be executable to be chosen, not merely present. The choice is made before
    // RunHall starts.
    SetWorkerProgram(access(installedWorker.c_str(), X_OK) == 0
                         ? installedWorker
                         : ProgramDir() + "/zelvanor-hall-verify");
    return RunHall(options);
}
