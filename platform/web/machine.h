// The browser host's parts, shared by its files: the canvas, the page's
// events and the sleeps in the browser's event loop. The machine itself is
// the PC core's (pc/).
#pragma once

#include <cstdint>
#include <string_view>

struct Pc;

// The machine's time: the browser's, standing still while the page is hidden.
double NowMs();
bool PageHidden();

// The canvas (video.cpp): shown and hidden with the graphics mode, drawn
// from page 0 through the colour registers.
void ShowCanvas(bool graphics);
void DrawCanvas(const Pc& pc, int pointerColumn, int pointerRow);

// Gives the browser a turn (events, drawing, sound) when the program has not
// slept for a while, so a loop that only polls never freezes the tab.
void YieldIfBusy();
// Sleeps `milliseconds` in the browser's event loop (ASYNCIFY).
void SleepMs(double milliseconds);

// The input handlers (input.cpp): registered at the start, with the keys
// `program` takes from the browser; removed at the end, when the page's keys
// are the page's again.
void InstallInputHandlers(std::string_view program);
void RemoveInputHandlers();
// The viewer's keys and buttons pressed since the last call, handed to the
// core from the program's own turn.
void HandViewerPresses();

// The speaker (speaker.cpp): the core's tone queue, played once the page's
// audio has started.
void StartTone(uint16_t frequency);
void StopTone(double lengthMs);
void CloseSpeaker();
