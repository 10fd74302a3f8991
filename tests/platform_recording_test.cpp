// The recorded-game file: answers folded into runs and given back exactly,
// the whole file read back, and cut, damaged or foreign files refused
// without reading past the buffer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

std::vector<Answer> Decoded(const std::vector<uint8_t>& body) {
    AnswerReader reader(body);
    std::vector<Answer> answers;
    for (Answer a = reader.Take(); a.kind != AnswerEnd; a = reader.Take()) answers.push_back(a);
    EXPECT_EQ(reader.Error(), "");
    return answers;
}

// A pass of play: the clock, the paddle, the pause test, the frame, Esc.
void Pass(std::vector<Answer>& out, uint32_t x, uint32_t time) {
    out.push_back({AnswerTime, time});
    out.push_back({AnswerMouseX, x});
    out.push_back({AnswerButtons, 0});
    out.push_back({AnswerFrame, 0});
    out.push_back({AnswerScanCode, 156});
}

TEST(AnswerWriter, GivesBackEveryAnswerInOrder) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
    };
    std::vector<Case> cases;
    cases.push_back({"none", {}});
    cases.push_back({"one", {{AnswerMouseX, 639}}});
    {
        std::vector<Answer> still;
        for (int i = 0; i < 500; ++i) Pass(still, 300, 43200 + i / 70);
        cases.push_back({"a still paddle", still});
    }
    {
        std::vector<Answer> moving;
        for (int i = 0; i < 500; ++i) Pass(moving, (i * 7) % 640, 43200 + i / 70);
        cases.push_back({"a moving paddle", moving});
    }
    {
        // A click wait: the buttons and idle turns, then a press among them.
        std::vector<Answer> wait;
        for (int i = 0; i < 300; ++i) {
            wait.push_back({AnswerButtons, i >= 200 && i < 204 ? 1u : 0u});
            wait.push_back({AnswerIdle, 12u + (i % 7 == 0)});
        }
        cases.push_back({"a click wait", wait});
    }
    {
        // Files and arguments carry bytes; equal bytes repeat, different ones do not.
        std::vector<Answer> files;
        for (int i = 0; i < 20; ++i) {
            files.push_back({AnswerArgument, 1, 0, "fonds"});
            files.push_back(
                {AnswerFileOpen, 0, uint16_t(i == 19 ? 2 : 0), "fonds/data." + std::to_string(i)});
            files.push_back({AnswerFileClose, 0, 0, ""});
        }
        files.push_back({AnswerFileRead, 0, 0, std::string(358, '\0')});
        files.push_back({AnswerFileRead, 1, 100, "ab"});
        cases.push_back({"files", files});
    }
    {
        // Every period from 1 to 20, repeated long enough to fold.
        std::vector<Answer> periods;
        for (uint32_t period = 1; period <= 20; ++period)
            for (uint32_t i = 0; i < 5 * period; ++i)
                periods.push_back({AnswerKind(1 + i % period % 23), i % period});
        cases.push_back({"periods", periods});
    }
    for (const Case& c : cases) {
        AnswerWriter writer;
        for (const Answer& a : c.answers) writer.Put(a);
        EXPECT_EQ(writer.Count(), c.answers.size()) << c.name;
        EXPECT_EQ(Decoded(writer.Finish()), c.answers) << c.name;
    }
}

TEST(AnswerWriter, FoldsLoopsThatRepeat) {
    // Ten minutes of play at 70 frames a second with the paddle still, then
    // a click wait of a minute: a handful of bytes, however long they last.
    AnswerWriter writer;
    for (int i = 0; i < 42000; ++i) {
        std::vector<Answer> pass;
        Pass(pass, 300, 43200);
        for (const Answer& a : pass) writer.Put(a);
    }
    for (int i = 0; i < 5000; ++i) {
        writer.Put({AnswerButtons, 0});
        writer.Put({AnswerIdle, 12});
    }
    EXPECT_LT(writer.Finish().size(), 40u);

    // With the paddle moving every pass, a pass takes a few bytes.
    AnswerWriter moving;
    for (int i = 0; i < 42000; ++i) {
        std::vector<Answer> pass;
        Pass(pass, (i * 3) % 640, 43200 + i / 70);
        for (const Answer& a : pass) moving.Put(a);
    }
    EXPECT_LT(moving.Finish().size(), 42000u * 8);
}

// An out-of-step stop's two lines: the player's words, then the replay's findings.
bool TwoLines(const std::string& text) {
    const size_t first = text.find('\n');
    return first != std::string::npos && first + 1 < text.size() &&
           text.find('\n', first + 1) == text.size() - 1;
}

