// zelvanor-autoplay: a whole game played by the computer player and recorded,
// for the corpus of long recorded games (scripts/record-corpus.sh). The game
// runs from its real start on the scripted machine, in the current directory
// (a copy of the game's data): the title and the intro clicked through, the
// six prompts answered by typed keys, then the levels in order, the pause
// console opened at the passes asked for, and Esc held once the passes are
// played. The recording is the one the desktop's --timedemo replays.
//   zelvanor-autoplay OUT.zrec [--seed N] [--level N] [--speed TEXT]
//       [--effect TEXT] [--passes N] [--console PASS CODE,CODE...]...
//   zelvanor-autoplay --code N      prints level N's password
//   zelvanor-autoplay --survey FILE tells what a recorded game met (run in the data)
// Prints one line: the passes played and what the game met on the way.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/state.h"
#include "levels/codes.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#include "tests/support/support.h"
#include "tools/checker/player.h"

namespace {

struct ConsoleVisit {
    long pass;
    std::vector<std::string> codes;
};

struct Plan {
    std::string out;
    uint32_t seed = 1;
    uint16_t level = 0;
    std::string speed, effect;
    long passes = 70 * 60;
    std::vector<ConsoleVisit> visits;
};

// What the game met, for the corpus's account of itself.
struct Seen {
    std::set<int> brickKindsHit;                // a cell of that kind changed
    std::set<int> brickKindsOn;                 // on the fields played
    bool fasterMet = false, slowerMet = false;  // a ball's speed changed in flight
    std::set<int> wallsMet;                     // levels with walls played
    std::set<int> capsulesCaught;
    std::set<int> capsulesFallen;
    std::set<int> levels;
    bool cannon = false, flying = false, shotsFired = false;
};

const char* const CapsuleNames[] = {"life",       "two lives", "wider",  "narrower",
                                    "extra ball", "lose ball", "cannon", "flying"};
const char* const KindNames[] = {"",      "plain", "plain", "plain",  "solid",  "multi",
                                 "multi", "multi", "multi", "faster", "slower", "explosive"};

std::string KindName(int kind) {
    if (kind < BrickBonus) return KindNames[kind];
    return kind <= BrickBonus + 9 ? "bonus" : "wall";
}

std::string CapsuleName(int kind) {
    return kind < CapsulePoints ? CapsuleNames[kind] : std::to_string((kind - 8) * 100) + " points";
}

// The game looked at after each pass of play: what changed since the last look.
class Survey {
  public:
    void Look() {
        // A new level's field and capsules are no bricks hit or capsules caught.
        if (game.levelNumber != level_) cellsKnown_ = false;
        // Balls that close up their slots are no speeds changed.
        const bool speedsKnown = cellsKnown_ && game.ballCount == ballCount_;
        ballCount_ = game.ballCount;
        level_ = game.levelNumber;
        seen_.levels.insert(game.levelNumber);
        if (game.paddleMode == PaddleCannon) seen_.cannon = true;
        if (game.paddleMode == PaddleFlying) seen_.flying = true;
        for (int i = 1; i <= MaxShots; ++i)
            if (game.shots[i].active) seen_.shotsFired = true;
        for (int c = 0; c < FieldColumns; ++c)
            for (int r = 0; r < FieldRows; ++r) {
                const uint8_t now = game.level.cells[c][r];
                if (cellsKnown_ && cells_[c][r] != now && cells_[c][r] != 0)
                    seen_.brickKindsHit.insert(cells_[c][r]);
                if (now > BrickBonus + 9) seen_.wallsMet.insert(game.levelNumber);
                if (now != 0) seen_.brickKindsOn.insert(now);
                cells_[c][r] = now;
            }
        for (int i = 1; i <= MaxCapsules; ++i) {
            const Capsule& now = game.capsules[i];
            if (cellsKnown_ && capsules_[i].active && !now.active) {
                const Capsule& was = capsules_[i];
                (was.y + was.height + was.speed < 199 ? seen_.capsulesCaught : seen_.capsulesFallen)
                    .insert(was.kind);
            }
            capsules_[i] = now;
        }
        for (int i = 1; i <= game.ballCount; ++i) {
            // A speed brick's change, not a serve's or another ball's slot.
            const double speed = game.balls[i].speed, was = speeds_[i];
            if (speedsKnown && speed != was) {
                if (speed == std::min(was * 1.1, 2 * game.baseSpeed)) seen_.fasterMet = true;
                if (speed == std::max(was * 0.9, game.baseSpeed / 2)) seen_.slowerMet = true;
            }
            speeds_[i] = game.balls[i].speed;
        }
        cellsKnown_ = true;
    }

    const Seen& seen() const { return seen_; }

