// The screen: the window that shows page 0 through the colour table, full
// screen and screenshots.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/screenshot.h"
#include "platform/desktop/settings.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/machine.h"

namespace {

void TakeScreenshot();

int DefaultScale(const CommandLine& options) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
    int height = options.aspect ? 240 : 200;
    // Leave room for the window's title bar and frame.
    int scale = std::min(usable.w / 320, (usable.h - 64) / height);
    return std::clamp(scale, 1, MaxScale);
}

// True when the current OpenGL context is one the processor emulates
// (llvmpipe and its kin on machines without a graphics driver, Windows' own
// GDI Generic).
bool EmulatedContext() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned GlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(GlRenderer));
    if (!name) return false;
    for (const char* software :
         {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "GDI Generic"})
        if (std::strstr(name, software)) return true;
    return false;
}

// True when the renderer draws through an emulated OpenGL: there SDL's own
// software renderer is two to three times cheaper.
bool EmulatedOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    return EmulatedContext();
}

#ifdef _WIN32
// Direct3D on a machine without a graphics driver (Wine on one, or Windows'
// basic display) is drawn by the processor while it names a real card; the
// OpenGL of the same machine says what draws. Asked in a hidden window of
// its own, so that the game's window is never made again for OpenGL.
bool ProcessorDraws() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool emulated = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        emulated = EmulatedContext();
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return emulated;
}
#else
bool ProcessorDraws() {
    return false;  // the renderer's own OpenGL tells (EmulatedOpenGl)
}
#endif

bool SoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The renderer for the window, or null where the processor draws: then the
// presenter writes the window's own pixels and sends only the rows that
// changed, where a renderer would send the whole window at every frame.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    if (!std::getenv("SDL_RENDER_DRIVER") && ProcessorDraws()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return nullptr;
    // A renderer the player chose (SDL_RENDER_DRIVER) is kept, unless it is
    // the processor's own.
    const bool emulated = !std::getenv("SDL_RENDER_DRIVER") && EmulatedOpenGl(renderer);
    if (!emulated && !SoftwareRenderer(renderer)) return renderer;
    SDL_DestroyRenderer(renderer);
    // Straight to the window's pixels (X shared memory), not through the
    // emulated OpenGL again.
    if (emulated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return nullptr;
}

[[noreturn]] void VideoFailure(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", TheSdlMachine().programName.c_str(), what, SDL_GetError());
    EndProgram(1);
}

void CreatePresenter(SdlMachine& m) {
    m.renderer = CreateRenderer(m.window);
    if (!m.renderer) {
        m.presenter = std::make_unique<Presenter>(m.window, m.options.aspect);
        if (m.presenter->Ok()) return;
        // No pixels of its own for this window (Wayland has none): any renderer then.
        m.renderer = SDL_CreateRenderer(m.window, -1, 0);
        if (!m.renderer) VideoFailure("cannot draw in the window");
    }
    m.presenter = std::make_unique<Presenter>(m.renderer, SDL_PIXELFORMAT_RGB888, m.options.aspect);
    if (!m.presenter->Ok()) VideoFailure(m.presenter->Error());
}

}  // namespace

// SDL falls back on a display that shows nothing when no window system is
// there; a game nobody can see is no display, unless it was asked for.
bool NoVisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::getenv("SDL_VIDEODRIVER")) return driver == nullptr;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void EnsureVideo() {
    SdlMachine& m = TheSdlMachine();
    if (m.videoReady) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The pointer's speed is worked out from window pixels (MovePointer); the
    // renderer must not shrink the motion to its logical size first.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
    bool failed = SDL_InitSubSystem(SDL_INIT_VIDEO) != 0;
    if (failed || NoVisibleDisplay()) {
        std::fprintf(stderr,
                     "%s: no display available (%s); run it in a graphical session (DISPLAY or "
                     "WAYLAND_DISPLAY set)\n",
                     m.programName.c_str(), failed ? SDL_GetError() : "no window system found");
        EndProgram(1);
    }
    m.videoReady = true;
    OpenGamepads();
}

