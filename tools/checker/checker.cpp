// The level checker's runs on the scripted machine, their summary row, and
// the check command of the level tool.
#include "tools/checker/checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "display/pages.h"
#include "game/balls.h"
#include "game/game.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/script/script.h"
#include "tools/checker/orbits.h"
#include "tools/checker/player.h"
#include "tools/levels_text.h"

namespace {
constexpr double PassesPerSecond = 70;  // the game's frame rate
}  // namespace

void SetUpLevel(const LevelRecord& level, const CheckSettings& settings) {
    OpenVideo();
    for (int16_t page = 0; page < 4; ++page) ClearPage(page);
    ResetGameState();
    BuildAngleTable();
    game.level = level;
    game.levelNumber = 1;
    game.levelCode = "TEST";
    game.bricksLeft = CountDestructible(level);
    game.optionFrequency = level.optionFrequency;
    game.baseSpeed = settings.speed;
    game.paddleEffect = settings.effect;
    game.soundOn = 0;
    game.lives = uint8_t(std::clamp(settings.lives, 1, 99));
    game.playerName = "ROBOT";
    MouseSetPosition(160, 190);
}

namespace {

// Play stands still while no cell changes and no ball comes down to the paddle.
struct Stillness {
    uint8_t cells[FieldColumns][FieldRows];
    uint64_t still = 0;
    void Reset() {
        std::memcpy(cells, game.level.cells, sizeof cells);
        still = 0;
    }
    // True when play moved in this pass.
    bool Pass() {
        bool moved = std::memcmp(cells, game.level.cells, sizeof cells) != 0;
        for (int i = 1; i <= game.ballCount && !moved; ++i)
            moved = NearPaddle(game.balls[i], game.paddleY);
        if (moved)
            Reset();
        else
            ++still;
        return moved;
    }
};

bool SameBall(const Ball& a, const Ball& b) {
    return a.x == b.x && a.y == b.y && a.speed == b.speed && a.angle == b.angle &&
           a.width == b.width && a.height == b.height && a.kind == b.kind;
}

// Brent's cycle finding over the balls while play stands still: the balls
// saved at each power of two of passes are compared with every later pass.
// The ball mover draws no random number and reads only the balls, the field
// and the paddle, so balls that come back exactly, over a field that did not
// change and with no paddle in reach, go round the same way for ever. Falling
// capsules, shots and a flying paddle could still change things: no watch then.
struct OrbitWatch {
    Ball saved[MaxBalls + 1];
    uint8_t savedCount = 0;
    uint64_t power = 1, length = 0;
    bool armed = false;