  private:
    Seen seen_;
    uint8_t cells_[FieldColumns][FieldRows] = {};
    bool cellsKnown_ = false;
    uint16_t level_ = 0;
    uint8_t ballCount_ = 0;
    double speeds_[MaxBalls + 1] = {};
    Capsule capsules_[MaxCapsules + 1] = {};
};

class Autoplay {
  public:
    Autoplay(Script& script, const Plan& plan)
        : script_(script), plan_(plan), player_(script, plan.seed) {
        answers_ = {
            "AUTO", plan.level ? MakeLevelCode(plan.level) : "", plan.speed, plan.effect, "", ""};
    }

    bool Turn(Script::HandMoment moment) {
        switch (stage_) {
            case StageStart:
                // The title waits over frames, the intro over idle turns: every
                // turn the button changes, which clicks through both.
                if (PageHasText(script_.Screen(), "NOM ? ")) {
                    script_.ButtonsNow(ButtonsNone);
                    stage_ = StageTyping;
                    return true;
                }
                down_ = !down_;
                script_.ButtonsNow(down_ ? ButtonsLeft : ButtonsNone);
                return true;
            case StageTyping:
                // Each idle turn of a prompt takes one key.
                if (moment == Script::HandIdle) TypeNext();
                return true;
            case StageConsole:
                if (moment == Script::HandIdle)
                    ConsoleNext();
                else if (steps_.empty())
                    stage_ = StagePlay;
                return true;
            case StageEnding:
                if (moment == Script::HandIdle) {
                    down_ = !down_;
                    script_.ButtonsNow(down_ ? ButtonsLeft : ButtonsNone);
                }
                return true;
            case StagePlay:
                break;
        }
        player_.Turn(moment);
        if (moment != Script::HandFrame || player_.phase() != ComputerPlayer::PhasePlay)
            return true;
        survey_.Look();
        ++passes_;
        if (nextVisit_ < plan_.visits.size() && passes_ >= plan_.visits[nextVisit_].pass) {
            OpenConsole(plan_.visits[nextVisit_++].codes);
        } else if (passes_ >= plan_.passes) {
            // Seen at the end of this pass: the game goes to the score table.
            script_.ButtonsNow(ButtonsNone);
            script_.ScanCodeNow(ScanEsc);
            stage_ = StageEnding;
        }
        return true;
    }

    long passes() const { return passes_; }
    const Seen& seen() const { return survey_.seen(); }

  private:
    enum Stage { StageStart, StageTyping, StagePlay, StageConsole, StageEnding };

    void TypeNext() {
        if (typed_ == answers_[answer_].size()) {
            script_.KeyNow(13);
            typed_ = 0;
            if (++answer_ == answers_.size()) stage_ = StagePlay;
            return;
        }
        script_.KeyNow(uint8_t(answers_[answer_][typed_++]));
    }

    // The console: the right button pressed in play opens it; let go, each
    // code typed and confirmed, then pressed and let go again to close it. A
    // level jump ends it by itself, at the serve of the level jumped to.
    void OpenConsole(const std::vector<std::string>& codes) {
        held_ = player_.holds();
        script_.ButtonsNow(ButtonsRight);
        steps_.clear();
        steps_.push_back(-ButtonsNone);
        bool jumps = false;
        for (const std::string& code : codes) {
            for (char c : code) steps_.push_back(uint8_t(c));
            steps_.push_back(13);
            if (code.rfind("BAXE", 0) == 0) {
                jumps = true;
                break;
            }
        }
        if (!jumps) {
            steps_.push_back(-ButtonsRight);
            steps_.push_back(-(held_ ? ButtonsLeft : ButtonsNone));
        }
        step_ = 0;
        stage_ = StageConsole;
    }

    void ConsoleNext() {
        if (step_ == steps_.size()) {
            steps_.clear();
            stage_ = StagePlay;
            player_.Turn(Script::HandIdle);  // a jump's serve: the player's own wait
            return;
        }
        const int step = steps_[step_++];
        if (step > 0)
            script_.KeyNow(uint8_t(step));
        else
            script_.ButtonsNow(uint16_t(-step));
        if (step_ == steps_.size() && step <= 0) {
            steps_.clear();
            stage_ = StagePlay;
        }
    }

    Script& script_;
    const Plan& plan_;
    ComputerPlayer player_;
    Stage stage_ = StageStart;
    bool down_ = false;
    bool held_ = false;
    std::vector<std::string> answers_;
    size_t answer_ = 0, typed_ = 0;
    std::vector<int> steps_;  // a key, or minus a button state
    size_t step_ = 0;
    size_t nextVisit_ = 0;
    long passes_ = 0;
    Survey survey_;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "zelvanor-autoplay: %s\nusage: zelvanor-autoplay OUT.zrec [--seed N] [--level N] "
                 "[--speed TEXT] [--effect TEXT] [--passes N] [--console PASS CODE,CODE...]...\n",
                 why);
    std::exit(2);
}

