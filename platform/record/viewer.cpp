// The viewer's controls over a replay. A seek is a run without a screen up
// to the pass it lands on (forward from here, back from the start), which a
// replay without waits goes through at hundreds of thousands of passes a
// second; the picture shown is then the one a --timedemo --until of the same
// time ends on.
#include "platform/record/viewer.h"

#include <algorithm>
#include <cstdio>

#include "platform/host_calls.h"
#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/record/timedemo.h"

namespace {

constexpr double Speeds[] = {0.25, 0.5, 1, 2, 4, 8};
constexpr int NormalSpeed = 2;
constexpr uint32_t SeekSeconds = 10;

struct Viewer {
    bool paused = false;
    bool step = false;  // one pass more, while paused
    int speed = NormalSpeed;
    double baseRate = 70;     // the pace the replay shows at, at the normal speed
    uint32_t headlessTo = 0;  // a seek's run without a screen ends at this pass; 0: none
    bool headless = false;
    uint32_t pass = 0;  // the last pass that ended
    std::string caption;
    std::vector<uint32_t> markers;
    bool markersRead = false;
};

Viewer viewer;
bool seeksBack = false;
std::string takeOverDirectory;
bool takeOverAsked = false;

// The game goes on live: the viewer is done.
void TakeOver() {
    takeOverAsked = false;
    std::string error;
    if (!TakeOverReplay(takeOverDirectory, error)) {
        PlatformError("zelvanor: " + error);
        return;
    }
    const double rate = viewer.baseRate;
    viewer = Viewer{};
    ThePc().rate = rate;
    ThePc().framePaced = false;
    TheHost().Caption("");
}

bool SeeksBack() {
    return seeksBack;
}

uint32_t Rate() {
    const Recording* r = ReplayedRecording();
    return r && r->frameRate > 0 ? r->frameRate : 70;
}

uint32_t LastPass() {
    const Recording* r = ReplayedRecording();
    return r ? r->end.passes : 0;
}

const std::vector<uint32_t>& Markers() {
    if (!viewer.markersRead) {
        viewer.markers = RecordingMarkers();
        viewer.markersRead = true;
    }
    return viewer.markers;
}

void GoHeadless(uint32_t to) {
    viewer.headlessTo = std::max<uint32_t>(to, 1);
    if (viewer.headless) return;
    viewer.headless = true;
    SetHost(&TimedemoHost());
    ThePc().rate = 0;
}

// The seek has landed: the picture and the pace are the viewer's again.
void ShowAgain() {
    viewer.headless = false;
    viewer.headlessTo = 0;
    SetHost(nullptr);
    Pc& pc = ThePc();
    pc.rate = viewer.baseRate * Speeds[viewer.speed];
    pc.framePaced = false;
    pc.screenStale = true;
    if (pc.graphics) TheHost().OpenScreen();
    ShowPage(ShowNow);
}

// To `pass` of the replay: on from here, or again from the start.
void SeekTo(uint32_t pass) {
    pass = std::min(pass, LastPass() > 0 ? LastPass() - 1 : 0);
    if (pass > viewer.pass) {
        GoHeadless(pass);
    } else if (pass < viewer.pass) {
        if (SeeksBack()) throw ReplayAgain{pass};
        TheHost().RunAgainFrom(double(pass) / Rate());
    }
}

std::string Clock(uint32_t pass) {
    const uint32_t seconds = pass / Rate();
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

void PressViewer(ViewerCommand command) {
    if (!IsReplaying()) return;
    const uint32_t seek = SeekSeconds * Rate();
    switch (command) {
        case ViewerPlayPause:
            viewer.paused = !viewer.paused;
            break;
        case ViewerStep:
            if (viewer.paused) viewer.step = true;
            break;
        case ViewerForward:
            if (viewer.headless) break;
            SeekTo(viewer.pass + seek);
            break;
        case ViewerBack:
            SeekTo(viewer.pass > seek ? viewer.pass - seek : 0);
            break;
        case ViewerNextMarker:
            for (uint32_t marker : Markers())
                if (marker > viewer.pass) return SeekTo(marker);
            break;
        case ViewerPreviousMarker: {
            // Two seconds into a marker, Shift+Left goes to its start, as a player's "again".
            uint32_t target = 0;
            for (uint32_t marker : Markers())
                if (marker + 2 * Rate() < viewer.pass) target = marker;
            SeekTo(target);
            break;
        }
        case ViewerFaster:
        case ViewerSlower:
            viewer.speed = std::clamp(viewer.speed + (command == ViewerFaster ? 1 : -1), 0,
                                      int(std::size(Speeds)) - 1);
            if (!viewer.headless) ThePc().rate = viewer.baseRate * Speeds[viewer.speed];
            break;
        case ViewerTakeOver:
            takeOverAsked = !takeOverDirectory.empty();
            break;
        case ViewerStop:
            HandClosedWindow();
    }
}

void AllowTakeOver(const std::string& directory) {
    takeOverDirectory = directory;
}

void AllowSeekBack(bool allowed) {
    seeksBack = allowed;
}

void ViewFrom(uint32_t pass) {
    const bool again = viewer.markersRead;
    const Viewer kept = viewer;
    if (kept.headless) SetHost(nullptr);
    viewer = Viewer{};
    if (again) {
        // A seek back keeps the viewer's pause and speed.
        viewer.paused = kept.paused;
        viewer.speed = kept.speed;
        viewer.baseRate = kept.baseRate;
        viewer.markers = kept.markers;
        viewer.markersRead = true;
    } else {
        viewer.baseRate = ThePc().rate;
    }
    ThePc().rate = viewer.baseRate * Speeds[viewer.speed];
    if (pass > 0) GoHeadless(pass);
}

void ResetViewer() {
    takeOverAsked = false;
    if (viewer.headless) SetHost(nullptr);
    viewer = Viewer{};
}

double ViewerSpeed() {
    return Speeds[viewer.speed];
}

std::string ViewerCaption() {
    const auto& markers = Markers();
    const auto passed = std::count_if(markers.begin(), markers.end(),
                                      [](uint32_t marker) { return marker <= viewer.pass; });
    char speed[16];
    std::snprintf(speed, sizeof speed, "x%g", Speeds[viewer.speed]);
    return Clock(viewer.pass) + " / " + Clock(LastPass()) + " " + speed +
           (viewer.paused ? " pause" : "") + " " + std::to_string(passed) + "/" +
           std::to_string(markers.size()) + " repères";
}

std::vector<uint32_t> RecordingMarkers() {
    std::vector<uint32_t> markers;
    const Recording* r = ReplayedRecording();
    if (!r) return markers;
    AnswerReader reader(r->body);
    uint32_t pass = 0;
    StatusFigures last;
    bool first = true;
    for (Answer answer = reader.Take(); answer.kind != AnswerEnd; answer = reader.Take()) {
        if (answer.kind == AnswerFrame) ++pass;
        StatusFigures now;
        if (answer.kind != AnswerStatus || !DecodeStatus(answer.bytes, now)) continue;
        if (!first && (now.level != last.level || now.lives < last.lives)) markers.push_back(pass);
        if (first && now.level > 0) markers.push_back(pass);
        first = first && now.level == 0;
        last = now;
    }
    return markers;
}

void ViewerPassEnded(uint32_t pass) {
    viewer.pass = pass;
    if (viewer.headless) {
        if (pass < viewer.headlessTo) return;
        ShowAgain();
        // What was pressed while the seek ran (the browser's page presses a
        // pause before a seek back lands) holds this pass, not the next.
        TheHost().TakeEvents();
    }
    if (takeOverAsked) return TakeOver();
    Host& host = TheHost();
    const std::string caption = ViewerCaption();
    if (caption != viewer.caption) {
        viewer.caption = caption;
        host.Caption(caption);
    }
    if (!viewer.paused) return;
    ShowPage(ShowNow);
    while (viewer.paused && !viewer.step) {
        TheHost().WaitForInput(50);
        if (viewer.headless) return;  // a seek while paused
        if (takeOverAsked) return TakeOver();
        const std::string now = ViewerCaption();
        if (now != viewer.caption) TheHost().Caption(viewer.caption = now);
    }
    viewer.step = false;
}
