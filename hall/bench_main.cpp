// zelvanor-hall-bench: what bench/hall.sh measures the hall with. Records
// games on the scripted machine, times their verification, and sends games
// to running halls from many clients at once, checking every answer.
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "hall/keys.h"
#include "hall/tests/games.h"
#include "hall/worker.h"
#include "platform/desktop/sha256.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty vector, just as an empty file does; no error is
// raised.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces a file of the same name. The temporary stream is flushed and closed at the end of the
// statement, so nothing stays buffered after the return.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// CPU time in ms of this process (RUSAGE_SELF) or of its children waited for.
double CpuMs(int who) {
    // User and system time are added, with seconds scaled up and microseconds down: 1 s and 250000
    // us make 1250 ms.
    rusage usage;
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Writes n in base 26, lowest digit first, as seven letters after a fixed "B": 27 gives
// "BBBAAAAA". The result always has eight characters, and two numbers below 26 to the power 7
// never share a name.
std::string NameOf(uint64_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = "B";
    for (int i = 0; i < 7; ++i, n /= 26) name += digits[n % 26];
    return name;
}

// Games FIRST to FIRST + COUNT - 1, each as `record` makes it from its
// number, written into DIR as gNNNNNN.zrec; 1 at the first it cannot make.
int WriteGames(int count, const std::string& dir, uint64_t first,
               const std::function<std::vector<uint8_t>(uint64_t, std::string&)>& record) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        std::string error;
        const auto bytes = record(first + uint64_t(i), error);
        if (bytes.empty()) {
            std::fprintf(stderr, "game %d: %s\n", i, error.c_str());
            return 1;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/g%06llu.zrec",
                      (unsigned long long)(first + uint64_t(i)));
        WriteAll(dir + name, bytes);
    }
    return 0;
}