Plan ReadPlan(int argc, char** argv) {
    Plan plan;
    if (argc < 2) Usage("no recording named");
    if (std::string(argv[1]) == "--code" && argc == 3) {
        // The password of a level, for a hand that types it elsewhere.
        std::printf("%s\n", MakeLevelCode(uint16_t(std::atoi(argv[2]))).c_str());
        std::exit(0);
    }
    plan.out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("no value after " + name).c_str());
            return argv[++i];
        };
        auto number = [&]() -> long {
            const std::string text = value();
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != 0 || n < 0) Usage(("not a number: " + text).c_str());
            return n;
        };
        if (name == "--seed") {
            plan.seed = uint32_t(number());
        } else if (name == "--level") {
            plan.level = uint16_t(number());
        } else if (name == "--speed") {
            plan.speed = value();
        } else if (name == "--effect") {
            plan.effect = value();
        } else if (name == "--passes") {
            plan.passes = number();
        } else if (name == "--console") {
            ConsoleVisit visit;
            visit.pass = number();
            std::string list = value();
            for (char& c : list)
                if (c == ',') c = ' ';
            std::istringstream codes(list);
            for (std::string code; codes >> code;) visit.codes.push_back(code);
            plan.visits.push_back(visit);
        } else {
            Usage(("unknown option " + name).c_str());
        }
    }
    return plan;
}

std::string Listed(const std::set<int>& kinds, std::string (*name)(int)) {
    std::set<std::string> names;
    for (int kind : kinds) names.insert(name(kind));
    std::string text;
    for (const std::string& n : names) {
        if (!text.empty()) text += ", ";
        text += n;
    }
    return text.empty() ? "none" : text;
}

}  // namespace

void Report(const std::string& name, long passes, const Seen& seen) {
    std::string levels;
    for (int level : seen.levels) {
        if (!levels.empty()) levels += ' ';
        levels += std::to_string(level);
    }
    std::printf(
        "%s: passes of play %ld (%.0f s), score %d, levels %s; bricks on the fields: %s; hit: %s; "
        "balls sped up %s, slowed %s; walls on levels: %s; capsules caught: %s; fallen: %s; "
        "cannon %s%s; flying paddle %s\n",
        name.c_str(), passes, passes / 70.0, game.score, levels.c_str(),
        Listed(seen.brickKindsOn, KindName).c_str(), Listed(seen.brickKindsHit, KindName).c_str(),
        seen.fasterMet ? "yes" : "no", seen.slowerMet ? "yes" : "no",
        Listed(seen.wallsMet, [](int l) { return std::to_string(l); }).c_str(),
        Listed(seen.capsulesCaught, CapsuleName).c_str(),
        Listed(seen.capsulesFallen, CapsuleName).c_str(), seen.cannon ? "yes" : "no",
        seen.shotsFired ? " (fired)" : "", seen.flying ? "yes" : "no");
}

void RunRecordedGame(Script& script) {
    script.TimeLimitMs(4 * 3600 * 1000.0);
    const ScriptEnd end = script.Run([] { RunGame(); });
    if (end != ScriptEnded || script.exitCode != 0) {
        std::fprintf(stderr,
                     "zelvanor-autoplay: the game did not end at its score table (%d, exit %d)%s\n",
                     int(end), script.exitCode, script.errorOutput.c_str());
        std::exit(1);
    }
}

// A recorded game (a browser's too) replayed here and looked at after each
// pass of a level, for the same account of what it met.
int SurveyRecording(const std::string& path) {
    std::string error;
    if (!BeginReplay(path, "zelvanor", false, error)) {
        std::fprintf(stderr, "zelvanor-autoplay: %s\n", error.c_str());
        return 1;
    }
    Script script;
    Survey survey;
    long passes = 0;
    script.onFrame = [&](uint64_t) {
        if (game.levelNumber == 0 || game.ballCount == 0) return true;
        survey.Look();
        ++passes;
        return true;
    };
    RunRecordedGame(script);
    Report(path, passes, survey.seen());
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--survey") return SurveyRecording(argv[2]);
    const Plan plan = ReadPlan(argc, argv);
    std::string error;
    if (!BeginRecording(plan.out, "zelvanor", ZELVANOR_VERSION, 70, error)) {
        std::fprintf(stderr, "zelvanor-autoplay: %s\n", error.c_str());
        return 1;
    }
    Script script;
    script.Seed(plan.seed).Today(4, 1, 2027).StartTime(10, 0, 0);
    Autoplay hand(script, plan);
    script.hand = [&](Script::HandMoment moment) { return hand.Turn(moment); };
    RunRecordedGame(script);
    Report(plan.out, hand.passes(), hand.seen());
    return 0;
}