Recording SampleRecording() {
    Recording r;
    r.program = "zelvanor";
    r.version = ZELVANOR_VERSION;
    r.frameRate = 70;
    r.data = {{"briks.pcx", true, 12345, 0x0123456789abcdefull},
              {"niveaux/niveau.031", false, 0, 0}};
    AnswerWriter writer;
    writer.Put({AnswerSeed, 0xdeadbeef});
    for (int i = 0; i < 100; ++i) {
        std::vector<Answer> pass;
        Pass(pass, i % 3 ? 100u : 200u, 50000);
        for (const Answer& a : pass) writer.Put(a);
    }
    writer.Put({AnswerFileRead, 0, 0, "level bytes"});
    r.answerCount = writer.Count();
    r.body = writer.Finish();
    r.end = {EndByProgram, 0, 100, -5, 2, 3, 0xfeedfacecafebeefull};
    return r;
}

// Parses from a buffer of exactly the file's size, so a read past its end
// is caught by the address sanitizer.
bool ParseExact(const std::vector<uint8_t>& bytes, Recording& out, std::string& error) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return ParseRecording(exact.get(), bytes.size(), out, error);
}

TEST(Recording, ReadsBackWhatWasWritten) {
    Recording written = SampleRecording();
    std::vector<uint8_t> bytes = EncodeRecording(written);
    Recording read;
    std::string error;
    ASSERT_TRUE(ParseExact(bytes, read, error)) << error;
    EXPECT_EQ(read.program, written.program);
    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.frameRate, written.frameRate);
    EXPECT_EQ(read.data, written.data);
    EXPECT_EQ(read.answerCount, written.answerCount);
    EXPECT_EQ(read.end, written.end);
    EXPECT_EQ(Decoded(read.body), Decoded(written.body));
}

TEST(Recording, RefusesCutDamagedAndForeignFiles) {
    std::vector<uint8_t> good = EncodeRecording(SampleRecording());
    Recording out;
    std::string error;
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + length);
        EXPECT_FALSE(ParseExact(cut, out, error)) << "cut at " << length;
        EXPECT_FALSE(error.empty());
    }
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> damaged = good;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(ParseExact(damaged, out, error)) << "byte " << at;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(ParseExact(longer, out, error));

    std::string level(358, 'x');
    EXPECT_FALSE(ParseExact(std::vector<uint8_t>(level.begin(), level.end()), out, error));
    EXPECT_EQ(error, "not a Zelvanor recording");
    EXPECT_FALSE(ParseRecording(nullptr, 0, out, error));
}

