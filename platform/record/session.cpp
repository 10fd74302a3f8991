// The recorded game in progress or played back: the answers kept or given,
// the data files the game read, the file written at the end, and the replay's
// end checked against the recorded one.
#include "platform/record/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/files/save_whole.h"
#include "platform/pc/host.h"
#include "platform/platform.h"

namespace {

enum Mode { ModeOff, ModeRecording, ModeReplaying };

struct Session {
    Mode mode = ModeOff;
    bool timed = false;
    bool finished = false;  // the end was written or checked: nothing more happens
    bool stoppedByViewer = false;
    bool windowClosed = false;  // the recorded game ends by the window
    bool endReached = false;    // replaying: the recorded end was reached, and matched
    // Recording one of the last games the game keeps, in this directory.
    bool keeping = false;
    std::string keptDirectory;
    int keep = 0;
    std::string path;
    std::string program = "zelvanor";
    WholeSave file;  // recording: the file written aside, put in place at the end
    Recording recording;
    AnswerWriter writer;
    std::unique_ptr<AnswerReader> reader;
    std::set<std::string>
        created;  // recording: the files the game wrote; replaying: the recorded game's
    double idleCarry = 0;
    uint32_t draws = 0;  // random numbers drawn since the last frame
    uint32_t frames = 0;
    // The screen's checksums: where the last one was taken, and (replaying)
    // the last pass whose screen was the recorded one.
    uint32_t screenFrame = 0;
    uint16_t screenLevel = 0;
    uint32_t alikeFrame = 0;
    // Replaying: the first pass whose random draws were not the recorded
    // ones, told at the next screen check (0: none yet), and its figures.
    uint32_t drawsFrame = 0;
    uint32_t drawsNow = 0;
    uint32_t drawsRecorded = 0;
    bool rulesTold = false;
    bool timeStarted = false;  // recording: the machine's time at the first answer
    double startMs = 0;
    uint64_t bytesRead = 0;  // replaying: what the recorded reads have given so far
    uint64_t idleMs = 0;     // replaying: the recorded idle time given so far
    // Replaying: the console lines the game confirmed so far, and whether it
    // answered its prompts, against what the recording says of itself.
    size_t consoleSeen = 0;
    bool startAnswered = false;
    std::chrono::steady_clock::time_point start;
};

Session session;
// ReplayedPlay(): kept past the session's end, which the scripted machine
// reaches before its caller reads it.
uint64_t playSum = 0;
// ReplayedOpening(): the play's checksum once OpeningSeconds of it were checked.
uint64_t openingSum = 0;
bool openingTaken = false;
uint32_t playStart = 0;  // the pass of the play's first check; 0: none yet

ProgramSummary (*summaryReader)() = nullptr;

// A name or text from the recording as a message shows it: control bytes
// (a line break, the 0 between a rename's names) written as \xNN, so a
// message stays one line whatever the file holds.
std::string Shown(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// One line on stderr, then the end with exit code 1. Nothing is checked or written after it.
[[noreturn]] void Stop(const std::string& why) {
    session.finished = true;
    PlatformError(session.program + ": " + session.path + ": " + why);
    EndProgram(1);
}

// A data file as it is here. Only a regular file counts: a device or a pipe
// named by a hand-made recording would never end (or never stop growing).
DataFile Describe(const std::string& name) {
    DataFile file;
    file.name = name;
    struct stat info;
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return file;
    std::ifstream in(name, std::ios::binary);
    if (!in) return file;
    uint64_t checksum = Checksum(nullptr, 0);
    uint64_t size = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const size_t got = static_cast<size_t>(in.gcount());
        checksum = Checksum(reinterpret_cast<const uint8_t*>(buffer), got, checksum);
        size += got;
    }
    file.present = true;
    file.size = static_cast<uint32_t>(size);
    file.checksum = checksum;
    return file;
}

// A data name as the game gives it: relative to the game directory and
// staying inside it, of printable bytes.
bool DataNameInside(std::string_view name) {
    // Windows takes a backslash between names too, and a ':' names a drive ("C:")
    // or a file's stream: a recording made anywhere is read the same way everywhere.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == ':') return false;
    }
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

const DataFile* FindData(std::string_view name) {
    for (const DataFile& file : session.recording.data)
        if (file.name == name) return &file;
    return nullptr;
}

ProgramSummary Summary() {
    return summaryReader ? summaryReader() : ProgramSummary{};
}

StatusFigures StatusNow() {
    const ProgramSummary summary = Summary();
    return {summary.score, summary.level, summary.lives, summary.timeLeft};
}

RecordingEnd EndHere(EndHow how, uint16_t exitCode) {
    RecordingEnd end;
    end.how = how;
    end.exitCode = exitCode;
    end.frames = session.frames;
    if (summaryReader) {
        ProgramSummary summary = summaryReader();
        end.score = summary.score;
        end.level = summary.level;
        end.lives = summary.lives;
    }
    end.pageChecksum = Checksum(ScreenMemory(), 64000);
    return end;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::string Describe(const RecordingEnd& end) {
    return "score " + std::to_string(end.score) + ", level " + std::to_string(end.level) +
           ", lives " + std::to_string(end.lives) + ", " + std::to_string(end.frames) +
           " frames, page 0 " + Hex(end.pageChecksum);
}

// The number of a kept game's file name, "partie-NNNNNN.zrec"; -1 for any other name.
int64_t KeptNumber(std::string_view name) {
    constexpr std::string_view prefix = "partie-", suffix = ".zrec";
    // At most 18 digits: the number and the next one fit.
    if (name.size() <= prefix.size() + suffix.size() ||
        name.size() > prefix.size() + suffix.size() + 18 ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return -1;
    int64_t number = 0;
    for (char c : name.substr(prefix.size(), name.size() - prefix.size() - suffix.size())) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The kept games of the directory, oldest first.
std::vector<std::pair<int64_t, std::string>> KeptGamesIn(const std::string& directory) {
    std::vector<std::pair<int64_t, std::string>> games;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(directory, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (int64_t number = KeptNumber(name); number >= 0) games.emplace_back(number, name);
    }
    std::sort(games.begin(), games.end());
    return games;
}

std::string KeptName(const std::string& directory, int64_t number) {
    char name[40];
    std::snprintf(name, sizeof name, "partie-%06lld.zrec", static_cast<long long>(number));
    return directory + "/" + name;
}

// The recording put in place as the newest kept game, then the oldest beyond
// the number kept removed: only once the new one is whole in place, so a
// full disk costs this game alone.
void KeepGame(const std::vector<uint8_t>& bytes) {
    SaveWrite(session.file, bytes.data(), bytes.size());
    auto games = KeptGamesIn(session.keptDirectory);
    int64_t number = games.empty() ? 1 : games.back().first + 1;
    SaveFailure failure;
    for (int tries = 0;; ++tries, ++number) {
        // A name taken meanwhile (another game ending at once): the next one.
        const SavePut put =
            tries < 1000 ? SavePutAs(session.file, KeptName(session.keptDirectory, number), failure)
                         : SaveFailed;
        if (put == SavePlaced) break;
        if (put == SaveNameTaken) continue;
        SaveAbandon(session.file);
        PlatformError(session.program + ": cannot keep this game in " + session.keptDirectory +
                      "/: " + std::strerror(failure.error != 0 ? failure.error : EEXIST));
        return;
    }
    games = KeptGamesIn(session.keptDirectory);
    std::error_code ec;
    for (size_t i = 0; i + static_cast<size_t>(session.keep) < games.size(); ++i)
        std::filesystem::remove(session.keptDirectory + "/" + games[i].second, ec);
}

uint16_t WriteRecording(uint16_t exitCode) {
    Recording& r = session.recording;
    std::vector<DataFile> data;
    for (const DataFile& file : r.data)
        if (!session.created.count(file.name)) data.push_back(file);
    r.data = std::move(data);
    r.answerCount = session.writer.Count();
    r.body = session.writer.Finish();
    r.end = EndHere(session.windowClosed ? EndByWindow : EndByProgram, exitCode);
    if (session.timeStarted)
        r.facts.lengthMs =
            static_cast<uint64_t>(std::max(0.0, TheHost().NowMs() - session.startMs));
    std::vector<uint8_t> bytes = EncodeRecording(r);
    if (session.keeping) {
        if (summaryReader && r.end.level == 0)
            SaveAbandon(session.file);
        else
            KeepGame(bytes);
        return exitCode;
    }
    SaveWrite(session.file, bytes.data(), bytes.size());
    SaveFailure failure;
    if (SaveEnd(session.file, failure)) return exitCode;
    PlatformError(session.program + ": cannot write the recording " + session.path + ": " +
                  std::strerror(failure.error));
    return exitCode != 0 ? exitCode : 1;
}

// Where the replay is, in the game's time as a player counts it: "1 min 12 s of play".
std::string PlayTime(uint32_t frames) {
    const uint32_t rate = session.recording.frameRate > 0 ? session.recording.frameRate : 70;
    const uint32_t seconds = frames / rate;
    std::string text = seconds >= 60 ? std::to_string(seconds / 60) + " min " : "";
    return text + std::to_string(seconds % 60) + " s of play";
}

std::string VersionNote();

// The first pass whose random draws were not the recorded ones, for the
// technical line.
std::string DrawsNote() {
    if (session.drawsFrame == 0) return "";
    return "; the random draws first differed at pass " + std::to_string(session.drawsFrame) +
           " (" + std::to_string(session.drawsNow) + " where the recording holds " +
           std::to_string(session.drawsRecorded) + ")";
}

// Replaying: the game has gone another way than the recorded one. Two lines:
// what a player would see (when, on which level, what differs), then what
// the replay found (the pass, the answers, the checksums) for whoever looks
// into it. Exit code 1.
[[noreturn]] void OutOfStep(
    const std::string& detail,
    const std::string& what = "the game goes another way than the recording",
    const std::string& words = "", const std::string& at = "") {
    session.finished = true;
    const std::string where =
        " at " + PlayTime(session.frames) +
        (summaryReader ? ", level " + std::to_string(Summary().level) : std::string());
    const std::string head = session.program + ": " + session.path + ": ";
    PlatformError(head + what + where + (words.empty() ? "" : " (" + words + ")"));
    PlatformError(head + "out of step " +
                  (at.empty() ? "at pass " + std::to_string(session.frames) : at) + ": " + detail +
                  DrawsNote() + VersionNote());
    EndProgram(1);
}

// What differs on the status line, as the player reads it there (the lives
// as the balls in reserve it shows); empty when nothing does.
std::string StatusDifference(const StatusFigures& now, const StatusFigures& recorded,
                             bool withTime) {
    std::string words;
    // "the score reads 77 where it read 70"
    auto differs = [&](const char* item, const char* verb, const char* pronoun, int32_t a,
                       int32_t b) {
        if (a == b) return;
        words += (words.empty() ? "" : ", ") + std::string(item) + " " + verb + " " +
                 std::to_string(a) + " where " + pronoun + " read " + std::to_string(b);
    };
    differs("the score", "reads", "it", now.score, recorded.score);
    differs("the lives", "read", "they", now.lives - 1, recorded.lives - 1);
    differs("the level", "reads", "it", now.level, recorded.level);
    if (withTime) differs("the time", "reads", "it", now.timeLeft, recorded.timeLeft);
    return words;
}

// What the program asked, as a person reads it: the two halves of a packed
// value apart, a unit where there is one.
std::string AskedText(AnswerKind kind, uint32_t value) {
    const std::string low = std::to_string(value & 0xffff), high = std::to_string(value >> 16);
    switch (kind) {
        case AnswerSensitivity:
            return low + " across, " + high + " down";
        case AnswerSetPosition:
            return "at x " + low + ", y " + high;
        case AnswerFrame:
            return "after " + std::to_string(value) + " random draws";
        case AnswerWait:
            return "of " + std::to_string(value) + " ms";
        case AnswerFileRead:
            return value == 0 ? "of a record" : value == 1 ? "of up to n bytes" : "of n bytes";
        case AnswerFileCreate:
            return value == 1 ? "that must be new" : "that may replace a file";
        default:
            return "of " + std::to_string(value);
    }
}

// How a game ended, for a message: the exit code is named whenever it is
// not the window's own 0, so two different ends never read the same.
std::string Ending(const RecordingEnd& end) {
    const std::string code = "exit code " + std::to_string(end.exitCode);
    if (end.how != EndByWindow) return "with " + code;
    return end.exitCode == 0 ? "by the window" : "by the window, with " + code;
}

// The replay has come to the recorded end: is the game where it was then?
uint16_t CheckEnd(EndHow how, uint16_t exitCode) {
    const RecordingEnd& recorded = session.recording.end;
    RecordingEnd now = EndHere(how, exitCode);
    const char* otherwise = "the game ends otherwise than the recording";
    if (now.how != recorded.how || now.exitCode != recorded.exitCode)
        OutOfStep(
            "the game ends " + Ending(now) + " where the recorded game ended " + Ending(recorded),
            otherwise, "", "at the end");
    if (now != recorded) {
        const StatusFigures a{now.score, now.level, now.lives, 0};
        const StatusFigures b{recorded.score, recorded.level, recorded.lives, 0};
        std::string words = StatusDifference(a, b, false);
        if (words.empty()) words = "what it shows last is not the recorded picture";
        OutOfStep(Describe(now) + " where the recorded game had " + Describe(recorded), otherwise,
                  words, "at the end");
    }
    // A pass whose chance went otherwise after the last screen check.
    if (session.drawsFrame != 0)
        OutOfStep("the end is the recorded one", "the game goes another way than the recording",
                  "chance went another way, though the screen is the same so far", "at the end");
    session.endReached = true;
    if (session.timed) {
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - session.start).count();
        std::printf(
            "timedemo: passes %u, seconds %.3f, passes per second %.0f, score %d, level %u, "
            "lives %u, page 0 %s\n",
            now.frames, seconds, seconds > 0 ? now.frames / seconds : 0.0, now.score, now.level,
            now.lives, Hex(now.pageChecksum).c_str());
        std::fflush(stdout);
    }
    return 0;
}

std::string VersionNote() {
    std::string version = ZELVANOR_VERSION;
    if (session.recording.version == version) return "";
    return " (recorded by version " + Shown(session.recording.version) + ", this is " + version +
           ")";
}

std::string Hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

// A screen's part of the play's checksum, 8 bytes at a step: taken once a
// second beside the screen's own, it must cost a replay little. (`size` a
// multiple of 8.)
uint64_t PlayChecksum(const uint8_t* data, size_t size, uint64_t sum) {
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, data + at, 8);
        sum = (sum ^ word) * 0x9e3779b97f4a7c15ull;
        sum ^= sum >> 32;
    }
    return sum;
}

// Page 0's checksum and the status line at a frame, every second of play
// (every four seconds before format 5) and at each level's start, so that a
// replay whose picture strays (a brick worth other points, a ball gone
// faster) is stopped where it strays, in the player's words, not only at an
// end that may well come out the same.
void CheckScreen() {
    if (session.mode == ModeOff || session.finished ||
        session.recording.format < FirstFormatWithScreens)
        return;
    const uint32_t rate = session.recording.frameRate > 0 ? session.recording.frameRate : 70;
    const uint32_t every = session.recording.format >= FirstFormatWithFacts ? rate : 4 * rate;
    const uint16_t level = Summary().level;
    if (level == session.screenLevel && session.frames - session.screenFrame < every) return;
    session.screenLevel = level;
    session.screenFrame = session.frames;
    const uint64_t sum = Checksum(ScreenMemory(), 64000);
    const uint32_t folded = static_cast<uint32_t>(sum ^ (sum >> 32));
    const StatusFigures status = StatusNow();
    if (IsRecording()) {
        PutAnswer(AnswerScreen, folded);
        PutAnswer(AnswerStatus, 0, 0, EncodeStatus(status));
        return;
    }
    // The play starts at its first level (the title before it is no play,
    // and its length a copier's to change). The status line is drawn at y 2
    // in the 5-pixel font: the play is the rows below it and the figures,
    // not the name.
    if (status.level != 0) {
        if (playStart == 0) playStart = session.frames;
        constexpr size_t StatusRows = 8;
        playSum =
            PlayChecksum(ScreenMemory() + StatusRows * 320, 64000 - StatusRows * 320, playSum);
        const std::string figures = EncodeStatus(status);
        playSum =
            Checksum(reinterpret_cast<const uint8_t*>(figures.data()), figures.size(), playSum);
        if (!openingTaken && session.frames - playStart >= OpeningSeconds * rate) {
            openingTaken = true;
            openingSum = playSum;
        }
    }
    const uint32_t recordedSum = TakeAnswer(AnswerScreen).value;
    std::string words;
    if (ReplayHolds(AnswerStatus)) {
        StatusFigures recorded;
        if (DecodeStatus(TakeAnswer(AnswerStatus).bytes, recorded))
            words = StatusDifference(status, recorded, true);
    }
    if (recordedSum != folded || !words.empty())
        OutOfStep((recordedSum == folded ? "the screen's checksum is the recorded one, not the "
                                           "game's figures; the checksum "
                                         : "the screen's checksum ") +
                      Hex8(folded) + " where the recording holds " + Hex8(recordedSum) +
                      (session.alikeFrame > 0 ? " (it still was the recorded one at pass " +
                                                    std::to_string(session.alikeFrame) + ")"
                                              : ""),
                  "the picture differs from the recording",
                  !words.empty() || !summaryReader || !ReplayHolds(AnswerStatus)
                      ? words
                      : "the status line reads as recorded: the difference is on the field");
    if (session.drawsFrame != 0)
        OutOfStep("the screen is the recorded one", "the game goes another way than the recording",
                  "chance went another way, though the screen is the same so far");
    session.alikeFrame = session.frames;
}

}  // namespace

