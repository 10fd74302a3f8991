// Game controllers on the real machine, through its event handler and its
// event pump's step: the stick and d-pad move the pointer at a speed that
// follows the sensitivity, A and B are the buttons, Start is Esc.
#include <gtest/gtest.h>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/record/session.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/machine.h"

namespace {

SDL_Event Axis(uint8_t axis, int16_t value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.axis = axis;
    event.caxis.value = value;
    return event;
}

SDL_Event Button(uint8_t button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.button = button;
    return event;
}

class Gamepad : public testing::Test {
  protected:
    void SetUp() override {
        Pc& m = ThePc();
        m.pointer = PointerMotion();
        m.pointerShows = 0;
        m.buttons.Clear();
        while (!m.keys.Empty()) m.keys.Pop();
        SDL_Event removed{};
        removed.type = SDL_CONTROLLERDEVICEREMOVED;
        removed.cdevice.which = -1;
        HandleGamepadEvent(removed);  // nothing held
    }
    // The stick or d-pad held for `ms` from a first step at `from`.
    void Hold(double from, double ms) {
        MoveByGamepad(from);
        for (double t = 10; t <= ms; t += 10) MoveByGamepad(from + t);
    }
};

TEST_F(Gamepad, StickAndPadMoveThePointerAtTheSensitivitysSpeed) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        uint16_t sensitivity;
        double dx, dy;  // after 100 ms
    };
    const double full = GamepadUnitsPerSecond * 25 * 0.1;  // 60 units at the default 25
    const std::vector<Case> cases = {
        {"stick right, full", {Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, 25, full, 0},
        {"stick left, full", {Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768)}, 25, -full, 0},
        {"twice as fast at 50", {Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, 50, 2 * full, 0},
        {"stick up", {Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768)}, 25, 0, -full},
        {"inside the dead zone", {Axis(SDL_CONTROLLER_AXIS_LEFTX, StickDeadZone)}, 25, 0, 0},
        {"d-pad right", {Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)}, 25, full, 0},
        {"d-pad down", {Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)}, 25, 0, full},
        {"d-pad released",
         {Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),
          Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)},
         25,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Pc& m = ThePc();
        MouseSetSensitivity(c.sensitivity, c.sensitivity);
        SetPointer(m.pointer, 320, 100);
        for (const SDL_Event& e : c.events) HandleGamepadEvent(e);
        Hold(1000, 100);
        EXPECT_NEAR(m.pointer.x - 320, c.dx, 0.01);
        EXPECT_NEAR(m.pointer.y - 100, c.dy, 0.01);
    }
}

TEST_F(Gamepad, HalfDeflectionIsFinerAndTheEdgesHold) {
    Pc& m = ThePc();
    MouseSetSensitivity(25, 25);
    SetPointer(m.pointer, 320, 100);
    HandleGamepadEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000));
    Hold(0, 200);
    double half = m.pointer.x - 320;
    EXPECT_GT(half, 0);
    EXPECT_LT(half, GamepadUnitsPerSecond * 25 * 0.2 / 2);
    // Held long after the edge, and a long gap between two steps moves no further than a short one.
    HandleGamepadEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Hold(1000, 5000);
    EXPECT_EQ(PointerX(m.pointer), 639);
    HandleGamepadEvent(Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    MoveByGamepad(10000);
    SetPointer(m.pointer, 320, 100);
    MoveByGamepad(20000);
    EXPECT_NEAR(320 - m.pointer.x, GamepadUnitsPerSecond * 25 * GamepadMaxStepMs / 1000, 0.01);
}

TEST_F(Gamepad, ButtonsAreTheMouseButtonsAndStartIsEsc) {
    Pc& m = ThePc();
    struct Case {
        uint8_t button;
        uint16_t state;
    };
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_A, ButtonsLeft},
                   Case{SDL_CONTROLLER_BUTTON_B, ButtonsRight}}) {
        SCOPED_TRACE(c.button);
        HandleGamepadEvent(Button(c.button, true));
        EXPECT_EQ(m.buttons.State(NowMs()), c.state);
        HandleGamepadEvent(Button(c.button, false));
        EXPECT_EQ(m.buttons.State(NowMs() + MinPressMs + 1), ButtonsNone);
    }
    HandleGamepadEvent(Button(SDL_CONTROLLER_BUTTON_START, true));
    EXPECT_EQ(m.scanCodes.Read(NowMs()), ScanEsc);
    ASSERT_FALSE(m.keys.Empty());
    EXPECT_EQ(m.keys.Pop(), 27);
    EXPECT_TRUE(m.keys.Empty());
    HandleGamepadEvent(Button(SDL_CONTROLLER_BUTTON_START, false));
    EXPECT_EQ(m.scanCodes.Read(NowMs() + MinPressMs + 1), ScanEsc + 128);
    // A controller pulled out while A is held lets go of it.
    HandleGamepadEvent(Button(SDL_CONTROLLER_BUTTON_A, true));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = -1;
    HandleGamepadEvent(removed);
    EXPECT_EQ(m.buttons.State(NowMs() + MinPressMs + 1), ButtonsNone);
}

// A replay ignores the hand: the controller's buttons press nothing and type
// nothing, but Start, the controller's Esc, stops the replay as Esc does.
TEST_F(Gamepad, DuringAReplayOnlyStartCountsAndItStopsTheReplay) {
    Recording recording;
    recording.program = "zelvanor";
    recording.version = ZELVANOR_VERSION;
    AnswerWriter answers;
    answers.Put(Answer(AnswerSeed, 1));
    recording.answerCount = answers.Count();
    recording.body = answers.Finish();
    const std::vector<uint8_t> bytes = EncodeRecording(recording);
    std::string error;
    ASSERT_TRUE(BeginReplayOf(bytes.data(), bytes.size(), "still.zrec", "zelvanor", false, error))
        << error;
    Pc& m = ThePc();
    for (uint8_t button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B}) {
        HandleGamepadEvent(Button(button, true));
        EXPECT_EQ(m.buttons.State(NowMs()), ButtonsNone);
        HandleGamepadEvent(Button(button, false));
    }
    EXPECT_TRUE(m.keys.Empty());
    // Start is Esc: the replay ends, a normal end, unwound to the run's owner.
    try {
        HandleGamepadEvent(Button(SDL_CONTROLLER_BUTTON_START, true));
        ADD_FAILURE() << "the replay went on past Start";
    } catch (const RunEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EndSession();
}

}  // namespace

// A controller plugged into the machine, end to end: SDL's virtual controller
// on its dummy video driver, read through the event pump and the mouse and
// keyboard operations the programs call.
TEST(GamepadDevice, DrivesTheMouseAndEscThroughTheEventPump) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EnsureVideo();
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpEvents();  // plugged in: opened
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);
    ASSERT_NE(SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(stick)), nullptr);

    ASSERT_TRUE(MouseReset());
    MouseSetSensitivity(25, 25);
    uint16_t startX = MouseX();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(10);
        PumpEvents();
    }
    EXPECT_GT(MouseX(), startX);
    EXPECT_EQ(MouseButtons(), ButtonsLeft);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    PumpEvents();
    EXPECT_EQ(LastScanCode(), ScanEsc);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 27);

    // Unplugged with the stick held: the pointer stays where it is.
    SDL_JoystickDetachVirtual(index);
    PumpEvents();
    uint16_t leftAt = MouseX();
    SDL_Delay(30);
    EXPECT_EQ(MouseX(), leftAt);
    SDL_Quit();
}
