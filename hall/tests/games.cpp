// Short games recorded on the scripted machine, and recordings rewritten.
#include "hall/tests/games.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "game/game.h"
#include "game/state.h"
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/script/script.h"

namespace fs = std::filesystem;

namespace {

// A copy of the pack the games are recorded in, made once for each pack
// and removed at the program's end: the game writes its score file where it
// runs, and that must never be in the pack.
std::string CopyOf(const std::string& packDir) {
    static std::map<std::string, std::string> copies;
    auto it = copies.find(packDir);
    if (it != copies.end()) return it->second;
    std::string pattern = (fs::temp_directory_path() / "zelvanor-hall-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    fs::copy(packDir, pattern, fs::copy_options::recursive);
    if (copies.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const auto& [pack, copy] : copies) fs::remove_all(copy, ignored);
        });
    copies[packDir] = pattern;
    return pattern;
}

// The copy as the current directory while it lives, left as it was found.
struct InCopy {
    explicit InCopy(const std::string& packDir)
        : previous(fs::current_path()), path(CopyOf(packDir)) {
        fs::current_path(path);
    }
    ~InCopy() {
        std::error_code ignored;
        fs::remove(path + "/zelvanor.top", ignored);
        fs::remove(path + "/game.zrec", ignored);
        fs::current_path(previous, ignored);
    }
    fs::path previous;
    std::string path;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

namespace {

// The prompts answered, the level started and the ball launched from x.
void StartPlay(Script& s, const std::string& name, uint16_t launchX) {
    s.At(500).Click();
    s.At(3000).Click();
    s.At(4000).TypeLine(name);
    for (int i = 0; i < 5; ++i) s.TypeLine("");
    s.At(6000).Click();  // the level's title
    s.At(7000).Click();  // READY ?
    s.At(7500).Mouse(launchX, 190);
    s.At(8000).Click();  // the launch
}

// Esc held through a serve (the first pass that ends sees it), then the
// score table closed.
void EndPlay(Script& s, double at) {
    s.At(at).EscDown();
    for (double later : {500, 1500, 2500}) s.At(at + later).Click();
    s.At(at + 3500).EscUp();
    s.At(at + 4500).Click();  // the score table
    s.At(at + 6000).Click();
}

std::vector<uint8_t> Record(const std::string& packDir, Script& s, std::string& error) {
    InCopy dir(packDir);
    ResetGameState();
    const std::string path = dir.path + "/game.zrec";
    if (!BeginRecording(path, "zelvanor", ZELVANOR_VERSION, 70, error)) return {};
    const ScriptEnd end = s.Run([] { RunGame(); });
    if (end != ScriptEnded || s.exitCode != 0) {
        error = "the game did not end at its table: end " + std::to_string(end) + ", code " +
                std::to_string(s.exitCode) + ", " + s.errorOutput;
        return {};
    }
    return ReadAll(path);
}

}  // namespace

std::vector<uint8_t> RecordShortGame(const std::string& packDir, const std::string& name,
                                     uint16_t launchX, std::string& error) {
    Script s;
    StartPlay(s, name, launchX);
    EndPlay(s, 9000);
    return Record(packDir, s, error);
}

std::vector<uint8_t> RecordGameOfHand(const std::string& packDir, const std::string& name,
                                      uint32_t hand, std::string& error) {
    // The pointer's places beyond 299 all hold the paddle at the right wall.
    Script s;
    StartPlay(s, name, uint16_t(hand % 300));
    s.At(9000).Mouse(uint16_t(hand / 300 % 300), 190);
    EndPlay(s, 10500);
    return Record(packDir, s, error);
}

std::vector<uint8_t> RecordLongGame(const std::string& packDir, const std::string& name,
                                    double minutes, std::string& error) {
    Script s;
    s.TimeLimitMs(minutes * 60000 + 120000);
    StartPlay(s, name, 160);
    // A player who follows the first ball with the paddle's middle, and
    // presses now and then to launch a ball served again.
    uint64_t calls = 0;
    s.hand = [&s, &calls](Script::HandMoment) {
        if (s.nowMs < 8500) return true;  // the prompts and the launch are the timeline's
        if (game.ballCount > 0) {
            const int x = int(game.balls[1].x) + game.balls[1].width / 2 - game.paddleWidth / 2;
            s.PointerNow(uint16_t(x < 0 ? 0 : x > 639 ? 639 : x), 190);
        }
        s.ButtonsNow(++calls % 64 < 4 ? ButtonsLeft : ButtonsNone);
        return true;
    };
    EndPlay(s, 8000 + minutes * 60000);
    return Record(packDir, s, error);
}

std::vector<Answer> AnswersOf(const Recording& recording) {
    std::vector<Answer> answers;
    AnswerReader reader(recording.body);
    for (Answer a = reader.Take(); a.kind != AnswerEnd; a = reader.Take()) answers.push_back(a);
    return answers;
}

void SetAnswers(Recording& recording, const std::vector<Answer>& answers) {
    AnswerWriter writer;
    for (const Answer& a : answers) writer.Put(a);
    recording.answerCount = writer.Count();
    recording.body = writer.Finish();
}

std::vector<uint8_t> Rewritten(const std::vector<uint8_t>& bytes, void (*change)(Recording&)) {
    Recording recording;
    std::string error;
    if (!ParseRecording(bytes.data(), bytes.size(), recording, error)) return {};
    change(recording);
    return EncodeRecording(recording);
}
