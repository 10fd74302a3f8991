// The viewer of a recorded game: its controls over the replay in progress
// (pause, a step, seeks, markers, speed), the same for every host and for a
// page's bar of buttons, which press them one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ViewerCommand : uint8_t {
    ViewerPlayPause,       // Space
    ViewerStep,            // '.': one pass, while paused
    ViewerForward,         // Right: 10 s of play on
    ViewerBack,            // Left: 10 s of play back
    ViewerNextMarker,      // Shift+Right: the next level's start or life lost
    ViewerPreviousMarker,  // Shift+Left
    ViewerFaster,          // '+': the speed doubled, up to 8 times
    ViewerSlower,          // '-': the speed halved, down to a quarter
    ViewerStop,            // Esc
    ViewerTakeOver,        // Enter: the game goes on live from here, recorded anew
};

void PressViewer(ViewerCommand command);

// Whether the program can be run again from its start (the run's owner
// knows): without, the viewer seeks forward only.
void AllowSeekBack(bool allowed);
// Where a game taken over is kept (the game directory's kept games); empty:
// the viewer offers no take-over.
void AllowTakeOver(const std::string& directory);
// Where a viewer starts a replay (--from), as a pass; 0 from the start.
void ViewFrom(uint32_t pass);
// What the viewer shows of where it is: "0:42 / 6:37 x2 2/9 markers".
std::string ViewerCaption();
// The passes where a level starts or a life is lost, in order, as the
// recording's screen checks tell them.
std::vector<uint32_t> RecordingMarkers();

// ---- the replay's side (layer.cpp, session.cpp)
// A pass of the replay ended: the viewer holds it while paused, and ends a
// seek's headless run where it lands.
void ViewerPassEnded(uint32_t pass);
// The speed the viewer asks for, as a ratio of the recorded pace (1/4 to 8).
double ViewerSpeed();
// Forgets the viewer's state (a new replay).
void ResetViewer();

// What unwinds a replay to the run's owner for a fresh run from its start,
// which then goes headless up to `pass` (a seek back).
struct ReplayAgain {
    uint32_t pass;
};