void SetSummaryReader(ProgramSummary (*reader)()) {
    summaryReader = reader;
}

static std::string RulesText(uint16_t rules, std::string_view version) {
    return "rules " + std::to_string(rules) + " (Zelvanor " + Shown(version) + ")";
}

void TellRules(uint16_t rulesVersion) {
    if (IsRecording()) session.recording.facts.rules = rulesVersion;
    if (!IsReplaying() || session.finished) return;
    const RecordingFacts& facts = session.recording.facts;
    // Said once, first; the replay still goes on: a rule the recorded game
    // never met changes nothing of it, and one it met is then told where.
    if (session.recording.format >= FirstFormatWithFacts && facts.rules != rulesVersion &&
        !session.rulesTold) {
        session.rulesTold = true;
        PlatformError(session.program + ": " + session.path + ": recorded with " +
                      RulesText(facts.rules, session.recording.version) + "; these are " +
                      RulesText(rulesVersion, ZELVANOR_VERSION));
    }
}

// What a recording says of itself is believed by whoever reads it without a
// replay (a table that sets apart the games played with codes): a replay
// holds the game to it.
static bool FactsChecked() {
    return IsReplaying() && !session.finished && session.recording.format >= FirstFormatWithFacts;
}

void TellStartAnswers(const StartAnswers& answers) {
    if (FactsChecked()) {
        session.startAnswered = true;
        const RecordingFacts& facts = session.recording.facts;
        auto cut = [](std::string_view text) { return std::string(text.substr(0, MaxFactText)); };
        const PromptAnswers given = {cut(answers.name),        cut(answers.levelCode),
                                     cut(answers.speed),       cut(answers.effect),
                                     cut(answers.sensitivity), cut(answers.sound)};
        if (!facts.answered || facts.answers != given)
            OutOfStep("the prompts are answered otherwise than the recording says",
                      "the game is started otherwise than the recording says");
    }
    if (!IsRecording()) return;
    RecordingFacts& facts = session.recording.facts;
    facts.answered = true;
    facts.answers = {answers.name,   answers.levelCode,   answers.speed,
                     answers.effect, answers.sensitivity, answers.sound};
}