    void Save() {
        savedCount = game.ballCount;
        for (int i = 1; i <= savedCount; ++i) saved[i] = game.balls[i];
        length = 0;
        armed = true;
    }
    // The length of the cycle in passes when the balls are as they were; 0 otherwise.
    uint64_t Pass(bool watch) {
        for (int i = 1; i <= MaxCapsules && watch; ++i) watch = !game.capsules[i].active;
        for (int i = 1; i <= MaxShots && watch; ++i) watch = !game.shots[i].active;
        // A ball that could meet the paddle within two steps goes where the hand decides.
        for (int i = 1; i <= game.ballCount && watch; ++i) {
            const Ball& ball = game.balls[i];
            watch = ball.y + ball.height + 2 * ball.speed < game.paddleY;
        }
        if (!watch || game.paddleMode == PaddleFlying || game.ballCount == 0) {
            armed = false;
            power = 1;
            return 0;
        }
        if (!armed) {
            Save();
            return 0;
        }
        ++length;
        bool same = savedCount == game.ballCount;
        for (int i = 1; i <= savedCount && same; ++i) same = SameBall(saved[i], game.balls[i]);
        if (same) return length;
        if (length == power) {
            power *= 2;
            Save();
        }
        return 0;
    }
};

uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace

bool NearPaddle(const Ball& ball, uint16_t paddleY) {
    return ball.y + ball.height + std::max(ball.speed, 2.0) >= paddleY;
}

RunResult PlayLevel(const LevelRecord& level, const CheckSettings& settings, uint32_t seed,
                    const std::function<void()>& firstPlay) {
    RunResult result;
    Script script;
    script.Seed(seed).FrameRate(PassesPerSecond);
    // Each serve ends by its time limit at the latest; a life capsule adds serves.
    script.TimeLimitMs((double(level.timeLimit) + 30) * 1000 * (settings.lives + 12) + 60000);
    ComputerPlayer player(script, seed * 2654435761u + 12345);
    double launchMs = -1, serveMs = -1;
    bool lostThisServe = false;
    uint16_t dryBricksLeft = 0;
    double dryFromMs = 0;
    Stillness stillness;
    OrbitWatch orbit;

    const auto endServe = [&] {
        if (serveMs < 0) return;
        result.longestServe = std::max(result.longestServe, (script.nowMs - serveMs) / 1000);
        serveMs = -1;
    };

    script.hand = [&](Script::HandMoment moment) {
        if (moment == Script::HandIdle) {
            endServe();
            if (game.lives == 0) return false;  // the game-over screen
            lostThisServe = false;
            return player.Turn(moment);
        }
        if (player.phase() == ComputerPlayer::PhasePlay) {
            if (serveMs < 0) {
                serveMs = script.nowMs;
                ++result.serves;
                stillness.Reset();
                orbit.armed = false;
                dryBricksLeft = game.bricksLeft;
                dryFromMs = script.nowMs;
                if (launchMs < 0) {
                    launchMs = script.nowMs;
                    if (firstPlay) firstPlay();
                    return player.Turn(moment);
                }
            }
            // The pass ends with the time-up test, and the next begins with the
            // count of bricks: when both come in one pass, a life goes first,
            // and with it the game when it was the last.
            if (game.timeLeft <= 0) {
                result.timeUp = true;
                ++result.timeUps;
                if (game.bricksLeft == 0 && game.lives > 1) result.cleared = true;
                if (game.bricksLeft == 0 || game.lives <= 1) {
                    endServe();
                    return false;
                }
            } else if (game.bricksLeft == 0) {
                result.cleared = true;
                endServe();
                return false;
            } else if (game.ballCount == 0 && !lostThisServe) {
                lostThisServe = true;
                ++result.ballsLost;
            }
            if (game.bricksLeft != dryBricksLeft) {
                dryBricksLeft = game.bricksLeft;
                dryFromMs = script.nowMs;
            }
            result.longestDry = std::max(result.longestDry, (script.nowMs - dryFromMs) / 1000);
            const bool moved = stillness.Pass();
            if (stillness.still >= TrappedSeconds * PassesPerSecond) result.trapped = true;
            if (stillness.still >= StalledSeconds * PassesPerSecond) result.stalled = true;
            if (const uint64_t period = orbit.Pass(!moved && game.timeLeft > 0)) {
                ++result.orbits;
                if (period <= uint64_t(FrozenPasses)) ++result.frozen;
                for (int i = 1; i <= game.ballCount; ++i) {
                    Ball ball = game.balls[i];
                    for (uint64_t step = 0; step < period; ++step)
                        StepBall(ball, game.paddleY, &result.orbitCells);
                }
                // Round and round until the clock runs out: on to the last
                // second, the pass that reads it is the time-up pass.
                while (ClockTimeLeft() > 0) script.nowMs += 1000 / PassesPerSecond;
                orbit.armed = false;
            }
        }
        return player.Turn(moment);
    };

    script.Run([&] {
        SetUpLevel(level, settings);
        if (game.bricksLeft == 0) {
            result.cleared = true;
            return;
        }
        ShowMessage("READY ?");
        ServeBall();
        while (PlayPass()) {
        }
    });
    if (launchMs >= 0) result.seconds = (script.nowMs - launchMs) / 1000;
    result.end = game.level;
    uint64_t hash = 14695981039346656037ull;
    hash = Mix(hash, &result.cleared, sizeof result.cleared);
    // In whole passes: the polls between them move the clock by hundredths of a millisecond.
    const int64_t passes = std::llround(result.seconds * PassesPerSecond);
    hash = Mix(hash, &passes, sizeof passes);
    hash = Mix(hash, &result.ballsLost, sizeof result.ballsLost);
    hash = Mix(hash, &result.timeUps, sizeof result.timeUps);
    hash = Mix(hash, &game.score, sizeof game.score);
    result.fingerprint = Mix(hash, result.end.cells, sizeof result.end.cells);
    return result;
}

// On the scripted machine: MoveBall draws on the pages when it plays a cycle again.
void SearchLevelOrbits(const LevelRecord& level, const CheckSettings& settings,
                       LevelReport& report) {
    if (CountDestructible(level) == 0) return;  // cleared as it starts: nothing can circle
    OrbitSearch search;
    Script script;
    script.Run([&] {
        SetUpLevel(level, settings);
        game.paddleMode = PaddleNormal;  // as a serve leaves it
        game.paddleWidth = 20;
        game.paddleHeight = 5;
        game.paddleX = 150;
        game.paddleY = 190;
        // The bricks that stay, alone: see SearchLevelOrbits in checker.h.
        CellMarks takenAway;
        for (int c = 0; c < FieldColumns; ++c)
            for (int row = 0; row < FieldRows; ++row)
                if (IsDestructible(game.level.cells[c][row])) {
                    game.level.cells[c][row] = BrickEmpty;
                    takenAway.met[c][row] = true;
                }
        game.bricksLeft = 0;
        search = SearchOrbits(&takenAway, settings.threads, settings.bounces);
    });
    report.ghosts = search.ghosts;
    report.ghostUnsettled = search.unsettled;
    int unconfirmed = 0;
    for (const Orbit& orbit : search.orbits) {
        if (!orbit.confirmed) ++unconfirmed;
        ++report.ghostOrbits;
        if (orbit.afterBounce) ++report.ghostBounceOrbits;
        if (orbit.frozen) ++report.ghostFrozen;
        for (int c = 0; c < FieldColumns; ++c)
            for (int row = 0; row < FieldRows; ++row)
                if (orbit.cells.met[c][row]) {
                    report.ghostCells.met[c][row] = true;
                    if (orbit.frozen) report.frozenCells.met[c][row] = true;
                }
        // One of each, the first found, to see for oneself.
        std::string& example = orbit.frozen ? report.frozenExample : report.orbitExample;
        if (!example.empty()) continue;
        const char* kinds[] = {"small", "normal", "big"};
        char words[200];
        std::snprintf(words, sizeof words,
                      "a %s ball at x %.2f, y %.2f, speed %.4g, angle %d, back %s every %d passes",
                      kinds[orbit.ball.kind % 3], orbit.ball.x, orbit.ball.y, orbit.ball.speed,
                      orbit.ball.angle, orbit.frozen ? "in place" : "there", orbit.period);
        example = words;
        if (!orbit.frozen) example += ", off the cells (row,column) " + CellList(orbit.cells);
    }
    if (unconfirmed > 0)
        report.warnings.push_back(std::to_string(unconfirmed) +
                                  " orbits of the ghosts that MoveBall does not play again: the "
                                  "checker's ghosts and the game part ways");
}

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

double Difficulty(const LevelReport& report, double medianShare) {
    if (report.runs <= 0) return 0;
    const double failed = 1 - double(report.cleared) / report.runs;
    // Lives lost a game, of the three a new game has.
    const double lives = double(report.ballsLost + report.timeUps) / report.runs / 3;
    // Half the limit is an easy level, the whole limit a hard one, and more
    // than one serve harder still.
    const double share = medianShare / 1.5;
    return 100 * (0.4 * std::min(1.0, failed) + 0.25 * std::min(1.0, lives) +
                  0.35 * std::min(1.0, share));
}

std::string CellList(const CellMarks& cells) {
    std::string list;
    for (int row = 1; row <= FieldRows; ++row)
        for (int column = 0; column < FieldColumns; ++column)
            if (cells.met[column][row - 1]) {
                if (!list.empty()) list += ' ';
                list += std::to_string(row);
                list += ',';
                list += std::to_string(column + 1);
            }
    return list;
}

LevelReport CheckLevel(const LevelRecord& level, const CheckSettings& settings) {
    LevelReport report;
    report.name = LevelName(level);
    report.runs = settings.runs;
    report.firstSeed = settings.firstSeed;
    report.timeLimit = level.timeLimit;
    if (settings.searchOrbits) SearchLevelOrbits(level, settings, report);
    std::vector<double> times, serves, shares;
    std::vector<uint64_t> fingerprints;
    bool hit[FieldColumns][FieldRows] = {};
    int fewestLeft = CountDestructible(level);
    for (int run = 0; run < settings.runs; ++run) {
        const RunResult r = PlayLevel(level, settings, settings.firstSeed + uint32_t(run));
        if (r.cleared) times.push_back(r.seconds);
        serves.push_back(r.longestServe);
        shares.push_back(level.timeLimit > 0 ? r.seconds / level.timeLimit : 0);
        fingerprints.push_back(r.fingerprint);
        report.ballsLost += r.ballsLost;
        report.trappedRuns += r.trapped ? 1 : 0;
        report.timeUps += r.timeUps;
        report.orbitRuns += r.orbits > 0 ? 1 : 0;
        report.frozenRuns += r.frozen > 0 ? 1 : 0;
        report.stalledRuns += r.stalled ? 1 : 0;
        report.dryRuns += r.longestDry >= DrySeconds ? 1 : 0;
        fewestLeft = std::min<int>(fewestLeft, CountDestructible(r.end));
        for (int c = 0; c < FieldColumns; ++c)
            for (int row = 0; row < FieldRows; ++row) {
                if (r.end.cells[c][row] != level.cells[c][row]) hit[c][row] = true;
                if (r.orbitCells.met[c][row]) report.orbitCells.met[c][row] = true;
            }
    }
    for (int c = 0; c < FieldColumns; ++c)
        for (int row = 0; row < FieldRows; ++row)
            if (IsDestructible(level.cells[c][row]) && !hit[c][row]) {
                ++report.neverHit;
                report.neverHitCells.emplace_back(c, row + 1);
            }
    std::sort(fingerprints.begin(), fingerprints.end());
    report.distinctRuns =
        int(std::unique(fingerprints.begin(), fingerprints.end()) - fingerprints.begin());

    report.cleared = int(times.size());
    if (!times.empty()) {
        report.medianSeconds = Median(times);
        report.worstSeconds = *std::max_element(times.begin(), times.end());
    }
    if (!serves.empty()) {
        report.medianServe = Median(serves);
        report.worstServe = *std::max_element(serves.begin(), serves.end());
    }
    report.difficulty = Difficulty(report, Median(shares));

    // The cells of the runs' circling balls and of the ghosts' orbits together.
    for (int c = 0; c < FieldColumns; ++c)
        for (int row = 0; row < FieldRows; ++row)
            if (report.ghostCells.met[c][row]) report.orbitCells.met[c][row] = true;
    std::string circles = "BALL CAN CIRCLE";
    if (report.ghostOrbits > 0) {
        circles += ": " + std::to_string(report.ghostOrbits) + " orbits of ghosts";
        if (report.ghostFrozen > 0)
            circles += " (" + std::to_string(report.ghostFrozen) + " frozen in place)";
        circles += ", ";
    } else {
        circles += " ";
    }
    circles += "in " + std::to_string(report.orbitRuns) + " runs";
    if (report.frozenRuns > 0) circles += " (" + std::to_string(report.frozenRuns) + " frozen)";
    circles += ", off the cells (row,column) " + CellList(report.orbitCells);
    auto because = [&](VerdictCause cause, int count, const std::string& words) {
        report.cause = cause;
        report.causeCount = count;
        report.verdict += ": " + words;
    };
    if (CountDestructible(level) == 0) {
        report.outcome = OutcomeNothingToBreak;
        report.verdict = "ok";
        report.warnings.push_back("nothing to break: the level is cleared as it starts");
    } else if (report.cleared == 0) {
        // Bricks out of reach when the best run left nothing but bricks that
        // no run touched; otherwise the clock, or a ball that loops.
        report.outcome = OutcomeUncleared;
        report.verdict = "CANNOT BE CLEARED";
        if (report.neverHit > 0 && fewestLeft == report.neverHit)
            because(CauseNeverHit, report.neverHit,
                    std::to_string(report.neverHit) + " bricks never hit");
        else if (report.orbitRuns * 2 >= report.runs)
            because(CauseCircles, report.orbitRuns, circles);
        else if (report.timeUps * 2 >= report.runs)
            because(CauseTimeUp, report.timeUps,
                    "time up in " + std::to_string(report.timeUps) + " lives");
        else if (report.trappedRuns * 2 >= report.runs)
            because(CauseTrapped, report.trappedRuns,
                    "ball trapped in " + std::to_string(report.trappedRuns) + " runs");
    } else if (report.Circles()) {
        report.outcome = OutcomeCircles;
        report.cause = CauseCircles;
        report.causeCount = report.orbitRuns;  // 0 when only the ghosts found it
        report.verdict = circles;
    } else if (report.cleared * 2 < report.runs) {
        report.outcome = OutcomeHard;
        report.verdict = "hard";
    } else if (report.timeUps > 0 || report.worstServe > 0.8 * report.timeLimit) {
        report.outcome = OutcomeTightTime;
        report.verdict = "tight time";
    } else {
        report.outcome = OutcomeOk;
        report.verdict = "ok";
    }
    if (report.Circles() && report.verdict.find("CIRCLE") == std::string::npos)
        report.warnings.push_back(circles);
    if (!report.orbitExample.empty())
        report.warnings.push_back("a ball that circles, for one: " + report.orbitExample);
    if (report.ghostFrozen > 0)
        report.warnings.push_back("the ball can stand frozen off the cells (row,column) " +
                                  CellList(report.frozenCells) + ": " + report.frozenExample);
    if (report.ghostUnsettled > 0)
        report.warnings.push_back(std::to_string(report.ghostUnsettled) +
                                  " ghosts still flying after " + std::to_string(GhostSteps) +
                                  " steps without repeating: balls that may never come down");
    if (report.stalledRuns > 0)
        report.warnings.push_back("no brick broken and no ball at the paddle for " +
                                  std::to_string(int(StalledSeconds)) + " s in " +
                                  std::to_string(report.stalledRuns) + " runs");
    if (report.dryRuns > 0)
        report.warnings.push_back("no brick destroyed for " + std::to_string(int(DrySeconds)) +
                                  " s in " + std::to_string(report.dryRuns) + " runs");
    // A few runs alike are chance; fewer different ends than half the runs
    // make the figures rest on fewer samples than the runs say.
    if (report.runs > 1 && report.distinctRuns * 2 < report.runs && CountDestructible(level) > 0)
        report.warnings.push_back("the " + std::to_string(report.runs) + " runs ended in only " +
                                  std::to_string(report.distinctRuns) +
                                  " different ways: they count as fewer samples");
    return report;
}

void PrintReport(const std::vector<LevelReport>& reports, std::ostream& out) {
    // The file column as wide as the longest name given; names of levels cut to 22.
    int width = 5;
    for (const LevelReport& r : reports) width = std::max(width, int(r.file.size()));
    width = std::min(width, 200);
    char line[600];
    if (!reports.empty()) {
        const LevelReport& first = reports.front();
        const uint32_t last = first.firstSeed + uint32_t(std::max(first.runs, 1) - 1);
        std::snprintf(line, sizeof line, "seeds %u to %u\n", unsigned(first.firstSeed),
                      unsigned(last));
        out << line;
    }
    std::snprintf(line, sizeof line,
                  "%-*s  %-22s %7s %6s %6s %6s %5s %4s %4s %5s %5s %5s %5s %7s %6s  %s\n", width,
                  "level", "name", "cleared", "game", "serve", "worst", "limit", "lost", "tup",
                  "unhit", "orbit", "still", "diff", "ghosts", "cycles", "verdict");
    out << line;
    for (const LevelReport& r : reports) {
        char cleared[16], game[16] = "-";
        std::snprintf(cleared, sizeof cleared, "%d/%d", r.cleared, r.runs);
        if (r.cleared > 0) std::snprintf(game, sizeof game, "%.1f", r.medianSeconds);
        const std::string name = r.name.substr(0, 22);
        const std::string verdict = r.verdict.substr(0, 300);
        std::snprintf(line, sizeof line,
                      "%-*s  %-22s %7s %6s %6.1f %6.1f %5d %4d %4d %5d %5d %5d %5.1f %7d %6d  %s\n",
                      width, r.file.substr(0, 200).c_str(), name.c_str(), cleared, game,
                      r.medianServe, r.worstServe, r.timeLimit, r.ballsLost, r.timeUps, r.neverHit,
                      r.orbitRuns, r.stalledRuns, r.difficulty, r.ghosts, r.ghostOrbits,
                      verdict.c_str());
        out << line;
    }
}

bool ReadLevelForCheck(const std::string& path, LevelRecord& level, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot read the file";
        return false;
    }
    // read() and not the buffer's iterator, which throws at a failing read
    // (a folder opens as a file): the stream's bad bit says it instead.
    std::vector<uint8_t> bytes;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    if (file.bad()) {
        error = path + ": cannot read the file";
        return false;
    }
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
        TextError fault;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!LevelFromText(text, level, fault)) {
            error = FormatTextError(path, fault);
            return false;
        }
        return true;
    }
    // Longer files are played as the game reads them: their first record.
    if (bytes.size() < size_t(LevelRecordSize)) {
        error = path + ": " + std::to_string(bytes.size()) + " bytes, a level file holds " +
                std::to_string(LevelRecordSize);
        return false;
    }
    LevelFromBytes(bytes.data(), level);
    return true;
}
