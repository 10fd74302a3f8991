// Recording as one layer over the machine's answers: while a game is recorded
// every live answer is kept on its way to the program; while one is replayed
// the recorded answers take the live ones' place, and the host only shows
// the picture and keeps the recorded pace (the timedemo's host not even that).
#include <cinttypes>
#include <cstdio>

#include "platform/pc/answers.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/pc/pointer.h"
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/record/viewer.h"

namespace {

// A helper program by its role, the name of its file: where it was found is
// the recording machine's own (a build tree's absolute path), and a replay
// anywhere else must see the same question. Older recordings kept that
// path, Windows' with ".exe": they read the same way.
std::string_view HelperRole(std::string_view program) {
    const size_t slash = program.find_last_of("/\\");
    if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
    constexpr std::string_view exe = ".exe";
    if (program.size() > exe.size()) {
        std::string tail(program.substr(program.size() - exe.size()));
        for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (tail == exe) program.remove_suffix(exe.size());
    }
    return program;
}

// A helper's command as a recording keeps it: each word ended by a 0 byte,
// no longer than an answer's bytes may be.
std::string HelperCommand(std::string_view program, const std::vector<std::string>& arguments) {
    std::string command(HelperRole(program));
    command += '\0';
    for (const std::string& argument : arguments) command += argument + '\0';
    return command.substr(0, MaxAnswerBytes);
}

// A recorded command with its program read as a role.
std::string RecordedCommand(const std::string& bytes) {
    const size_t end = bytes.find('\0');
    if (end == std::string::npos) return std::string(HelperRole(bytes));
    return std::string(HelperRole(std::string_view(bytes).substr(0, end))) + bytes.substr(end);
}

// The live answers, each kept as it goes to the program.
class Recorder final : public Answers {
  public:
    explicit Recorder(Answers& live) : live(live) {}

    bool MouseReset() override { return Keep(AnswerMouseReset, live.MouseReset()) != 0; }
    void Sensitivity(uint16_t horizontal, uint16_t vertical) override {
        Asked(AnswerSensitivity, horizontal | uint32_t(vertical) << 16);
    }
    void PointerPlaced(uint16_t x, uint16_t y) override {
        Asked(AnswerSetPosition, x | uint32_t(y) << 16);
    }
    uint16_t MouseX() override { return uint16_t(Keep(AnswerMouseX, live.MouseX())); }
    uint16_t MouseY() override { return uint16_t(Keep(AnswerMouseY, live.MouseY())); }
    uint16_t Buttons() override { return uint16_t(Keep(AnswerButtons, live.Buttons())); }

    bool KeyWaiting() override { return Keep(AnswerKeyWaiting, live.KeyWaiting()) != 0; }
    uint8_t GetKey() override { return uint8_t(Keep(AnswerGetKey, live.GetKey())); }
    uint8_t ScanCode() override { return uint8_t(Keep(AnswerScanCode, live.ScanCode())); }
    uint8_t ShiftState() override { return uint8_t(Keep(AnswerShiftState, live.ShiftState())); }

    uint32_t SecondsOfDay() override {
        // A game taken over from a replay goes on from the recorded time of day.
        const int64_t now = (int64_t(live.SecondsOfDay()) + clockShift) % 86400;
        return Keep(AnswerTime, static_cast<uint32_t>(now < 0 ? now + 86400 : now));
    }
    int64_t clockShift = 0;
    uint32_t PackedDate() override { return Keep(AnswerDate, live.PackedDate()); }
    uint32_t Seed() override { return Keep(AnswerSeed, live.Seed()); }
    std::string Argument(int index) override {
        std::string argument = live.Argument(index);
        PutAnswer(AnswerArgument, static_cast<uint32_t>(index), 0, argument);
        return argument;
    }

    void RandomDrawn() override { NoteRandomDraw(); }
    void Frame() override {
        // A frame holds as many random numbers as the game drew in it.
        Asked(AnswerFrame, TakeDrawCount());
        live.Frame();
    }
    double Idle() override {
        double ms = live.Idle();
        PutIdle(ms);
        return ms;
    }
    void Wait(uint16_t milliseconds) override {
        live.Wait(milliseconds);
        // Kept after the wait: a window closed during it ends the recording before it.
        Asked(AnswerWait, milliseconds);
    }