void TellConsoleLine(std::string_view line) {
    if (FactsChecked()) {
        const std::vector<ConsoleLine>& lines = session.recording.facts.console;
        const size_t seen = session.consoleSeen++;
        if (seen < MaxConsoleLines &&
            (seen >= lines.size() || lines[seen].line != line.substr(0, MaxFactText)))
            OutOfStep(
                "the console line " + Shown(line.substr(0, MaxFactText)) +
                    (seen < lines.size() ? " where the recording says " + Shown(lines[seen].line)
                                         : " where the recording says of no more"),
                "the console is used otherwise than the recording says");
    }
    if (!IsRecording()) return;
    std::vector<ConsoleLine>& lines = session.recording.facts.console;
    if (lines.size() < MaxConsoleLines)
        lines.push_back({session.frames, std::string(line.substr(0, MaxFactText))});
}

namespace {

// The directory of the game's level files, relative to the game directory.
constexpr const char* LevelDirectory = "niveaux";

// The level files here, for the recording's levels: every regular file of
// the level directory but the hidden ones, by name.
LevelPack LevelPackHere() {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(LevelDirectory, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        if (!name.empty() && name[0] != '.' && entry->is_regular_file(typeError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    LevelPack pack;
    pack.checksum = Checksum(nullptr, 0);
    for (const std::string& name : names) {
        // The name and its end, so "a" + "bc" never reads as "ab" + "c".
        pack.checksum = Checksum(reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1,
                                 pack.checksum);
        std::ifstream in(std::string(LevelDirectory) + "/" + name, std::ios::binary);
        char buffer[4096];
        uint64_t size = 0;
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            pack.checksum = Checksum(reinterpret_cast<const uint8_t*>(buffer),
                                     static_cast<size_t>(in.gcount()), pack.checksum);
            size += static_cast<uint64_t>(in.gcount());
        }
        const uint8_t sizeBytes[8] = {uint8_t(size),       uint8_t(size >> 8),  uint8_t(size >> 16),
                                      uint8_t(size >> 24), uint8_t(size >> 32), uint8_t(size >> 40),
                                      uint8_t(size >> 48), uint8_t(size >> 56)};
        pack.checksum = Checksum(sizeBytes, sizeof sizeBytes, pack.checksum);
        ++pack.count;
    }
    return pack;
}

}  // namespace

// The recording under way, its file begun: what it holds first.
static void StartRecording(std::string_view program, std::string_view version, uint16_t frameRate) {
    session.recording.facts.levels = LevelPackHere();
    session.recording.program = std::string(program);
    session.recording.version = std::string(version);
    session.recording.frameRate = frameRate;
    session.mode = ModeRecording;
    // A program ended some other way (std::exit) leaves no half-written file.
    std::atexit([] { SaveAbandon(session.file); });
}

bool BeginRecording(const std::string& path, std::string_view program, std::string_view version,
                    uint16_t frameRate, std::string& error) {
    EndSession();  // an earlier session's file aside goes, never left behind
    session.program = std::string(program);
    session.path = path;
    auto refuse = [&](const char* why) {
        error = "cannot write the recording " + path + ": " + why;
        return false;
    };
    // The file aside could be made beside a directory or a file that is not
    // ours to replace; only the rename at the end would fail, and the whole
    // game would be lost.
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return refuse(std::strerror(EISDIR));
        if (!S_ISREG(info.st_mode)) return refuse("not a regular file");
        if (access(path.c_str(), W_OK) != 0) return refuse(std::strerror(errno));
    }
    SaveFailure failure;
    if (!SaveBegin(session.file, path, SaveReplacing, failure))
        return refuse(std::strerror(failure.error));
    StartRecording(program, version, frameRate);
    return true;
}

bool BeginKeptGame(const std::string& directory, std::string_view program, std::string_view version,
                   uint16_t frameRate, int keep, std::string& error) {
    EndSession();
    std::error_code ec;
    std::filesystem::create_directory(directory, ec);
    if (ec) {
        error = "cannot keep the games in " + directory + "/: " + ec.message();
        return false;
    }
    // Every game starts as the first name's temporary, so that the next one
    // finds what a killed one left.
    const std::string first = KeptName(directory, 0);
    SaveFailure failure;
    if (!SaveBegin(session.file, first, SaveExclusive, failure)) {
        error = "cannot keep the games in " + directory + "/: " + std::strerror(failure.error);
        return false;
    }
    session.program = std::string(program);
    session.path = first;
    session.keeping = true;
    session.keptDirectory = directory;
    session.keep = std::max(1, keep);
    StartRecording(program, version, frameRate);
    return true;
}

bool BeginReplay(const std::string& path, std::string_view program, bool timed,
                 std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadRecordingFile(path, bytes, error)) return false;
    return BeginReplayOf(bytes.data(), bytes.size(), path, program, timed, error);
}

