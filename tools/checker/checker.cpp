// The level checker's runs on the scripted machine, their summary row, and
// the check command of the level tool.
#include "tools/checker/checker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "display/pages.h"
#include "game/balls.h"
#include "game/game.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/script/script.h"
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
    void Pass() {
        bool moved = std::memcmp(cells, game.level.cells, sizeof cells) != 0;
        for (int i = 1; i <= game.ballCount && !moved; ++i)
            moved = game.balls[i].y + game.balls[i].height >= game.paddleY - 2;
        if (moved)
            Reset();
        else
            ++still;
    }
};

}  // namespace

RunResult PlayLevel(const LevelRecord& level, const CheckSettings& settings, uint32_t seed) {
    RunResult result;
    Script script;
    script.Seed(seed).FrameRate(PassesPerSecond);
    // Each serve ends by its time limit at the latest.
    script.TimeLimitMs((double(level.timeLimit) + 30) * 1000 * (settings.lives + 1) + 60000);
    ComputerPlayer player(script, seed * 2654435761u + 12345);
    double launchMs = -1;
    bool lostThisServe = false;
    Stillness stillness;

    script.hand = [&](Script::HandMoment moment) {
        if (moment == Script::HandIdle) {
            if (game.lives == 0) return false;  // the game-over screen
            lostThisServe = false;
            return player.Turn(moment);
        }
        if (player.phase() == ComputerPlayer::PhasePlay) {
            if (game.bricksLeft == 0) {
                result.cleared = true;
                return false;
            }
            // Tested right after this frame: the serve that follows is a lost life.
            if (game.timeLeft <= 0) {
                result.timeUp = true;
                return false;
            }
            if (game.ballCount == 0 && !lostThisServe) {
                lostThisServe = true;
                ++result.ballsLost;
            }
            stillness.Pass();
            if (stillness.still >= TrappedSeconds * PassesPerSecond) result.trapped = true;
            if (stillness.still >= StalledSeconds * PassesPerSecond) {
                result.stalled = true;
                return false;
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
        launchMs = script.nowMs;
        stillness.Reset();
        while (PlayPass()) {
        }
    });
    if (launchMs >= 0) result.seconds = (script.nowMs - launchMs) / 1000;
    result.end = game.level;
    return result;
}

LevelReport CheckLevel(const LevelRecord& level, const CheckSettings& settings) {
    LevelReport report;
    report.name = LevelName(level);
    report.runs = settings.runs;
    report.timeLimit = level.timeLimit;
    std::vector<double> times;
    bool hit[FieldColumns][FieldRows] = {};
    int fewestLeft = CountDestructible(level);
    for (int run = 0; run < settings.runs; ++run) {
        const RunResult r = PlayLevel(level, settings, uint32_t(run + 1));
        if (r.cleared) times.push_back(r.seconds);
        report.ballsLost += r.ballsLost;
        report.trappedRuns += r.trapped ? 1 : 0;
        report.timeUps += r.timeUp ? 1 : 0;
        fewestLeft = std::min<int>(fewestLeft, CountDestructible(r.end));
        for (int c = 0; c < FieldColumns; ++c)
            for (int row = 0; row < FieldRows; ++row)
                if (r.end.cells[c][row] != level.cells[c][row]) hit[c][row] = true;
    }
    for (int c = 0; c < FieldColumns; ++c)
        for (int row = 0; row < FieldRows; ++row)
            if (IsDestructible(level.cells[c][row]) && !hit[c][row]) {
                ++report.neverHit;
                report.neverHitCells.emplace_back(c, row + 1);
            }

    report.cleared = int(times.size());
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        report.medianSeconds = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        report.worstSeconds = times.back();
    }

    if (report.cleared == 0) {
        // Bricks out of reach when the best run left nothing but bricks that
        // no run touched; otherwise the clock, or a ball that loops.
        report.verdict = "CANNOT BE CLEARED";
        if (report.neverHit > 0 && fewestLeft == report.neverHit)
            report.verdict += ": " + std::to_string(report.neverHit) + " bricks never hit";
        else if (report.timeUps * 2 >= report.runs)
            report.verdict += ": time up in " + std::to_string(report.timeUps) + " runs";
        else if (report.trappedRuns * 2 >= report.runs)
            report.verdict += ": ball trapped in " + std::to_string(report.trappedRuns) + " runs";
    } else if (report.cleared * 2 < report.runs) {
        report.verdict = "hard";
    } else if (report.worstSeconds > 0.8 * report.timeLimit) {
        report.verdict = "tight time";
    } else {
        report.verdict = "ok";
    }
    return report;
}

void PrintReport(const std::vector<LevelReport>& reports, std::ostream& out) {
    // The file column as wide as the longest name given; names of levels cut to 22.
    int width = 5;
    for (const LevelReport& r : reports) width = std::max(width, int(r.file.size()));
    width = std::min(width, 200);
    char line[400];
    std::snprintf(line, sizeof line, "%-*s  %-22s %7s %7s %6s %5s %5s %5s %7s  %s\n", width,
                  "level", "name", "cleared", "median", "worst", "limit", "lost", "unhit",
                  "trapped", "verdict");
    out << line;
    for (const LevelReport& r : reports) {
        char cleared[16], median[16] = "-", worst[16] = "-";
        std::snprintf(cleared, sizeof cleared, "%d/%d", r.cleared, r.runs);
        if (r.cleared > 0) {
            std::snprintf(median, sizeof median, "%.1f", r.medianSeconds);
            std::snprintf(worst, sizeof worst, "%.1f", r.worstSeconds);
        }
        const std::string name = r.name.substr(0, 22);
        std::snprintf(line, sizeof line, "%-*s  %-22s %7s %7s %6s %5d %5d %5d %7d  %s\n", width,
                      r.file.substr(0, 200).c_str(), name.c_str(), cleared, median, worst,
                      r.timeLimit, r.ballsLost, r.neverHit, r.trappedRuns, r.verdict.c_str());
        out << line;
    }
}

bool ReadLevelForCheck(const std::string& path, LevelRecord& level, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot read the file";
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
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