    bool StartHelper(std::string_view program, const std::vector<std::string>& arguments) override {
        const bool started = live.StartHelper(program, arguments);
        PutAnswer(AnswerHelperStart, started ? 1 : 0, 0, HelperCommand(program, arguments));
        return started;
    }
    bool HelperEnded(std::string& output) override {
        if (!live.HelperEnded(output)) {
            PutAnswer(AnswerHelperEnded, 0);
            return false;
        }
        // In pieces an answer can hold, the last one marked.
        size_t at = 0;
        while (output.size() - at > MaxAnswerBytes) {
            PutAnswer(AnswerHelperEnded, 2, 0, std::string_view(output).substr(at, MaxAnswerBytes));
            at += MaxAnswerBytes;
        }
        PutAnswer(AnswerHelperEnded, 1, 0, std::string_view(output).substr(at));
        return true;
    }

    void TextLine(std::string_view text) override { live.TextLine(text); }
    uint16_t ProgramEnds(uint16_t exitCode) override { return EndRecordedGame(exitCode); }

  private:
    static uint32_t Keep(AnswerKind kind, uint32_t value) {
        PutAnswer(kind, value);
        return value;
    }
    Answers& live;
};

// The recorded answers in the live ones' place; the host shows the picture
// at the recorded pace, and its hand is ignored but for Esc.
class Replayer final : public Answers {
  public:
    bool MouseReset() override { return TakeAnswer(AnswerMouseReset).value != 0; }
    void Sensitivity(uint16_t horizontal, uint16_t vertical) override {
        Asked(AnswerSensitivity, horizontal | uint32_t(vertical) << 16);
    }
    void PointerPlaced(uint16_t x, uint16_t y) override {
        Asked(AnswerSetPosition, x | uint32_t(y) << 16);
    }
    uint16_t MouseX() override { return lastX = uint16_t(Look(AnswerMouseX)); }
    uint16_t MouseY() override { return lastY = uint16_t(Look(AnswerMouseY)); }
    uint16_t Buttons() override { return uint16_t(Look(AnswerButtons)); }

    bool KeyWaiting() override { return Look(AnswerKeyWaiting) != 0; }
    uint8_t GetKey() override {
        TheHost().TakeEvents();
        // The recorded game's wait for the key, at its pace.
        while (PeekAnswer() == AnswerIdle) IdleWait();
        return uint8_t(TakeAnswer(AnswerGetKey).value);
    }
    uint8_t ScanCode() override { return uint8_t(Look(AnswerScanCode)); }
    uint8_t ShiftState() override {
        // An older recording's game read no shift keys: none were held.
        if (!ReplayHolds(AnswerShiftState)) return 0;
        return uint8_t(Look(AnswerShiftState));
    }

    uint32_t SecondsOfDay() override { return lastSeconds = TakeAnswer(AnswerTime).value; }
    uint32_t PackedDate() override { return TakeAnswer(AnswerDate).value; }
    uint32_t Seed() override { return TakeAnswer(AnswerSeed).value; }
    std::string Argument(int index) override {
        return TakeAnswerTo(AnswerArgument, static_cast<uint32_t>(index)).bytes;
    }

    void RandomDrawn() override { NoteRandomDraw(); }
    void Frame() override {
        // A frame holds as many random numbers as the recorded one did.
        Asked(AnswerFrame, TakeDrawCount());
        ViewerPassEnded(ReplayPass());
    }
    double Idle() override {
        // As long as the recorded game idled here, the viewer's window kept alive.
        double ms = TakeAnswer(AnswerIdle).value;
        ThePc().framePaced = false;
        SleepShowing(ms / ViewerSpeed());
        return ms;
    }
    void Wait(uint16_t milliseconds) override {
        // The viewer's speed is the whole game's pace, its beeps' waits too.
        const double speed = ViewerSpeed();
        if (speed == 1)
            WaitOut(milliseconds);
        else
            SleepShowing(milliseconds / speed);
        Asked(AnswerWait, milliseconds);
    }