// A file whose checksum is right but whose contents are not: what a
// hand-made file may hold. Each must be refused, never played.
TEST(Recording, RefusesMalformedContentsBehindAGoodChecksum) {
    auto withBody = [](std::vector<uint8_t> body, uint64_t count) {
        Recording r = SampleRecording();
        r.body = std::move(body);
        r.answerCount = count;
        return EncodeRecording(r);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    Case cases[] = {
        {"empty body", withBody({}, 0)},
        {"no end", withBody({AnswerMouseX, 5}, 1)},
        {"unknown kind", withBody({30, 0, 0}, 1)},
        {"run with nothing to repeat", withBody({0x80, 5, 0}, 5)},
        {"run longer back than the answers", withBody({AnswerMouseX, 1, 0x83, 2, 0}, 3)},
        {"run of nothing", withBody({AnswerMouseX, 1, 0x80, 0, 0}, 1)},
        {"run of a period past 16", withBody({AnswerMouseX, 1, 0x90, 2, 0}, 3)},
        {"value of more than 32 bits",
         withBody({AnswerMouseX, 0xff, 0xff, 0xff, 0xff, 0x7f, 0}, 1)},
        {"bytes past the end", withBody({AnswerArgument, 1, 200, 'a', 0}, 1)},
        {"bytes after the end", withBody({0, 0}, 0)},
        {"count not the header's", withBody({AnswerMouseX, 1, 0}, 2)},
    };
    const Recording sample = SampleRecording();
    for (const Case& c : cases) {
        Recording out;
        std::string error;
        EXPECT_FALSE(ParseExact(c.bytes, out, error)) << c.name;
        // What reads only the header, the facts and the end takes the file
        // as it says it is, and leaves its answers to the replay.
        EXPECT_TRUE(ParseRecordingAllButAnswers(c.bytes.data(), c.bytes.size(), out, error))
            << c.name << ": " << error;
        EXPECT_EQ(out.facts, sample.facts) << c.name;
        EXPECT_EQ(out.end, sample.end) << c.name;
    }
    // ... but never a damaged or foreign one.
    std::vector<uint8_t> damaged = EncodeRecording(sample);
    damaged[damaged.size() / 2] ^= 1;
    {
        Recording out;
        std::string error;
        EXPECT_FALSE(ParseRecordingAllButAnswers(damaged.data(), damaged.size(), out, error));
    }
    // The screen's checksums came with format 3: an older file holding one is hand-made.
    Recording older = SampleRecording();
    older.format = 2;
    older.body = {AnswerScreen, 5, 0};
    older.answerCount = 1;
    Recording out2;
    std::string error2;
    EXPECT_FALSE(ParseExact(EncodeRecording(older), out2, error2));
    EXPECT_EQ(error2, "answer 1: the screen, which format 2 never holds");
    older.format = 3;
    EXPECT_TRUE(ParseExact(EncodeRecording(older), out2, error2)) << error2;
    // The shift keys and the helper programs came with format 4.
    for (AnswerKind kind : {AnswerShiftState, AnswerHelperStart, AnswerHelperEnded}) {
        older.body = {kind, 1, 0, 0};
        if (kind == AnswerShiftState) older.body = {kind, 1, 0};
        EXPECT_FALSE(ParseExact(EncodeRecording(older), out2, error2));
        EXPECT_EQ(error2, "answer 1: " + std::string(AnswerKindName(kind)) +
                              ", which format 3 never holds");
        older.format = 4;
        EXPECT_TRUE(ParseExact(EncodeRecording(older), out2, error2)) << error2;
        older.format = 3;
    }

    // The oldest format is still read.
    Recording oldest = SampleRecording();
    oldest.format = OldestRecordingFormat;
    EXPECT_TRUE(ParseExact(EncodeRecording(oldest), out2, error2)) << error2;
    EXPECT_EQ(out2.format, OldestRecordingFormat);

    Recording other = SampleRecording();
    other.format = RecordingFormat + 1;
    Recording out;
    std::string error;
    EXPECT_FALSE(ParseExact(EncodeRecording(other), out, error));
    EXPECT_NE(error.find("format " + std::to_string(RecordingFormat + 1)), std::string::npos)
        << error;
}

// What a recording says of its game reads back whole at the writer's limits:
// texts of the longest length, as many console lines as it keeps. A flag
// byte other than 0 or 1 is a hand-made file, refused.
TEST(Recording, ItsFactsReadBackAtTheirLimits) {
    Recording r = SampleRecording();
    r.facts.rules = 7;
    r.facts.answered = true;
    r.facts.answers.name = std::string(MaxFactText, 'n');
    r.facts.answers.levelCode = "ABCD";
    for (size_t i = 0; i < MaxConsoleLines; ++i)
        r.facts.console.push_back({uint32_t(i), std::string(i % 2 ? MaxFactText : 1, 'c')});
    r.facts.lengthMs = 1234567;
    Recording out;
    std::string error;
    ASSERT_TRUE(ParseExact(EncodeRecording(r), out, error)) << error;
    EXPECT_EQ(out.facts, r.facts);

    // Each flag's byte found by the one difference it makes, then set to 2
    // under a checksum made again.
    auto sealed = [](std::vector<uint8_t> bytes) {
        const uint64_t sum = Checksum(bytes.data(), bytes.size() - 8);
        for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = uint8_t(sum >> (8 * i));
        return bytes;
    };
    for (bool RecordingFacts::*flag : {&RecordingFacts::answered, &RecordingFacts::takenOver}) {
        Recording no = SampleRecording(), yes = SampleRecording();
        no.facts.*flag = false;
        yes.facts.*flag = true;
        const std::vector<uint8_t> off = EncodeRecording(no);
        std::vector<uint8_t> on = EncodeRecording(yes);
        ASSERT_EQ(off.size(), on.size());
        const size_t at =
            size_t(std::mismatch(off.begin(), off.end(), on.begin()).first - off.begin());
        ASSERT_EQ(on[at], 1);
        EXPECT_TRUE(ParseExact(sealed(on), out, error)) << error;
        on[at] = 2;
        EXPECT_FALSE(ParseExact(sealed(on), out, error)) << at;
        EXPECT_EQ(error, "malformed header");
    }
}

void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
    for (; value >= 0x80; value >>= 7) out.push_back(uint8_t(value | 0x80));
    out.push_back(uint8_t(value));
}

