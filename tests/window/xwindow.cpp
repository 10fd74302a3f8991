// The real-window test's eyes and hand on the X server: waits until a
// program's window shows a given picture (read back from the server, as xwd
// reads it) and closes a window the way a window manager's close button does.
//
//   zelvanor-xwindow wait WINDOW TIMEOUT_MS CHECK... [or CHECK...]...
//       exit 0 when one picture passes every check of a group; prints the group's number (from 1)
//   zelvanor-xwindow close WINDOW        WM_DELETE_WINDOW, as a close button sends
//   zelvanor-xwindow shot WINDOW FILE    the 320x200 picture as a PPM file, for a
//                                        later check or a failure's log
//   zelvanor-xwindow code LEVEL          the level's code, as the game makes it
//   zelvanor-xwindow play WINDOW MS      a player's hand for MS ms: the paddle kept
//                                        under the lowest ball (relative motion, as a
//                                        mouse gives it); exit 2 if the window goes
//
// Checks, on the 320x200 picture the window shows (scaled to fill it):
//   text:X:Y:TEXT    TEXT drawn there by the programs' font: its ink cells all of one
//                    colour, its ground cells all of another
//   notext:X:Y:TEXT  not so
//   lit:N            at least N pixels are not black
//   dark:N           at most N pixels are not black
//   rgb:X:Y:RRGGBB   that pixel has exactly that colour
//   differs:X:Y:W:H:FILE  some pixel of that box differs from the picture in FILE (from shot)
// Exit codes: 0 passed, 1 timed out (the last picture's failures on stderr),
// 2 the window is gone, 3 bad arguments or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/font.h"
#include "levels/codes.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 200;

bool windowGone = false;

int NoteError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch)
        windowGone = true;
    return 0;
}

struct Picture {
    std::vector<uint32_t> pixels;  // 0xRRGGBB, Width x Height
    uint32_t At(int x, int y) const { return pixels[y * Width + x]; }
};

// The picture as the window shows it now, one sample at the centre of each
// of the 320x200 picture's pixels.
std::optional<Picture> ReadPicture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || windowGone) return std::nullopt;
    if (attributes.map_state != IsViewable || attributes.width < 1 || attributes.height < 1)
        return Picture{};
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image) return windowGone ? std::nullopt : std::optional<Picture>(Picture{});
    Picture picture;
    picture.pixels.resize(Width * Height);
    for (int y = 0; y < Height; ++y) {
        int row = (2 * y + 1) * attributes.height / (2 * Height);
        for (int x = 0; x < Width; ++x) {
            int column = (2 * x + 1) * attributes.width / (2 * Width);
            unsigned long pixel = XGetPixel(image, column, row);
            // The depth-24 true-colour visual of Xvfb: the masks give the components.
            auto component = [&](unsigned long mask) {
                if (mask == 0) return 0u;
                int shift = __builtin_ctzl(mask);
                unsigned long value = (pixel & mask) >> shift;
                unsigned long maximum = mask >> shift;
                return static_cast<unsigned>(value * 255 / maximum);
            };
            picture.pixels[y * Width + x] = component(image->red_mask) << 16 |
                                            component(image->green_mask) << 8 |
                                            component(image->blue_mask);
        }
    }
    XDestroyImage(image);
    return picture;
}

struct Check {
    std::string kind;
    int x = 0, y = 0, width = 0, height = 0;
    long number = 0;
    std::string text;
    std::vector<uint32_t> reference;  // differs: the picture it is compared with
    std::string source;
};

// A 320x200 PPM file as `shot` writes it.
std::vector<uint32_t> ReadShot(const std::string& file) {
    std::vector<uint32_t> pixels;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return pixels;
    int width = 0, height = 0, maximum = 0;
    if (std::fscanf(in, "P6 %d %d %d", &width, &height, &maximum) == 3 && width == Width &&
        height == Height && maximum == 255 && std::fgetc(in) != EOF) {
        std::vector<unsigned char> rgb(3 * Width * Height);
        if (std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size()) {
            pixels.resize(Width * Height);
            for (int i = 0; i < Width * Height; ++i)
                pixels[i] =
                    uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        }
    }
    std::fclose(in);
    return pixels;
}