    // A replay runs no program: what the helper said is the recording's. An
    // older recording kept none of it, and its replay starts none.
    bool StartHelper(std::string_view program, const std::vector<std::string>& arguments) override {
        if (!ReplayHolds(AnswerHelperStart)) return false;
        const std::string command = HelperCommand(program, arguments);
        Answer started = TakeAnswer(AnswerHelperStart);
        if (RecordedCommand(started.bytes) != command)
            StopReplay("the game starts another helper program than the recorded game did");
        // An older editor, not finding the checker by its name, tried again at
        // its build tree's path: the two tries are one start of that role.
        while (started.value == 0 && PeekAnswer() == AnswerHelperStart &&
               RecordedCommand(PeekWholeAnswer().bytes) == command)
            started = TakeAnswer(AnswerHelperStart);
        return started.value != 0;
    }
    bool HelperEnded(std::string& output) override {
        output.clear();
        if (!ReplayHolds(AnswerHelperEnded)) return true;
        Answer piece = TakeAnswer(AnswerHelperEnded);
        if (piece.value == 0) return false;
        for (;;) {
            if (piece.bytes.size() > MaxHelperOutputBytes - output.size())
                StopReplay("the helper program's output goes past " +
                           std::to_string(MaxHelperOutputBytes) +
                           " bytes, more than a live one is given");
            output += piece.bytes;
            if (piece.value != 2) return true;
            piece = TakeAnswer(AnswerHelperEnded);
        }
    }

    // A replay's lines would tell of what the recorded run did ("saved level
    // 51") and the replay does not: it writes no file.
    void TextLine(std::string_view) override {}
    // The recording's end checked against the game's.
    uint16_t ProgramEnds(uint16_t exitCode) override { return EndRecordedGame(exitCode); }
    // Whether the recorded end was reached (and found there), and that end.
    std::string EndTold(uint16_t exitCode) override {
        RecordingEnd end;
        const bool reached = ReplayEndReached(end);
        char told[256];
        std::snprintf(told, sizeof told,
                      "{\"reached\":%s,\"exitCode\":%d,\"score\":%d,\"level\":%d,\"lives\":%d,"
                      "\"frames\":%d,\"page\":\"%016" PRIx64 "\"}",
                      reached ? "true" : "false", int(exitCode), int(end.score), int(end.level),
                      int(end.lives), static_cast<int>(end.passes), end.pageChecksum);
        return told;
    }

    bool ViewerKey(KeyUsage key, uint16_t modifiers) override {
        const bool shift = modifiers & ModShift;
        switch (key) {
            case KeySpace:
                PressViewer(ViewerPlayPause);
                return true;
            case KeyPeriod:
            case KeyPadPeriod:
                PressViewer(ViewerStep);
                return true;
            case KeyRight:
                PressViewer(shift ? ViewerNextMarker : ViewerForward);
                return true;
            case KeyLeft:
                PressViewer(shift ? ViewerPreviousMarker : ViewerBack);
                return true;
            case KeyEquals:  // '+' is Shift+'=' on most layouts
            case KeyPadPlus:
                PressViewer(ViewerFaster);
                return true;
            case KeyMinus:
            case KeyPadMinus:
                PressViewer(ViewerSlower);
                return true;
            case KeyReturn:
            case KeyPadEnter:
                PressViewer(ViewerTakeOver);
                return true;
            default:
                return false;
        }
    }

    // Where the recorded game stood, for a take-over.
    uint16_t lastX = 0, lastY = 0;
    uint32_t lastSeconds = 0;

  private:
    // The viewer's window kept alive, then the recorded answer.
    static uint32_t Look(AnswerKind kind) {
        LookAtHand();
        return TakeAnswer(kind).value;
    }
};

Recorder& TheRecorder() {
    static Recorder recorder(LiveAnswers());
    return recorder;
}

Replayer& TheReplayer() {
    static Replayer replayer;
    return replayer;
}

}  // namespace

Answers& KeepingAnswers() {
    return TheRecorder();
}

Answers& ReplayingAnswers() {
    return TheReplayer();
}

bool TakeOverReplay(const std::string& directory, std::string& error) {
    Replayer& replayed = TheReplayer();
    const uint32_t recordedSeconds = replayed.lastSeconds;
    if (!TakeOverHere(directory, error)) return false;
    Recorder& kept = TheRecorder();
    kept.clockShift = 0;
    kept.clockShift = int64_t(recordedSeconds) - int64_t(LiveAnswers().SecondsOfDay());
    // The paddle stays where the recorded hand left it.
    Pc& pc = ThePc();
    SetPointer(pc.pointer, replayed.lastX, replayed.lastY);
    pc.buttons.Clear();
    return true;
}