// games N DIR PACK [FIRST]: N short games, each of another player.
int Games(int count, const std::string& dir, const std::string& pack, uint64_t first) {
    const auto start = Clock::now();
    // The hall takes each play once: each game is of another hand.
    const int failed = WriteGames(count, dir, first, [&](uint64_t n, std::string& error) {
        return RecordGameOfHand(pack, NameOf(n), uint32_t(n % 90000), error);
    });
    if (failed) return failed;
    std::printf("recorded %d games in %.1f s\n", count,
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

// longgames N DIR PACK FIRST MINUTES: N games of about MINUTES of play, each of another player.
int LongGames(int count, const std::string& dir, const std::string& pack, uint64_t first,
              double minutes) {
    // Each of another hand: the hall takes a play once, under any name.
    return WriteGames(count, dir, first, [&](uint64_t n, std::string& error) {
        return RecordLongGame(pack, NameOf(n), minutes, error, uint32_t(n));
    });
}

std::vector<std::string> GamesIn(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".zrec") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// alone PACK PROCESSES DIR: what the workers alone verify on this machine,
// with no server: PROCESSES processes share the games of DIR, each replaying
// one after the other in itself (no process start, no sandbox, no pipe), the
// best a replay can do. Prints the games a second.
int Alone(const std::string& pack, int processes, const std::string& dir) {
    const std::vector<std::string> files = GamesIn(dir);
    std::vector<std::vector<uint8_t>> games;
    for (const std::string& f : files) games.push_back(ReadAll(f));
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            fs::current_path(pack);
            int wrong = 0;
            for (size_t g = size_t(p); g < games.size(); g += size_t(processes))
                wrong +=
                    ReplayHere(games[g].data(), games[g].size(), 1000000).refusal != RefusalNone;
            _exit(wrong == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("alone: %zu games by %d processes in %.2f s: %.0f games/s%s\n", games.size(),
                processes, seconds, double(games.size()) / seconds,
                failed ? " (SOME REFUSED)" : "");
    return failed ? 1 : 0;
}

// distinct PACK PROCESSES DIR: removes from DIR each game whose play or
// opening an earlier one has (the hall would answer it 409), replaying them
// all with PROCESSES processes. Prints how many are left.
int Distinct(const std::string& pack, int processes, const std::string& dir) {
    const std::vector<std::string> files = GamesIn(dir);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            FILE* out = std::fopen((dir + "/.plays." + std::to_string(p)).c_str(), "w");
            fs::current_path(pack);
            for (size_t g = size_t(p); g < files.size(); g += size_t(processes)) {
                const auto bytes = ReadAll(files[g]);
                const Verified v = ReplayHere(bytes.data(), bytes.size(), 1000000);
                std::fprintf(out, "%zu %s %s\n", g, v.refusal == RefusalNone ? v.play.c_str() : "-",
                             v.opening.empty() ? "-" : v.opening.c_str());
            }
            _exit(std::fclose(out) == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    std::map<size_t, std::pair<std::string, std::string>> seen;
    for (int p = 0; p < processes; ++p) {
        const std::string path = dir + "/.plays." + std::to_string(p);
        std::ifstream in(path);
        size_t g;
        std::string play, opening;
        while (in >> g >> play >> opening) seen[g] = {play, opening};
        fs::remove(path);
    }
    std::set<std::string> plays, openings;
    size_t left = 0;
    for (size_t g = 0; g < files.size(); ++g) {
        const auto it = seen.find(g);
        const bool unique = it != seen.end() && it->second.first != "-" &&
                            plays.insert(it->second.first).second &&
                            (it->second.second == "-" || openings.insert(it->second.second).second);
        if (unique)
            ++left;
        else
            fs::remove(files[g]);
    }
    std::printf("distinct: %zu of %zu games kept\n", left, files.size());
    return 0;
}

// pool WORKER PACK THREADS DIR: the same games through the hall's pool of
// forked, confined workers, THREADS at once, with no HTTP and no database.
int PoolRate(const std::string& worker, const std::string& pack, int threads,
             const std::string& dir) {
    SetWorkerProgram(worker);
    const std::vector<std::string> files = GamesIn(dir);
    std::vector<std::vector<uint8_t>> games;
    for (const std::string& f : files) games.push_back(ReadAll(f));
    // As the server does: a pool for every four workers, each worker's next
    // child forked while its game replays.
    std::vector<std::unique_ptr<WorkerPool>> pools;
    for (int k = 0; k < (threads + 3) / 4; ++k) {
        pools.push_back(std::make_unique<WorkerPool>());
        std::string error;
        if (!StartWorkerPool(*pools.back(), pack, WorkerLimits{}, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<int> wrong{0};
    std::atomic<uint64_t> forkMicros{0};
    const auto start = Clock::now();
    std::vector<std::thread> running;
    struct Next {
        WorkerPool* pool;
        ReadyWorker* ready;
        std::atomic<uint64_t>* micros;
    };
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            WorkerPool& pool = *pools[size_t(t) % pools.size()];
            ReadyWorker ready;
            std::string why;
            Next fork{&pool, &ready, &forkMicros};
            auto forkNext = [](void* context) {
                auto* n = static_cast<Next*>(context);
                std::string ignored;
                const auto asked = Clock::now();
                ForkReadyWorker(*n->pool, *n->ready, ignored);
                *n->micros += uint64_t(
                    std::chrono::duration<double, std::micro>(Clock::now() - asked).count());
            };
            forkNext(&fork);
            for (size_t g; (g = next++) < games.size();) {
                if (ready.pid < 0) forkNext(&fork);
                ReadyWorker current = ready;
                ready = ReadyWorker{};
                wrong +=
                    VerifyOnReady(current, games[g], WorkerLimits{}, forkNext, &fork).refusal !=
                    RefusalNone;
            }
            DropReadyWorker(ready);
        });
    for (std::thread& t : running) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& pool : pools) StopWorkerPool(*pool);
    std::printf("pool: %zu games by %d workers in %.2f s: %.0f games/s%s; a fork waited %.2f ms\n",
                games.size(), threads, seconds, double(games.size()) / seconds,
                wrong ? " (SOME REFUSED)" : "", double(forkMicros) / 1000 / double(games.size()));
    return wrong ? 1 : 0;
}

// long FILE PACK MINUTES
int Long(const std::string& file, const std::string& pack, double minutes) {
    std::string error;
    const auto bytes = RecordLongGame(pack, "LONGGAME", minutes, error);
    if (bytes.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    WriteAll(file, bytes);
    return 0;
}

// verify WORKER PACK RUNS FILES...: each game's verification by a worker
// (wall and CPU time, the median of RUNS), and its bare replay in this process.
int Verify(const std::string& worker, const std::string& pack, int runs, char** files, int count) {
    SetWorkerProgram(worker);
    std::printf("%-28s %8s %10s %10s %10s %9s\n", "game", "passes", "worker ms", "worker cpu",
                "replay ms", "us/pass");
    for (int f = 0; f < count; ++f) {
        const auto bytes = ReadAll(files[f]);
        std::vector<double> wall, cpu, bare;
        Verified v;
        for (int r = 0; r < runs; ++r) {
            // Children's CPU time is added to this counter once they have been waited for, so a
            // difference is taken around the call instead of reading a total that includes earlier
            // runs.
            const double cpuBefore = CpuMs(RUSAGE_CHILDREN);
            const auto start = Clock::now();
            v = VerifyInWorker(bytes, pack, WorkerLimits{});
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            cpu.push_back(CpuMs(RUSAGE_CHILDREN) - cpuBefore);
            // The replay runs with the pack as current directory. The old directory must come back
            // before the next round, because the pack, the worker and the game files may be given
            // as relative paths.
            const auto previous = fs::current_path();
            fs::current_path(pack);
            const double selfBefore = CpuMs(RUSAGE_SELF);
            ReplayHere(bytes.data(), bytes.size(), 1000000);
            bare.push_back(CpuMs(RUSAGE_SELF) - selfBefore);
            fs::current_path(previous);
        }
        if (v.refusal != RefusalNone) {
            std::fprintf(stderr, "%s: refused: %s\n", files[f], v.reason.c_str());
            return 1;
        }
        // The three lists are sorted separately, so the medians on one line can come from
        // different runs. With 5 runs the middle index is 2; with 4 it is also 2, the upper of the
        // two middle values.
        for (auto* list : {&wall, &cpu, &bare}) std::sort(list->begin(), list->end());
        const size_t m = size_t(runs) / 2;
        std::printf("%-28s %8u %10.1f %10.1f %10.1f %9.2f\n", fs::path(files[f]).filename().c_str(),
                    v.passes, wall[m], cpu[m], bare[m], bare[m] * 1000 / std::max(1u, v.passes));
    }
    return 0;
}

// One planned send. While the list is being built, a resend holds its game's rank among the valid
// ones instead; that is converted to an index in the games before the clients start.
struct Job {
    size_t game;   // index in the games
    int expected;  // 201 the first send of a valid game, 200 a resend, 422 an invalid one
};

// load URLS DIR CLIENTS REQUESTS SECONDS: REQUESTS sends from CLIENTS clients
// spread over the halls at URLS (comma-separated): every tenth sends a
// changed game (refused), every tenth another a valid one again; the rest
// each valid game once. Fails unless every answer is the one expected.
int Load(const std::string& urls, const std::string& dir, int clients, int requests, int seconds,
         bool distinct) {
    std::vector<std::string> halls;
    for (size_t start = 0; start <= urls.size();) {
        size_t end = urls.find(',', start);
        if (end == std::string::npos) end = urls.size();
        halls.push_back(urls.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".zrec") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> games;
    std::vector<Job> jobs;
    size_t nextValid = 0;
    for (int i = 0; i < requests; ++i) {
        if (distinct) {
            if (nextValid >= files.size()) break;
            games.push_back(ReadAll(files[nextValid++]));
            jobs.push_back({games.size() - 1, 201});
        } else if (i % 10 == 3 && nextValid > 0) {
            jobs.push_back({size_t(i * 7919) % nextValid, 200});
        } else if (i % 10 == 7) {
            if (files.empty()) break;
            auto bytes = ReadAll(files[size_t(i) % files.size()]);
            switch (i / 10 % 3) {
                case 0:
                    bytes[bytes.size() / 2] ^= 0x40;
                    break;
                case 1:
                    bytes.resize(bytes.size() - 20);
                    break;
                default:
                    bytes = Rewritten(bytes, [](Recording& r) { r.end.score += 10; });
                    break;
            }
            games.push_back(bytes);
            jobs.push_back({games.size() - 1, 422});
        } else {
            if (nextValid >= files.size()) {
                std::fprintf(stderr, "load: %d requests need more games than %s holds\n", requests,
                             dir.c_str());
                return 1;
            }
            games.push_back(ReadAll(files[nextValid++]));
            jobs.push_back({games.size() - 1, 201});
        }
    }
    // The resends name their game by its index among the valid ones.
    std::vector<size_t> validIndex;
    for (size_t j = 0; j < jobs.size(); ++j)
        if (jobs[j].expected == 201) validIndex.push_back(jobs[j].game);
    for (Job& job : jobs)
        if (job.expected == 200) job.game = validIndex[job.game];
    // Each game signed as the sending tool signs it, by one player's key.
    const uint8_t seed[32] = {'b', 'e', 'n', 'c', 'h'};
    const PlayerKeys keys = KeysFromSeed(seed);
    std::vector<httplib::Headers> signatures;
    for (const auto& bytes : games)
        signatures.push_back(
            {{PlayerKeyHeader, keys.publicHex}, {GameSignatureHeader, SignGame(keys, bytes)}});
    // A resend must come after its game's first send has been answered, or
    // it is the first itself: its expected answer is then 201 or 200.
    std::vector<int> status(jobs.size(), 0);
    std::vector<double> latency(jobs.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> late{false};
    std::atomic<int> resent{0}, lostAnswers{0};
    // The ids answered 201, for the script to find each in the database.
    const char* createdPath = std::getenv("ZELVANOR_HALL_CREATED");
    FILE* createdOut = createdPath ? std::fopen(createdPath, "w") : nullptr;
    std::mutex outLock;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client client(halls[size_t(c) % halls.size()]);
            client.set_connection_timeout(60, 0);
            client.set_read_timeout(300, 0);
            client.set_keep_alive(true);
            for (size_t j; (j = next++) < jobs.size();) {
                if (Clock::now() > deadline) {
                    late = true;
                    return;
                }
                const auto& bytes = games[jobs[j].game];
                const auto sent = Clock::now();
                auto res = client.Post("/games", signatures[jobs[j].game],
                                       std::string(bytes.begin(), bytes.end()),
                                       "application/octet-stream");
                latency[j] = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                status[j] = res ? res->status : -int(res.error());
                // A server gone under the proxy (502), or busy (503), or a
                // connection cut: the game is sent again, as a player's game would.
                for (int again = 0; distinct && again < 20 && (status[j] < 0 || status[j] >= 500);
                     ++again) {
                    ++resent;
                    usleep(100000);
                    res = client.Post("/games", signatures[jobs[j].game],
                                      std::string(bytes.begin(), bytes.end()),
                                      "application/octet-stream");
                    status[j] = res ? res->status : -int(res.error());
                    // Answered "already": its first send was stored, though
                    // its answer was lost.
                    if (status[j] == 200) ++lostAnswers;
                }
                if (status[j] == 201 && createdOut) {
                    std::lock_guard<std::mutex> hold(outLock);
                    std::fprintf(createdOut, "%s\n", Sha256Hex(bytes.data(), bytes.size()).c_str());
                    std::fflush(createdOut);
                }
            }
        });
    for (std::thread& t : threads) t.join();
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    if (createdOut) std::fclose(createdOut);

    // Every valid game: exactly one 201 among all its sends; every changed one: 422.
    std::map<size_t, int> created, sends;
    int wrong = 0;
    std::map<int, int> statuses;
    for (size_t j = 0; j < jobs.size(); ++j) {
        ++statuses[status[j]];
        if (jobs[j].expected == 422) {
            wrong += status[j] != 422;
            continue;
        }
        ++sends[jobs[j].game];
        created[jobs[j].game] += status[j] == 201;
        wrong += status[j] != 201 && status[j] != 200;
    }
    // Sent again after a lost answer, a game may be told "already" instead.
    for (const auto& [game, count] : created) wrong += count > 1 || (count == 0 && !distinct);
    std::vector<double> sorted = latency;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    };
    std::printf(
        "load: %zu requests (%zu valid games, %zu resends, %zu changed) from %d clients to %zu "
        "halls\n",
        jobs.size(), created.size(), jobs.size() - created.size() - games.size() + created.size(),
        games.size() - created.size(), clients, halls.size());
    std::printf("load: %.1f s, %.1f requests/s; latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                total, double(jobs.size()) / total, at(0.5), at(0.99), sorted.back());
    for (const auto& [code, count] : statuses) std::printf("load: status %d: %d\n", code, count);
    if (resent > 0)
        std::printf("load: %d sends again after a failed one, %d of them answered \"already\"\n",
                    resent.load(), lostAnswers.load());
    std::printf("load: %s\n",
                wrong == 0 && !late
                    ? "every valid game stored exactly once, every changed one refused"
                    : "WRONG ANSWERS");
    std::printf("load-games %zu\n", created.size());
    std::printf("load-rate %.1f\n", double(created.size()) / total);
    return wrong == 0 && !late ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "games" && argc >= 5)
        return Games(std::atoi(argv[2]), argv[3], argv[4],
                     argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 0);
    if (command == "long" && argc == 5) return Long(argv[2], argv[3], std::atof(argv[4]));
    if (command == "verify" && argc >= 6)
        return Verify(argv[2], argv[3], std::atoi(argv[4]), argv + 5, argc - 5);
    if (command == "load" && (argc == 7 || argc == 8))
        return Load(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                    argc == 8 && std::string(argv[7]) == "distinct");
    if (command == "longgames" && argc == 7)
        return LongGames(std::atoi(argv[2]), argv[3], argv[4], std::strtoull(argv[5], nullptr, 10),
                         std::atof(argv[6]));
    if (command == "alone" && argc == 5) return Alone(argv[2], std::atoi(argv[3]), argv[4]);
    if (command == "distinct" && argc == 5) return Distinct(argv[2], std::atoi(argv[3]), argv[4]);
    if (command == "pool" && argc == 6)
        return PoolRate(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    std::fprintf(stderr,
                 "usage: zelvanor-hall-bench games N DIR PACK [FIRST]\n"
                 "       zelvanor-hall-bench long FILE PACK MINUTES\n"
                 "       zelvanor-hall-bench verify WORKER PACK RUNS FILE...\n"
                 "       zelvanor-hall-bench longgames N DIR PACK FIRST MINUTES\n"
                 "       zelvanor-hall-bench alone PACK PROCESSES DIR\n"
                 "       zelvanor-hall-bench distinct PACK PROCESSES DIR\n"
                 "       zelvanor-hall-bench pool WORKER PACK THREADS DIR\n"
                 "       zelvanor-hall-bench load URL[,URL...] DIR CLIENTS REQUESTS SECONDS "
                 "[distinct]\n");
    return 2;
}