namespace {

// The checks of a replay's start: the form, the program, the data names and files.
bool CheckRecording(const uint8_t* data, size_t size, const std::string& path,
                    std::string_view program, Recording& recording, std::string& error) {
    std::string why;
    if (!ParseRecording(data, size, recording, why)) {
        error = path + ": " + why;
        return false;
    }
    if (recording.program != program) {
        error = path + ": a recording of " + Shown(recording.program) + ", not of " +
                std::string(program);
        return false;
    }
    // Every name first: a name outside the game directory is refused before
    // any file is looked at, so the refusal tells nothing of what is there.
    for (const DataFile& file : recording.data) {
        if (!DataNameInside(file.name)) {
            error = path + ": names a data file outside the game directory: " + Shown(file.name);
            return false;
        }
    }
    for (const DataFile& file : recording.data) {
        DataFile here = Describe(file.name);
        if (here == file) continue;
        std::string what = !file.present   ? "is here but was not there when the game was recorded"
                           : !here.present ? "is missing"
                                           : "is not the one the game was recorded with";
        error = path + ": recorded on other data: " + Shown(file.name) + " " + what;
        return false;
    }
    return true;
}

}  // namespace

bool CheckReplayable(const uint8_t* data, size_t size, const std::string& path,
                     std::string_view program, std::string& error) {
    Recording recording;
    return CheckRecording(data, size, path, program, recording, error);
}