std::optional<Check> ParseCheck(const std::string& source) {
    Check check;
    check.source = source;
    size_t colon = source.find(':');
    if (colon == std::string::npos) return std::nullopt;
    check.kind = source.substr(0, colon);
    std::string rest = source.substr(colon + 1);
    if (check.kind == "lit" || check.kind == "dark") {
        check.number = std::strtol(rest.c_str(), nullptr, 10);
        return check;
    }
    if (check.kind == "differs") {
        if (std::sscanf(rest.c_str(), "%d:%d:%d:%d:", &check.x, &check.y, &check.width,
                        &check.height) != 4)
            return std::nullopt;
        size_t at = 0;
        for (int i = 0; i < 4 && at != std::string::npos; ++i) at = rest.find(':', at + 1);
        if (at == std::string::npos) return std::nullopt;
        check.reference = ReadShot(rest.substr(at + 1));
        if (check.reference.empty() || check.x < 0 || check.y < 0 || check.width < 1 ||
            check.height < 1 || check.x + check.width > Width || check.y + check.height > Height)
            return std::nullopt;
        return check;
    }
    if (check.kind != "text" && check.kind != "notext" && check.kind != "rgb") return std::nullopt;
    size_t first = rest.find(':');
    size_t second = first == std::string::npos ? first : rest.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    check.x = std::atoi(rest.substr(0, first).c_str());
    check.y = std::atoi(rest.substr(first + 1, second - first - 1).c_str());
    check.text = rest.substr(second + 1);
    if (check.kind == "rgb") check.number = std::strtol(check.text.c_str(), nullptr, 16);
    return check;
}

// The text's cells as the font draws them: character i covers columns
// x + 6i + 1 to x + 6i + 5 and rows y + 1 to y + 5.
bool ShowsText(const Picture& picture, int x, int y, const std::string& text) {
    std::optional<uint32_t> ink, ground;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t glyph = GlyphNumber(text[i]);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                int px = x + 6 * static_cast<int>(i) + 1 + column, py = y + 1 + row;
                if (px < 0 || px >= Width || py < 0 || py >= Height) return false;
                bool on = fontGlyphs[glyph * 25 + row * 5 + column] != 0;
                std::optional<uint32_t>& expected = on ? ink : ground;
                uint32_t colour = picture.At(px, py);
                if (!expected) expected = colour;
                if (*expected != colour) return false;
            }
        }
    }
    return ink && ground && *ink != *ground;
}

long LitPixels(const Picture& picture) {
    long lit = 0;
    for (uint32_t pixel : picture.pixels) lit += pixel != 0;
    return lit;
}

bool Passes(const Picture& picture, const Check& check) {
    if (picture.pixels.empty()) return false;
    if (check.kind == "text") return ShowsText(picture, check.x, check.y, check.text);
    if (check.kind == "notext") return !ShowsText(picture, check.x, check.y, check.text);
    if (check.kind == "lit") return LitPixels(picture) >= check.number;
    if (check.kind == "dark") return LitPixels(picture) <= check.number;
    if (check.kind == "differs") {
        for (int y = check.y; y < check.y + check.height; ++y)
            for (int x = check.x; x < check.x + check.width; ++x)
                if (picture.At(x, y) != check.reference[y * Width + x]) return true;
        return false;
    }
    if (check.x < 0 || check.x >= Width || check.y < 0 || check.y >= Height) return false;
    return picture.At(check.x, check.y) == static_cast<uint32_t>(check.number);
}

using Group = std::vector<Check>;

