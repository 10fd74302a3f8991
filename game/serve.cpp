// The serve that starts every life, the level clock, the status line, the two
// beeps and the two closing screens (won, game over).
#include "game/serve.h"

#include <string>

#include "display/font.h"
#include "display/pages.h"
#include "game/balls.h"
#include "game/bricks.h"
#include "game/paddle.h"
#include "game/scores.h"
#include "game/state.h"
#include "platform/platform.h"

// The clock works on the seconds of the day modulo 65536: the hours x 3600 term
// does not fit 16 bits, and only the low 16 bits of every term matter. The
// deadline keeps the 16-bit sum widened with its sign.
void StartLevelClock(int32_t seconds) {
    game.deadline = int16_t(uint16_t(SecondsOfDay() + seconds));
}

int16_t ClockTimeLeft() {
    return int16_t(uint16_t(game.deadline - SecondsOfDay()));
}

void ShowMessage(const char* text) {
    std::string_view message(text);
    ClearPage(PageScreen);
    DrawText(PageScreen, int16_t(160 - 3 * int(message.size())), 97, message, TextColour);
}

// One item of the status line, put together in place (the line is drawn
// every pass, and play allocates nothing): its label, its value, a full stop.
struct StatusItem {
    char chars[48];
    size_t length = 0;
    explicit StatusItem(std::string_view label) { Add(label); }
    void Add(std::string_view text) {
        for (char c : text)
            if (length < sizeof chars) chars[length++] = c;
    }
    // The number with "0"s in front until it has `digits` characters (a longer
    // or negative text gets none where it already reaches that length).
    void AddNumber(int32_t value, size_t digits = 0) {
        char number[12];
        size_t count = 0;
        uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
        do {
            number[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) number[count++] = '-';
        for (size_t i = count; i < digits; ++i) Add("0");
        while (count > 0) Add(std::string_view(&number[--count], 1));
    }
    void Draw(int16_t x) {
        Add(".");
        DrawText(PageCompose, x, 2, std::string_view(chars, length), TextColour);
    }
};

void DrawStatusLine() {
    // Drawn in this order over the previous line: a long score runs into the
    // lives item, which is drawn after it and wins.
    StatusItem name(game.playerName);
    name.Add(" : ");
    name.AddNumber(game.score);
    name.Draw(0);

    // The balls in reserve, not the one in play, with one "0" below 10.
    StatusItem lives("V : ");
    if (game.lives - 1 < 10) lives.Add("0");
    lives.AddNumber(game.lives - 1);
    lives.Draw(100);

    StatusItem level("L : ");
    level.AddNumber(game.levelNumber);
    level.Draw(150);

    StatusItem code("P : ");
    code.Add(game.levelCode);
    code.Draw(200);

    // Five characters; a negative time of six characters (a huge limit read
    // as signed) gets no zero, and a short negative one gets them in front of
    // its sign, as the original drew it.
    StatusItem time("T : ");
    time.AddNumber(game.timeLeft, 5);
    time.Draw(260);
}

// The ball's resting place: centred on top of the paddle.
static int16_t RestingBallX(uint8_t width) {
    return int16_t(game.paddleX + (game.paddleWidth - width) / 2);
}
static int16_t RestingBallY(uint8_t height) {
    return int16_t(game.paddleY - height);
}

void ServeBall() {
    if (game.lives == 0) {
        if (game.trying) return;  // the editor's try ends there, with no score
        GameOver();
    }

    // The caller's message stays on black until the click.
    WaitUntilButtons(ButtonsLeft);
    WaitWhileButtons(ButtonsLeft);

    game.ballCount = 1;
    game.clockFrozen = 0;
    game.paddleMode = PaddleNormal;
    game.paddleWidth = 20;
    game.paddleHeight = 5;
    game.paddleX = uint16_t(160 - game.paddleWidth / 2);
    game.paddleY = 190;

    // The whole field again: it wipes every moving object drawn on page 1.
    for (uint8_t column = 0; column < FieldColumns; ++column)
        for (uint8_t row = 1; row <= FieldRows; ++row) DrawCell(column, row);

    for (int i = 1; i <= MaxCapsules; ++i) game.capsules[i].active = 0;
    for (int i = 1; i <= MaxShots; ++i) game.shots[i].active = 0;

    // During the aim the status line shows the full limit; the clock starts at the launch.
    game.timeLeft = int16_t(game.level.timeLimit);
    DrawStatusLine();

    Ball& ball = game.balls[1];
    do {
        ball.width = 7;
        ball.height = 7;
        ball.kind = BallNormal;
        // Removes the ball of the previous aim step before the paddle moves.
        CopyBlock(7, 7, PageBackground, RestingBallX(7), RestingBallY(7), PageCompose,
                  RestingBallX(7), RestingBallY(7), true);
        ErasePaddle();
        MovePaddle();
        FireCannon();
        DrawPaddle();
        DrawBall(RestingBallX(ball.width), RestingBallY(ball.height), ball.kind);
        CopyPage(PageCompose, PageScreen);
        PaceFrame();
    } while (MouseButtons() != ButtonsLeft);
    WaitWhileButtons(ButtonsLeft);

    ball.angle = 220;
    ball.speed = game.baseSpeed;
    ball.x = RestingBallX(ball.width);
    ball.y = RestingBallY(ball.height);
    StartLevelClock(game.level.timeLimit);
}

static void Beep(uint16_t frequency, uint16_t milliseconds) {
    if (!game.soundOn) return;
    ToneOn(frequency);
    WaitMs(milliseconds);
    ToneOff();
}

void BeepBrick() {
    Beep(4000, 5);
}
void BeepCatch() {
    Beep(2000, 10);
}

void GameWon() {
    ShowMessage("BRAVO !");
    WaitWhileButtons(ButtonsLeft);  // a press held from before is let go first
    WaitUntilButtons(ButtonsLeft);
    // The level whose file was missing was never played: record the one before.
    game.levelNumber = uint16_t(game.levelNumber - 1);
    ShowScores();
}

void GameOver() {
    ShowMessage("GAME OVER...");
    WaitWhileButtons(ButtonsLeft);
    WaitUntilButtons(ButtonsLeft);
    ShowScores();
}