bool BeginReplayOf(const uint8_t* data, size_t size, const std::string& path,
                   std::string_view program, bool timed, std::string& error) {
    // A fresh session: nothing of an earlier replay in the same process carries over.
    session = Session{};
    session.program = std::string(program);
    session.path = path;
    playSum = Checksum(nullptr, 0);
    openingTaken = false;
    playStart = 0;
    if (!CheckRecording(data, size, path, program, session.recording, error)) return false;
    session.reader = std::make_unique<AnswerReader>(session.recording.body);
    for (std::string& name : NamesWritten(session.recording.body))
        session.created.insert(std::move(name));
    session.timed = timed;
    session.mode = ModeReplaying;
    session.start = std::chrono::steady_clock::now();
    return true;
}

bool ReplayEndReached(RecordingEnd& end) {
    if (!session.endReached) return false;
    end = session.recording.end;
    return true;
}

uint64_t ReplayedPlay() {
    return playSum;
}

bool ReplayedOpening(uint64_t& opening) {
    opening = openingSum;
    return openingTaken;
}

void EndSession() {
    SaveAbandon(session.file);
    session = Session{};
}

bool IsRecording() {
    return session.mode == ModeRecording && !session.finished;
}

bool IsReplaying() {
    return session.mode == ModeReplaying;
}

