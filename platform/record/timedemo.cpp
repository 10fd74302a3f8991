// The timedemo's host: nothing shown, nothing heard, and time that passes
// the moment a wait asks for it, so a recorded game plays at the processor's
// speed and its waits are kept only as figures.
#include "platform/record/timedemo.h"

#include "platform/pc/host.h"

namespace {

class Timedemo final : public Host {
  public:
    double NowMs() override { return now; }
    void OpenScreen() override {}
    void CloseScreen() override {}
    void Show(const Pc&, int, int) override {}
    bool ShowsPictures() override { return false; }
    void TakeEvents() override {}
    void WaitForInput(double ms) override { Sleep(ms); }
    void Sleep(double ms) override {
        if (ms > 0) now += ms;
    }
    bool MousePresent() override { return true; }
    void ToneStarted(uint16_t) override {}
    void ToneStopped(double) override {}
    // A replay gives the recorded clock, calendar and seed; these are never asked.
    uint32_t SecondsOfDay() override { return 0; }
    uint32_t PackedDate() override { return 0; }
    uint32_t FreshSeed() override { return 0; }
    void TextLine(std::string_view) override {}  // a replay writes no lines
    [[noreturn]] void End(uint16_t exitCode) override { throw RunEnded{exitCode}; }

  private:
    double now = 0;
};

}  // namespace

Host& TimedemoHost() {
    static Timedemo host;
    return host;
}
