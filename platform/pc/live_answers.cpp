// The live machine's answers: the PC core's state as the host's events left
// it, looked at as the program asks.
#include "platform/pc/answers.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"

namespace {

class Live final : public Answers {
  public:
    bool MouseReset() override { return TheHost().MousePresent(); }
    void Sensitivity(uint16_t, uint16_t) override {}
    void PointerPlaced(uint16_t, uint16_t) override {}
    uint16_t MouseX() override {
        LookAtHand();
        return PointerX(ThePc().pointer);
    }
    uint16_t MouseY() override {
        LookAtHand();
        return PointerY(ThePc().pointer);
    }
    uint16_t Buttons() override {
        LookAtHand();
        // A tap shows for a few frames, so the program's once-a-frame look sees it.
        return ThePc().buttons.State(TheHost().NowMs());
    }

    bool KeyWaiting() override {
        LookAtHand();
        return !ThePc().keys.Empty();
    }
    uint8_t GetKey() override {
        Pc& pc = ThePc();
        TheHost().TakeEvents();
        // Each turn through the platform's IdleWait, so a recording keeps the pace.
        pc.waitingForKey = pc.keys.Empty();
        while (pc.keys.Empty()) IdleWait();
        pc.waitingForKey = false;
        return pc.keys.Pop();
    }
    uint8_t ScanCode() override {
        LookAtHand();
        return ThePc().scanCodes.Read(TheHost().NowMs());
    }
    uint8_t ShiftState() override {
        LookAtHand();
        return ThePc().shiftState;
    }

    uint32_t SecondsOfDay() override { return TheHost().SecondsOfDay(); }
    uint32_t PackedDate() override { return TheHost().PackedDate(); }
    uint32_t Seed() override { return TheHost().FreshSeed(); }
    std::string Argument(int index) override {
        const auto& arguments = ThePc().arguments;
        if (index < 1 || index > static_cast<int>(arguments.size())) return {};
        return arguments[static_cast<size_t>(index) - 1];
    }

    void Frame() override {}
    double Idle() override {
        Host& host = TheHost();
        ThePc().framePaced = false;  // a wait is not a late frame
        const double start = host.NowMs();
        ShowPage(ShowWhileBusy);
        // A short timeout: the caller polls the mouse or the keys after each turn.
        host.WaitForInput(12);
        ShowPage(ShowWhileBusy);
        return host.NowMs() - start;
    }
    void Wait(uint16_t milliseconds) override { WaitOut(milliseconds); }

    bool StartHelper(std::string_view program, const std::vector<std::string>& arguments) override {
        return LaunchHelper(program, arguments);
    }
    bool HelperEnded(std::string& output) override { return HelperFinished(output); }

    void TextLine(std::string_view text) override { TheHost().TextLine(text); }
};

}  // namespace

Answers& LiveAnswers() {
    static Live live;
    return live;
}

namespace {
Answers* chosen = nullptr;  // none: the live ones
bool handCounts = true;
}  // namespace

void UseAnswers(Answers* answers, bool hand) {
    chosen = answers;
    handCounts = hand;
}

Answers& CurrentAnswers() {
    return chosen ? *chosen : LiveAnswers();
}

bool HandCounts() {
    return handCounts;
}