uint16_t RecordedFrameRate() {
    return session.recording.frameRate;
}

bool ReplayHolds(AnswerKind kind) {
    return session.recording.format >= FirstFormatOf(kind);
}

void PutAnswer(AnswerKind kind, uint32_t value, uint16_t result, std::string_view bytes) {
    if (!IsRecording()) return;
    if (!session.timeStarted) {
        session.timeStarted = true;
        session.startMs = TheHost().NowMs();
    }
    if (kind == AnswerFrame) ++session.frames;
    session.writer.Put(Answer{kind, value, result, std::string(bytes)});
}

AnswerKind PeekAnswer() {
    return session.reader ? session.reader->Peek().kind : AnswerEnd;
}

const Answer& PeekWholeAnswer() {
    static const Answer none;
    return session.reader ? session.reader->Peek() : none;
}

Answer TakeAnswer(AnswerKind kind) {
    if (!session.reader || session.finished) {
        // The end was reached already (a program's last words): nothing more to give.
        return Answer{kind, 0, 0, {}};
    }
    AnswerReader& reader = *session.reader;
    Answer answer = reader.Take();
    uint64_t position = reader.Position();
    if (answer.kind == AnswerEnd) {
        if (!reader.Error().empty())
            Stop("damaged at answer " + std::to_string(position + 1) + ": " + reader.Error());
        if (session.recording.end.how == EndByWindow) {
            session.finished = true;
            uint16_t code = CheckEnd(EndByWindow, 0);
            EndProgram(code);
        }
        OutOfStep("the game asks for " + std::string(AnswerKindName(kind)) +
                  " where the recorded game had ended");
    }
    if (answer.kind != kind)
        OutOfStep("the game asks for " + std::string(AnswerKindName(kind)) +
                  " where the recording holds " + AnswerKindName(answer.kind));
    if (kind == AnswerFrame) {
        ++session.frames;
        // The recorded end is at its pass count: a game past it never reaches
        // it, and a run of frames would otherwise go on for ever.
        if (session.frames > session.recording.end.frames)
            OutOfStep("the game goes on past the " + std::to_string(session.recording.end.frames) +
                      " passes of the recorded game");
    }
    if (kind == AnswerIdle) {
        session.idleMs += answer.value;
        if (session.idleMs > MaxRecordedIdleMs)
            OutOfStep("the game has idled more than " + std::to_string(MaxRecordedIdleMs / 1000) +
                      " s, longer than the longest game");
    }
    // A run repeats a read's bytes without their taking room in the file, so a
    // few bytes of a hand-made one could feed a program that keeps what it
    // reads (the editor's backup before a save in place) until the memory
    // runs out. A replay gives no more than a recording can hold: the files
    // the programs read are a few hundred bytes each.
    if (kind == AnswerFileRead) {
        session.bytesRead += answer.bytes.size();
        if (session.bytesRead > MaxRecordingBytes)
            OutOfStep("the game has read more than " + std::to_string(MaxRecordingBytes) +
                      " bytes, more than a recording holds");
    }
    return answer;
}