// No recording holds a longer game than the longest one the game allows:
// neither by the passes its end claims, nor by the answers its runs stand
// for (a few bytes can stand for 2^40 of them).
TEST(Recording, RefusesAGameLongerThanTheLongest) {
    auto ofPasses = [](uint32_t passes) {
        Recording r = SampleRecording();
        r.end.passes = passes;
        return EncodeRecording(r);
    };
    // An idle turn, then a run repeating it.
    auto ofAnswers = [](uint64_t answers) {
        Recording r = SampleRecording();
        r.body = {AnswerIdle, 5, 0x80};
        PutVarint(r.body, answers - 1);
        r.body.push_back(AnswerEnd);
        r.answerCount = answers;
        return EncodeRecording(r);
    };
    const std::string answers = std::to_string(MaxRecordedAnswers);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;  // empty: read
    } cases[] = {
        {"the longest game", ofPasses(MaxRecordedPasses), ""},
        {"a pass more", ofPasses(MaxRecordedPasses + 1),
         "a game of 500001 passes, longer than the 500000 of the longest game"},
        {"as many answers as the longest game holds", ofAnswers(MaxRecordedAnswers), ""},
        {"an answer more", ofAnswers(MaxRecordedAnswers + 1),
         "more than " + answers + " answers, more than the longest game holds"},
        {"2^40 idle turns", ofAnswers(1ull << 40),
         "more than " + answers + " answers, more than the longest game holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording out;
        std::string error;
        EXPECT_EQ(ParseExact(c.bytes, out, error), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
}

// A run can make a replay go on where no recorded game does: past the passes
// of the recorded end, or idling longer than the longest game lasts. The
// replay stops there in one line, long before the run is over.
TEST(ReplaySession, RunsStopAtTheLongestGame) {
    struct Case {
        const char* name;
        Answer repeated;
        uint64_t times;
        const char* stops;
    } cases[] = {
        {"frames",
         {AnswerFrame, 0},
         1'000'000,
         "the game goes another way than the recording at 1 s of play\n"
         "zelvanor: test.zrec: out of step at pass 101: the game goes on past the 100 passes of "
         "the recorded game"},
        {"idle turns of a minute",
         {AnswerIdle, 60000},
         1'000'000,
         "the game goes another way than the recording at 0 s of play\n"
         "zelvanor: test.zrec: out of step at pass 0: the game has idled more than 7142 s, "
         "longer than the longest game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording r = SampleRecording();
        // Of a format without screen checks: only frames, for ever.
        r.format = FirstFormatWithScreens - 1;
        r.data.clear();
        r.body = {c.repeated.kind};
        PutVarint(r.body, c.repeated.value);
        r.body.push_back(0x80);
        PutVarint(r.body, c.times - 1);
        r.body.push_back(AnswerEnd);
        r.answerCount = c.times;
        const std::vector<uint8_t> bytes = EncodeRecording(r);
        std::string error;
        ASSERT_TRUE(
            BeginReplayOf(bytes.data(), bytes.size(), "test.zrec", "zelvanor", false, error))
            << error;
        Script s;
        s.TimeLimitMs(1e15);
        uint64_t taken = 0;
        s.Run([&] {
            for (;; ++taken) {
                if (c.repeated.kind == AnswerFrame)
                    Asked(AnswerFrame, 0);
                else
                    TakeAnswer(AnswerIdle);
            }
        });
        EXPECT_EQ(s.exitCode, 1);
        EXPECT_EQ(s.errorOutput, "zelvanor: test.zrec: " + std::string(c.stops) + "\n");
        EXPECT_LT(taken, 1000u);
    }
}

// The replay session, on the scripted machine: answers given in order, a
// question the recording does not hold stops the run with one line and exit
// code 1.
TEST(ReplaySession, StopsWhenTheGameAsksForSomethingElse) {
    Recording r = SampleRecording();
    r.data.clear();
    std::string path = testing::TempDir() + "session.zrec";
    std::vector<uint8_t> bytes = EncodeRecording(r);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string error;
    ASSERT_TRUE(BeginReplay(path, "zelvanor", false, error)) << error;
    std::remove(path.c_str());

    Script s;
    uint32_t seed = 0, x = 0;
    ScriptEnd end = s.Run([&] {
        seed = TakeAnswer(AnswerSeed).value;
        TakeAnswer(AnswerTime);
        x = TakeAnswer(AnswerMouseX).value;
        TakeAnswer(AnswerKeyWaiting);  // the recording holds the buttons here
    });
    EXPECT_EQ(end, ScriptEnded);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_EQ(seed, 0xdeadbeef);
    EXPECT_EQ(x, 200u);
    // What a player sees first, then what the replay found.
    EXPECT_EQ(s.errorOutput, "zelvanor: " + path +
                                 ": the game goes another way than the recording at 0 s of play\n"
                                 "zelvanor: " +
                                 path +
                                 ": out of step at pass 0: the game asks for whether a key waits "
                                 "where the recording holds the mouse buttons\n");

    // The session ends with the run: the next run's machine answers live.
    Script next;
    next.Mouse(123, 45);
    uint16_t live = 0;
    next.Run([&] { live = MouseX(); });
    EXPECT_EQ(live, 123);
}

std::vector<std::string> Listed(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A path the recording cannot be written to is told when the recording
// begins, before the game, in one line; nothing is left behind.
TEST(RecordingSession, RefusesAPathItCannotWrite) {
    TempDir dir;
    mkdir("folder", 0755);
    WriteFileBytes("file", std::string("abc"));
#ifndef _WIN32
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
#endif
    struct Case {
        const char* path;
        const char* says;
    } cases[] = {
        {"folder", "Is a directory"},
        {"folder/", "Is a directory"},
#ifndef _WIN32
        {"pipe", "not a regular file"},
#endif
#ifdef _WIN32
        // Windows tells a file on the way as a missing name.
        {"file/game.zrec", "No such file or directory"},
#else
        {"file/game.zrec", "Not a directory"},
#endif
        {"missing/game.zrec", "No such file or directory"},
    };
#ifdef _WIN32
    const std::vector<std::string> names{"file", "folder"};
#else
    const std::vector<std::string> names{"file", "folder", "pipe"};
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(BeginRecording(c.path, "zelvanor", "1", 70, error));
        EXPECT_EQ(error, std::string("cannot write the recording ") + c.path + ": " + c.says);
        EXPECT_EQ(Listed("."), names);
        EXPECT_TRUE(Listed("folder").empty());
    }
    EndSession();
}

// A recording leaves its one file, whole, however often it was begun.
TEST(RecordingSession, LeavesExactlyOneFile) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(BeginRecording(dir.path + "/game.zrec", "zelvanor", "1", 70, error)) << error;
    ASSERT_TRUE(BeginRecording(dir.path + "/game.zrec", "zelvanor", "1", 70, error)) << error;
    Script s;
    s.Run([] {
        SeedRandom();
        EndProgram(3);
    });
    EXPECT_EQ(s.exitCode, 3);
    EXPECT_EQ(Listed("."), std::vector<std::string>{"game.zrec"});
    const std::vector<uint8_t> bytes = ReadFileBytes("game.zrec");
    Recording r;
    ASSERT_TRUE(ParseRecording(bytes.data(), bytes.size(), r, error)) << error;
    EXPECT_EQ(r.answerCount, 1u);
    EXPECT_EQ(r.end.exitCode, 3);
}

// A recording of the given answers and data files, begun as a replay from
// its bytes; false with the message when it is refused.
bool BeginWith(const std::vector<Answer>& answers, const std::vector<DataFile>& data,
               std::string& error) {
    Recording r = SampleRecording();
    r.data = data;
    AnswerWriter writer;
    for (const Answer& a : answers) writer.Put(a);
    r.answerCount = writer.Count();
    r.body = writer.Finish();
    std::vector<uint8_t> bytes = EncodeRecording(r);
    return BeginReplayOf(bytes.data(), bytes.size(), "test.zrec", "zelvanor", false, error);
}

// The data a recording names is looked at as it is here, and only a regular
// file is read: a device or a pipe would never end. A name that leaves the
// game directory is refused before anything is looked at, in the same words
// whether or not a file is there. The message is one line whatever the name
// holds.
TEST(ReplaySession, RefusesOtherDataInOneLine) {
    TempDir dir;
    mkdir("game", 0755);
    ASSERT_EQ(chdir("game"), 0);
    WriteFileBytes("level", std::string("abc"));
    WriteFileBytes("../outside", std::string("abc"));
    mkdir("folder", 0755);
#ifndef _WIN32
    ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
#endif
    const uint64_t abc = Checksum(reinterpret_cast<const uint8_t*>("abc"), 3);
    const std::string outside = "names a data file outside the game directory: ";
    struct Case {
        DataFile file;
        std::string says;  // after "test.zrec: "; empty: accepted
    } cases[] = {
        {{"level", true, 3, abc}, ""},
        {{"level", true, 3, abc + 1},
         "recorded on other data: level is not the one the game was recorded with"},
        {{"level", false, 0, 0},
         "recorded on other data: level is here but was not there when the game was recorded"},
        {{"missing", true, 3, abc}, "recorded on other data: missing is missing"},
        {{"folder", true, 3, abc}, "recorded on other data: folder is missing"},
#ifndef _WIN32
        {{"zero", true, 3, abc}, "recorded on other data: zero is missing"},
#endif
        {{"/dev/zero", true, 3, abc}, outside + "/dev/zero"},
        {{"/etc/passwd", true, 3, abc}, outside + "/etc/passwd"},
        {{"/no/such/file", true, 3, abc}, outside + "/no/such/file"},
        {{"../outside", true, 3, abc}, outside + "../outside"},
        {{"../nothing", true, 3, abc}, outside + "../nothing"},
        {{"folder/../../outside", true, 3, abc}, outside + "folder/../../outside"},
        {{"folder/../level", true, 3, abc}, outside + "folder/../level"},
        {{"..", true, 3, abc}, outside + ".."},
        {{"..\\outside", true, 3, abc}, outside + "..\\outside"},
        {{"folder\\..\\..\\outside", true, 3, abc}, outside + "folder\\..\\..\\outside"},
        {{"\\\\server\\share\\file", true, 3, abc}, outside + "\\\\server\\share\\file"},
        {{"C:\\Windows\\win.ini", true, 3, abc}, outside + "C:\\Windows\\win.ini"},
        {{"C:level", true, 3, abc}, outside + "C:level"},
        {{"", true, 3, abc}, outside},
        {{"le\nvel", true, 3, abc}, outside + "le\\x0avel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        std::string error;
        const bool begun = BeginWith({}, {c.file}, error);
        EXPECT_EQ(begun, c.says.empty()) << error;
        if (!c.says.empty()) {
            EXPECT_EQ(error, "test.zrec: " + c.says);
        }
    }
}

// A file offered while a game is recorded (the browser page's drop) is
// checked as its replay would be, in the same words, and the check starts
// nothing: the game goes on recorded and ends as one file.
TEST(ReplaySession, ChecksAnOfferedRecordingWithoutStartingIt) {
    TempDir dir;
    WriteFileBytes("level", std::string("abc"));
    const uint64_t abc = Checksum(reinterpret_cast<const uint8_t*>("abc"), 3);
    auto encoded = [](std::string program, std::vector<DataFile> data) {
        Recording r = SampleRecording();
        r.program = std::move(program);
        r.data = std::move(data);
        return EncodeRecording(r);
    };
    std::vector<uint8_t> cut = encoded("zelvanor", {{"level", true, 3, abc}});
    cut.resize(cut.size() / 2);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string says;  // empty: it would replay
    } cases[] = {
        {"the data here", encoded("zelvanor", {{"level", true, 3, abc}}), ""},
        {"other data", encoded("zelvanor", {{"level", true, 3, abc + 1}}),
         "offered: recorded on other data: level is not the one the game was recorded with"},
        {"a name outside", encoded("zelvanor", {{"../level", true, 3, abc}}),
         "offered: names a data file outside the game directory: ../level"},
        {"the editor's", encoded("zelvanor-editor", {}),
         "offered: a recording of zelvanor-editor, not of zelvanor"},
        {"cut", cut, "offered: cut short or damaged (its checksum does not match)"},
    };
    std::string error;
    ASSERT_TRUE(BeginRecording(dir.path + "/game.zrec", "zelvanor", "1", 70, error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_EQ(CheckReplayable(c.bytes.data(), c.bytes.size(), "offered", "zelvanor", error),
                  c.says.empty());
        EXPECT_EQ(error, c.says);
        EXPECT_TRUE(IsRecording());
        EXPECT_FALSE(IsReplaying());
    }
    Script s;
    s.Run([] {
        SeedRandom();
        EndProgram(0);
    });
    EXPECT_EQ(Listed("."), (std::vector<std::string>{"game.zrec", "level"}));
}

// Every answer is held against what a live machine gives before the replay
// starts: one past the edge is refused in one line naming the answer, the
// edge itself is played. (A pointer at x 700 once made the editor paint
// past its level.)
TEST(ReplaySession, RefusesAnswersNoMachineGives) {
    auto date = [](uint32_t day, uint32_t month, uint32_t year) {
        return day | month << 5 | year << 9;
    };
    struct Case {
        Answer edge;    // the last a machine gives
        Answer beyond;  // one step past it
        const char* says;
    } cases[] = {
        {{AnswerMouseX, 639},
         {AnswerMouseX, 640},
         "the mouse's x of 640, where a machine gives 0 to 639"},
        {{AnswerMouseX, 0}, {AnswerMouseX, 65535}, "the mouse's x of 65535"},
        {{AnswerMouseY, 199}, {AnswerMouseY, 200}, "the mouse's y of 200"},
        {{AnswerButtons, 7}, {AnswerButtons, 8}, "the mouse buttons of 8"},
        {{AnswerMouseReset, 1}, {AnswerMouseReset, 2}, "a mouse reset of 2"},
        {{AnswerKeyWaiting, 1}, {AnswerKeyWaiting, 2}, "whether a key waits of 2"},
        {{AnswerGetKey, 255}, {AnswerGetKey, 256}, "a key of 256"},
        {{AnswerScanCode, 255}, {AnswerScanCode, 256}, "the last scan code of 256"},
        {{AnswerTime, 86399}, {AnswerTime, 86400}, "the time of day of 86400"},
        {{AnswerDate, date(31, 12, 9999)}, {AnswerDate, date(31, 13, 9999)}, "month 13"},
        {{AnswerDate, date(1, 1, 1980)}, {AnswerDate, date(0, 1, 1980)}, "day 0"},
        {{AnswerDate, date(1, 1, 1980)}, {AnswerDate, date(1, 1, 1979)}, "year 1979"},
        {{AnswerIdle, 60000}, {AnswerIdle, 60001}, "an idle wait of 60001"},
        {{AnswerWait, 65535}, {AnswerWait, 65536}, "a wait of 65536"},
        {{AnswerArgument, 1, 0, "fonds"},
         {AnswerArgument, 1, 0, std::string("fo\0nds", 6)},
         "a 0 byte"},
        {{AnswerFileCreate, 1, 0, "x"}, {AnswerFileCreate, 2, 0, "x"}, "a file created of 2"},
        {{AnswerFileRead, 2, 0, ""}, {AnswerFileRead, 3, 0, ""}, "a file read of 3"},
        {{AnswerFileRead, 1, 0, std::string(65535, 'x')},
         {AnswerFileRead, 1, 0, std::string(65536, 'x')},
         "a file read of 65536 bytes, where a machine gives up to 65535"},
        {{AnswerStatus, 0, 0, EncodeStatus({123456, 7, 3, 90})},
         {AnswerStatus, 0, 0, EncodeStatus({123456, 7, 3, 90}) + "x"},
         "the status line of 10 bytes, where a machine gives 9 bytes"},
        {{AnswerFileClose, 0, IoFileNotOpen}, {AnswerFileClose, 0, 104}, "the I/O result 104"},
        {{AnswerFileOpen, 0, IoFileNotFound, "x"}, {AnswerFileOpen, 0, 1, "x"}, "the I/O result 1"},
        {{AnswerNameTaken, 0, 1, "x"},
         {AnswerNameTaken, 0, 2, "x"},
         "whether a name is taken with the result 2"},
        {{AnswerShiftState, 15}, {AnswerShiftState, 16}, "the shift keys' state of 16"},
        {{AnswerHelperStart, 1, 0, std::string("x\0", 2)},
         {AnswerHelperStart, 2, 0, std::string("x\0", 2)},
         "a helper program started of 2"},
        {{AnswerHelperEnded, 2, 0, "out"},
         {AnswerHelperEnded, 3, 0, "out"},
         "whether the helper program has ended of 3"},
        {{AnswerHelperEnded, 1, 0, "out"},
         {AnswerHelperEnded, 0, 0, "out"},
         "whether the helper program has ended with output while it runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::string error;
        EXPECT_TRUE(BeginWith({{AnswerSeed, 1}, c.edge}, {}, error)) << error;
        EXPECT_FALSE(BeginWith({{AnswerSeed, 1}, c.beyond}, {}, error));
        EXPECT_EQ(error.rfind("test.zrec: answer 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Behind a repeat of the same value or a run, the answer is the same one.
        EXPECT_FALSE(BeginWith({c.beyond, c.beyond, c.beyond, c.beyond}, {}, error));
        EXPECT_EQ(error.rfind("test.zrec: answer 1: ", 0), 0u) << error;
    }
    EndSession();
}

// A replay that ends otherwise than the recorded game says how each ended,
// in words that differ whenever the ends do.
TEST(ReplaySession, NamesBothEndsWhenTheyDiffer) {
    struct Case {
        EndHow how;  // the recorded end
        uint16_t exitCode;
        bool asks;  // the program asks for an answer past the last one, else ends with 0
        const char* says;
    } cases[] = {
        {EndByWindow, 5, true,
         "the game ends by the window where the recorded game ended by the window, with exit "
         "code 5"},
        {EndByProgram, 3, false,
         "the game ends with exit code 0 where the recorded game ended with exit code 3"},
        {EndByWindow, 0, false, "the game ends by itself where the recorded game went on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Recording r = SampleRecording();
        r.data.clear();
        AnswerWriter writer;
        r.answerCount = 0;
        r.body = writer.Finish();
        r.end.how = c.how;
        r.end.exitCode = c.exitCode;
        const std::vector<uint8_t> bytes = EncodeRecording(r);
        std::string error;
        ASSERT_TRUE(BeginReplayOf(bytes.data(), bytes.size(), "end.zrec", "zelvanor", false, error))
            << error;
        Script s;
        const bool asks = c.asks;
        s.Run([asks] {
            if (asks) MouseX();
            EndProgram(0);
        });
        EXPECT_EQ(s.exitCode, 1);
        EXPECT_NE(s.errorOutput.find(c.says), std::string::npos) << s.errorOutput;
        EXPECT_EQ(s.errorOutput.rfind("zelvanor: end.zrec: the game ends otherwise than the "
                                      "recording at 0 s of play\n",
                                      0),
                  0u)
            << s.errorOutput;
        EXPECT_TRUE(TwoLines(s.errorOutput)) << s.errorOutput;
    }
}

// File answers replayed: the recorded bytes and results, never the disk's;
// a read whose recorded bytes do not fit the program's buffer stops the replay.
TEST(ReplaySession, FileAnswersComeFromTheRecording) {
    TempDir dir;
    WriteFileBytes("there", std::string("disk"));
    struct Case {
        const char* name;
        Answer read;         // the recorded answer to a read of 4 bytes
        uint16_t readCount;  // how the program reads: 0 a record of 4 bytes, else up to 4
        const char* stops;   // the stop's line, or nullptr
        uint16_t result;     // else: the read's result
        std::string got;
    } cases[] = {
        {"a whole record", {AnswerFileRead, 0, 0, "tape"}, 0, nullptr, IoOk, "tape"},
        {"a failed record", {AnswerFileRead, 0, IoReadError, ""}, 0, nullptr, IoReadError, ""},
        {"a short read", {AnswerFileRead, 1, 0, "ta"}, 1, nullptr, IoOk, "ta"},
        {"a whole record cut",
         {AnswerFileRead, 0, 0, "ta"},
         0,
         "a read of 4 bytes where the recording holds 2",
         0,
         ""},
        {"more than the buffer",
         {AnswerFileRead, 1, 0, "tapes"},
         1,
         "a read of 4 bytes where the recording holds 5",
         0,
         ""},
        {"another kind of read",
         {AnswerFileRead, 1, 0, "ta"},
         0,
         "a file read of a record where the recording holds one of up to n bytes",
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(BeginWith({{AnswerFileOpen, 0, 0, "there"},
                               c.read,
                               {AnswerNameTaken, 0, 0, "there"},
                               {AnswerFileRename, 0, IoFileExists, std::string("there\0gone", 10)}},
                              {}, error))
            << error;
        Script s;
        char buffer[5] = "....";
        uint16_t result = 0;
        bool taken = true;
        uint16_t renamed = 0;
        s.Run([&] {
            DosFile file;
            FileOpen(file, "there", 4);
            if (c.readCount == 0) {
                FileRead(file, buffer);
            } else {
                uint16_t got = 0;
                FileReadBytes(file, buffer, 4, &got);
            }
            result = TakeIoResult();
            taken = FileNameTaken("there");
            FileRename("there", "gone");
            renamed = TakeIoResult();
        });
        if (c.stops) {
            EXPECT_EQ(s.exitCode, 1);
            EXPECT_NE(s.errorOutput.find(c.stops), std::string::npos) << s.errorOutput;
            EXPECT_TRUE(TwoLines(s.errorOutput)) << s.errorOutput;
            EXPECT_EQ(std::string(buffer), "....");
            continue;
        }
        EXPECT_EQ(s.errorOutput, "");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(buffer, c.got.size()), c.got);
        EXPECT_FALSE(taken);               // the recorded answer, though the file is there
        EXPECT_EQ(renamed, IoFileExists);  // the recorded result
        EXPECT_EQ(ReadFileText("there"), "disk");
        EXPECT_FALSE(FileExists("gone"));
    }
}

}  // namespace
