// Short games recorded on the scripted machine, and recordings rewritten.
#include "hall/tests/games.h"

#include <unistd.h>

#include <filesystem>

#include "game/game.h"
#include "game/state.h"
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

std::vector<uint8_t> RecordShortGame(const std::string& packDir, const std::string& name,
                                     uint16_t launchX, std::string& error) {
    TempDir dir;
    fs::copy(packDir, dir.path, fs::copy_options::recursive);
    ResetGameState();
    const std::string path = dir.path + "/game.zrec";
    if (!BeginRecording(path, "zelvanor", ZELVANOR_VERSION, 70, error)) return {};
    Script s;
    s.At(500).Click();
    s.At(3000).Click();
    s.At(4000).TypeLine(name);
    for (int i = 0; i < 5; ++i) s.TypeLine("");
    s.At(6000).Click();  // the level's title
    s.At(7000).Click();  // READY ?
    s.At(7500).Mouse(launchX, 190);
    s.At(8000).Click();  // the launch
    // Esc held through a serve: the first pass that ends sees it.
    s.At(9000).EscDown();
    for (double at : {9500, 10500, 11500}) s.At(at).Click();
    s.At(12500).EscUp();
    s.At(13500).Click();  // the score table
    s.At(15000).Click();
    const ScriptEnd end = s.Run([] {
        SetSummaryReader([] { return ProgramSummary{game.score, game.levelNumber, game.lives}; });
        RunGame();
    });
    if (end != ScriptEnded || s.exitCode != 0) {
        error = "the game did not end at its table: end " + std::to_string(end) + ", code " +
                std::to_string(s.exitCode) + ", " + s.errorOutput;
        return {};
    }
    return ReadFileBytes(path);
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