Answer TakeAnswerTo(AnswerKind kind, uint32_t value, const std::string_view* name) {
    Answer recorded = TakeAnswer(kind);
    if (session.finished) return recorded;
    // Chance gone another way is told at the next screen check, where what
    // it changed can be told in a player's words.
    if (kind == AnswerFrame && recorded.value != value &&
        session.recording.format >= FirstFormatWithScreens) {
        if (session.drawsFrame == 0) {
            session.drawsFrame = session.frames;
            session.drawsNow = value;
            session.drawsRecorded = recorded.value;
        }
        return recorded;
    }
    if (recorded.value != value)
        OutOfStep(AnswerKindName(kind) + (" " + AskedText(kind, value)) +
                  " where the recording holds one " + AskedText(kind, recorded.value));
    if (name && recorded.bytes != *name)
        OutOfStep(AnswerKindName(kind) + (": " + Shown(*name)) + " where the recording holds " +
                  Shown(recorded.bytes));
    return recorded;
}

bool ReadsViewersCopy(std::string_view name) {
    return IsReplaying() && !session.finished && FindData(name);
}

void StopOnOtherData(std::string_view name) {
    Stop(Shown(name) + " differs from the one the game was played on" + VersionNote());
}

void StopReplay(const std::string& why) {
    OutOfStep(why);
}

