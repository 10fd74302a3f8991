// Fuzz target: the recorded-game reader, then the replay of what it accepts.
// Byte 0 odd: the last 8 bytes of the rest are first set to the rest's
// checksum, so that inputs reach the contents behind a good checksum; even:
// the rest is taken as it is. The rest is a recording file.
// What must hold: a refused file gets a message of one line; an accepted one
// reads back the same once written again, and its answers, written again by
// the writer, decode to the same answers. An accepted recording of not too
// many answers is then replayed on the scripted machine in a copy of the
// game's data, by the editor when it is an editor's recording: the program
// ends, in step (exit 0) or stopped with one line naming the recording
// (exit 1), and leaves the data as it was.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "fuzz/check.h"
#include "fuzz/scratch_dir.h"
#include "game/game.h"
#include "game/state.h"
#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/script/script.h"

#ifndef ZELVANOR_DATA_DIR
#error "ZELVANOR_DATA_DIR names the built data the game is replayed on"
#endif

namespace {

namespace fs = std::filesystem;

// Replays past this many answers take too long for a fuzzing input; their
// reading is still checked.
constexpr uint64_t MaxReplayedAnswers = 2'000'000;
// The answers decoded and written again, at most.
constexpr uint64_t MaxRewrittenAnswers = 200'000;

const char* const RecordingName = "fuzz.zrec";

// The data's files and sizes: what a replay must leave as it found.
std::map<std::string, uintmax_t> Listing() {
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : uintmax_t(-1);
    }
    return files;
}

bool OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == std::string::npos;
}

void CheckReading(const Recording& read) {
    // Written again, it reads back the same.
    const std::vector<uint8_t> again = EncodeRecording(read);
    Recording reread;
    std::string error;
    FUZZ_CHECK(ParseRecording(again.data(), again.size(), reread, error),
               "a written recording is refused: %s", error.c_str());
    FUZZ_CHECK(reread.format == read.format && reread.program == read.program &&
                   reread.version == read.version && reread.frameRate == read.frameRate &&
                   reread.data == read.data && reread.facts == read.facts &&
                   reread.body == read.body && reread.answerCount == read.answerCount &&
                   reread.end == read.end,
               "a written recording reads back otherwise");

    if (read.answerCount > MaxRewrittenAnswers) return;
    // Every answer the header counts is there, and the writer folds them
    // into a body that gives them back.
    std::vector<Answer> answers;
    AnswerReader reader(read.body);
    for (Answer a = reader.Take(); a.kind != AnswerEnd; a = reader.Take()) answers.push_back(a);
    FUZZ_CHECK(reader.Error().empty(), "an accepted body fails: %s", reader.Error().c_str());
    FUZZ_CHECK(answers.size() == read.answerCount, "%zu answers where the header counts %llu",
               answers.size(), static_cast<unsigned long long>(read.answerCount));
    AnswerWriter writer;
    for (const Answer& a : answers) writer.Put(a);
    FUZZ_CHECK(writer.Count() == answers.size(), "the writer counts %llu answers",
               static_cast<unsigned long long>(writer.Count()));
    const std::vector<uint8_t> body = writer.Finish();
    AnswerReader rewritten(body);
    size_t at = 0;
    for (Answer a = rewritten.Take(); a.kind != AnswerEnd; a = rewritten.Take(), ++at) {
        FUZZ_CHECK(at < answers.size() && a == answers[at], "answer %zu differs once rewritten",
                   at + 1);
    }
    FUZZ_CHECK(rewritten.Error().empty() && at == answers.size(),
               "the rewritten body gives %zu of %zu answers (%s)", at, answers.size(),
               rewritten.Error().c_str());
}

void CheckReplay(const std::vector<uint8_t>& bytes, const Recording& read) {
    if (read.answerCount > MaxReplayedAnswers) return;
    const auto before = Listing();
    // The editor's recordings are replayed by the editor, any other by the game.
    const bool editing = read.program == "zelvanor-editor";
    const std::string program = editing ? "zelvanor-editor" : "zelvanor";
    std::string error;
    if (!BeginReplayOf(bytes.data(), bytes.size(), RecordingName, program, false, error)) {
        FUZZ_CHECK(OneLine(error), "a refused replay's message: \"%s\"", error.c_str());
        FUZZ_CHECK(error.compare(0, std::strlen(RecordingName), RecordingName) == 0,
                   "the message does not name the recording: %s", error.c_str());
        return;
    }
    Script script;
    // Virtual time goes as the recording says; only the answers bound the run.
    script.TimeLimitMs(1e18);
    const ScriptEnd end = script.Run([editing] {
        if (editing) {
            SetSummaryReader(nullptr);
            editor = EditorState{};
            RunEditor();
        }
        RunGame();
    });
    FUZZ_CHECK(end == ScriptEnded, "the replay ended with %d", int(end));
    FUZZ_CHECK(script.exitCode == 0 || script.exitCode == 1, "exit code %d", script.exitCode);
    if (script.exitCode == 1) {
        // The last line is the replay's own: one line, naming the recording.
        const std::string& out = script.errorOutput;
        const size_t start = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
        const std::string last = out.substr(start == std::string::npos ? 0 : start + 1);
        const std::string prefix = program + ": " + RecordingName + ": ";
        FUZZ_CHECK(last.compare(0, prefix.size(), prefix) == 0,
                   "a replay out of step ends with: %s", out.c_str());
    }
    FUZZ_CHECK(Listing() == before, "the replay changed the data's files");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A copy of the data: a replay must change nothing in it, and a fault
    // that does must not spoil the build's own.
    EnterScratchDir();
    // Entry by entry: the C++ library of the Windows build refuses a directory
    // copied into one that exists.
    for (const auto& entry : fs::directory_iterator(ZELVANOR_DATA_DIR))
        fs::copy(entry.path(), entry.path().filename(), fs::copy_options::recursive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) && bytes.size() >= 16) {
        const uint64_t sum = Checksum(bytes.data(), bytes.size() - 8);
        for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = uint8_t(sum >> (8 * i));
    }
    Recording read;
    std::string error;
    if (!ParseRecording(bytes.empty() ? nullptr : bytes.data(), bytes.size(), read, error)) {
        FUZZ_CHECK(OneLine(error), "a refused recording's message: \"%s\"", error.c_str());
        return 0;
    }
    CheckReading(read);
    CheckReplay(bytes, read);
    return 0;
}