int Wait(Display* display, Window window, long timeoutMs, const std::vector<Group>& groups) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::optional<Picture> picture;
    for (;;) {
        picture = ReadPicture(display, window);
        if (!picture) return 2;
        for (size_t g = 0; g < groups.size(); ++g) {
            bool all = true;
            for (const Check& check : groups[g]) all = all && Passes(*picture, check);
            if (all) {
                std::printf("%zu\n", g + 1);
                return 0;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const Group& group : groups)
        for (const Check& check : group)
            if (!Passes(*picture, check))
                std::fprintf(stderr, "zelvanor-xwindow: after %ld ms: not %s (%ld pixels lit)\n",
                             timeoutMs, check.source.c_str(),
                             picture->pixels.empty() ? 0 : LitPixels(*picture));
    return 1;
}

int Close(Display* display, Window window) {
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return windowGone ? 2 : 0;
}

int Shot(Display* display, Window window, const char* file) {
    std::optional<Picture> picture = ReadPicture(display, window);
    if (!picture || picture->pixels.empty()) return 2;
    FILE* out = std::fopen(file, "wb");
    if (!out) return 3;
    std::fprintf(out, "P6\n%d %d\n255\n", Width, Height);
    for (uint32_t pixel : picture->pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                static_cast<unsigned char>(pixel >> 8),
                                static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0 ? 0 : 3;
}

// The colours of the game's sprites that the hand looks for: the ball's two
// lightest shades and the paddle's top row.
constexpr uint32_t BallWhite = 0xffffff, BallLight = 0xd7dfe7, PaddleTop = 0xa6f3f3;

int Play(Display* display, Window window, long ms) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    double pixelsPerStep = 1.0;  // learnt from how far the paddle goes for a motion
    int lastCentre = -1, lastSent = 0;
    const bool trace = std::getenv("XWINDOW_TRACE") != nullptr;
    while (Clock::now() < end) {
        std::optional<Picture> picture = ReadPicture(display, window);
        if (!picture) return 2;
        if (picture->pixels.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        int left = Width, right = -1;
        for (int y = 180; y < Height && right < 0; ++y)
            for (int x = 0; x < Width; ++x)
                if (picture->At(x, y) == PaddleTop) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        int ballX = -1, ballY = -1;
        for (int y = 189; y >= 10 && ballX < 0; --y)
            for (int x = 0; x < Width; ++x)
                if (picture->At(x, y) == BallWhite || picture->At(x, y) == BallLight) {
                    ballX = x;
                    ballY = y;
                    break;
                }
        int sent = 0;
        if (right >= 0) {
            const int centre = (left + right) / 2;
            if (lastCentre >= 0 && std::abs(lastSent) >= 4 && centre != lastCentre) {
                const double seen = double(centre - lastCentre) / lastSent;
                if (seen > 0.05 && seen < 20) pixelsPerStep = 0.7 * pixelsPerStep + 0.3 * seen;
            }
            lastCentre = centre;
            if (ballX >= 0) {
                const int off = ballX + 3 - centre;
                sent = static_cast<int>(
                    std::lround(std::clamp(0.8 * off / pixelsPerStep, -80.0, 80.0)));
                if (sent != 0) {
                    XTestFakeRelativeMotionEvent(display, sent, 0, CurrentTime);
                    XFlush(display);
                }
            }
        }
        lastSent = sent;
        if (trace)
            std::fprintf(stderr, "paddle %d-%d ball %d,%d sent %d ratio %.2f\n", left, right, ballX,
                         ballY, sent, pixelsPerStep);
        // About a frame: what was sent shows before the next look.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return 0;
}

int Usage() {
    std::fputs(
        "usage: zelvanor-xwindow wait WINDOW TIMEOUT_MS CHECK... [or CHECK...]... | close WINDOW "
        "|\n"
        "       shot WINDOW FILE | code LEVEL | play WINDOW MS\n",
        stderr);
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string command = argv[1];
    if (command == "code") {
        std::printf("%s\n", MakeLevelCode(uint16_t(std::atoi(argv[2]))).c_str());
        return 0;
    }
    Window window = std::strtoul(argv[2], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("zelvanor-xwindow: cannot open the display\n", stderr);
        return 3;
    }
    XSetErrorHandler(NoteError);
    int result = 3;
    if (command == "wait" && argc >= 5) {
        std::vector<Group> groups(1);
        for (int i = 4; i < argc; ++i) {
            if (std::string(argv[i]) == "or") {
                groups.emplace_back();
                continue;
            }
            std::optional<Check> check = ParseCheck(argv[i]);
            if (!check) {
                std::fprintf(stderr, "zelvanor-xwindow: bad check %s\n", argv[i]);
                XCloseDisplay(display);
                return Usage();
            }
            groups.back().push_back(*check);
        }
        result = Wait(display, window, std::strtol(argv[3], nullptr, 10), groups);
    } else if (command == "close") {
        result = Close(display, window);
    } else if (command == "play" && argc == 4) {
        result = Play(display, window, std::strtol(argv[3], nullptr, 10));
    } else if (command == "shot" && argc == 4) {
        result = Shot(display, window, argv[3]);
    } else {
        result = Usage();
    }
    XCloseDisplay(display);
    return result;
}