void Asked(AnswerKind kind, uint32_t value) {
    if (IsRecording())
        PutAnswer(kind, value);
    else if (IsReplaying())
        TakeAnswerTo(kind, value);
    if (kind == AnswerFrame) CheckScreen();
}

void PutIdle(double ms) {
    if (!IsRecording()) return;
    double total = ms + session.idleCarry;
    double whole = std::max(0.0, std::floor(total + 0.5));
    session.idleCarry = total - whole;
    PutAnswer(AnswerIdle, static_cast<uint32_t>(std::min(whole, 60000.0)));
}

void NoteRandomDraw() {
    ++session.draws;
}

uint32_t TakeDrawCount() {
    uint32_t draws = session.draws;
    session.draws = 0;
    return draws;
}

void NoteDataRead(std::string_view name) {
    if (session.mode == ModeOff || session.finished) return;
    if (IsRecording()) {
        if (!FindData(name)) session.recording.data.push_back(Describe(std::string(name)));
    } else if (!FindData(name) && !session.created.count(std::string(name))) {
        // Neither data nor a file the recorded game wrote: a header that leaves
        // a level out would otherwise have its recorded bytes played.
        OutOfStep("the game reads " + Shown(name) + ", which the recorded game never read");
    }
}

void NoteFileCreated(std::string_view name) {
    if (IsRecording()) session.created.insert(std::string(name));
}

void NoteWindowClosed() {
    if (IsRecording()) session.windowClosed = true;
    if (IsReplaying()) session.stoppedByViewer = true;
}

uint16_t EndRecordedGame(uint16_t exitCode) {
    if (session.mode == ModeOff || session.finished) return exitCode;
    session.finished = true;
    if (session.mode == ModeRecording) return WriteRecording(exitCode);
    if (session.stoppedByViewer) return 0;
    if (session.reader->Peek().kind != AnswerEnd) {
        OutOfStep(std::string("the game ends where the recording holds ") +
                      AnswerKindName(session.reader->Peek().kind),
                  "the game ends otherwise than the recording");
    }
    if (session.recording.end.how == EndByWindow) {
        OutOfStep("the game ends by itself where the recorded game went on",
                  "the game ends otherwise than the recording");
    }
    if (session.recording.format >= FirstFormatWithFacts) {
        const RecordingFacts& facts = session.recording.facts;
        if (session.consoleSeen < facts.console.size())
            OutOfStep("the recording says of " +
                          std::to_string(facts.console.size() - session.consoleSeen) +
                          " console lines more than the game confirmed",
                      "the console is used otherwise than the recording says");
        if (facts.answered != session.startAnswered)
            OutOfStep("the recording says the prompts were answered otherwise than they were",
                      "the game is started otherwise than the recording says");
    }
    return CheckEnd(EndByProgram, exitCode);
}