void OpenWindow() {
    SdlMachine& m = TheSdlMachine();
    EnsureVideo();
    if (m.window) {
        SDL_ShowWindow(m.window);
        return;
    }
    int scale = m.options.scale > 0 ? m.options.scale : DefaultScale(m.options);
    int width = 320 * scale, height = (m.options.aspect ? 240 : 200) * scale;
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window = SDL_CreateWindow("Zelvanor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    if (!m.window) VideoFailure("cannot open the game's window");
    m.fullscreen = m.options.fullscreen;
    // As the menus name them (the desktop entries, the Windows folder's notes).
    std::string title = m.programName == "zelvanor"          ? "Zelvanor"
                        : m.programName == "zelvanor-editor" ? "Zelvanor Level Editor"
                                                             : m.programName;
    SDL_SetWindowTitle(m.window, title.c_str());
    SDL_SetWindowMinimumSize(m.window, 320, 200);
    CreatePresenter(m);
    SDL_StartTextInput();
    CaptureInputOnFocus();
}

void CloseWindow() {
    SdlMachine& m = TheSdlMachine();
    ReleaseInputOnFocusLoss();
    m.presenter.reset();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.window) SDL_DestroyWindow(m.window);
    m.renderer = nullptr;
    m.window = nullptr;
}

void ShowOnWindow(const Pc& pc, int pointerColumn, int pointerRow) {
    SdlMachine& m = TheSdlMachine();
    if (!m.presenter) return;
    for (int i = 0; i < 256; ++i)
        m.lookup[i] = ExpandDacEntry(pc.dac[3 * i], pc.dac[3 * i + 1], pc.dac[3 * i + 2]);
    if (m.screenshotAsked) TakeScreenshot();
    if (pc.screenStale) m.presenter->RedrawAll();
    m.presenter->Present(pc.screen.data(), m.lookup.data(), pointerColumn >= 0, pointerColumn,
                         pointerRow);
}

double RefreshPeriodMs() {
    static double period = 0;
    if (period == 0) {
        SDL_DisplayMode mode;
        SdlMachine& m = TheSdlMachine();
        int index = m.window ? SDL_GetWindowDisplayIndex(m.window) : 0;
        if (m.videoReady && SDL_GetCurrentDisplayMode(std::max(index, 0), &mode) == 0 &&
            mode.refresh_rate > 0)
            period = 1000.0 / mode.refresh_rate;
        else if (m.videoReady)
            period = 1000.0 / 60;
        else
            return 1000.0 / 60;  // asked again once there is a display
    }
    return period;
}

void ToggleFullscreen() {
    SdlMachine& m = TheSdlMachine();
    if (!m.window) return;
    uint32_t flags = m.fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(m.window, flags) != 0) {
        std::fprintf(stderr, "%s: cannot switch full screen: %s\n", m.programName.c_str(),
                     SDL_GetError());
        return;
    }
    m.fullscreen = !m.fullscreen;
    KeepFullscreenSetting(m.fullscreen);
    ThePc().screenStale = true;
    ShowPage(ShowNow);
}

void AskScreenshot() {
    TheSdlMachine().screenshotAsked = true;
    // Taken at the next showing, even of an unchanged picture.
    ThePc().screenStale = true;
}

namespace {

// The picture exactly as it is shown next, not page 0 half-drawn at the
// moment the key came in.
void TakeScreenshot() {
    SdlMachine& m = TheSdlMachine();
    const Pc& pc = ThePc();
    m.screenshotAsked = false;
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
        uint32_t colour = m.lookup[i];
        rgb[3 * i] = static_cast<uint8_t>(colour >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(colour);
    }
    std::string error;
    std::string name = WriteScreenshot(pc.screen.data(), rgb, error);
    if (name.empty())
        std::fprintf(stderr, "%s: screenshot: %s\n", m.programName.c_str(), error.c_str());
    else
        std::fprintf(stderr, "%s: screenshot %s\n", m.programName.c_str(), name.c_str());
}

}  // namespace
