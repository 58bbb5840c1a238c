// The process-level shell around the Director: SDL start-up, a window or a headless offscreen
// target, the input pump and the frame loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Math.h"

struct SDL_Window;

namespace eng {

class SdlRenderer;

struct AppConfig {
    std::string title = "Rarov";
    // Output frame in pixels (window size, or the offscreen surface when headless).
    int width = 375;
    int height = 667;
    // No window and no video subsystem: draws into a software surface.
    bool headless = false;
    // Frames follow real time, a window's or not: each steps by the time since the last, at most
    // 60 a second while anything moves; while nothing does, the loop sleeps until the next timer,
    // input or data on a watched socket (see Director::planFrameWait) and draws only when the
    // picture may have changed. Off (for scripted runs), frames run back to back at a fixed 1/60 s
    // step, each drawn, and the engine's wall and process clocks move with them, so whatever reads
    // those clocks (time-outs of a network link, say) keeps the frames' time: one clock for
    // everything.
    bool paced = true;
    // Where the shipped resources are; relative search paths resolve against it.
    std::string resourceRoot;
};

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the window (or the offscreen target) and hands the Director its frame and renderer.
    // Returns false with a message in lastError() when SDL cannot start.
    bool init(const AppConfig& config);
    const std::string& lastError() const { return _error; }

    // Runs frames until the Director is asked to end, the window closes, or `maxFrames` frames
    // have run (negative: no limit); paced or not as configured. A paced frame is a 1/60 s tick of
    // the run's time whether or not anything was due in it, so paced, `maxFrames` ends the run
    // after maxFrames / 60 s.
    void run(long maxFrames = -1);
    // One frame: input, logic and drawing. Returns false when the loop should stop.
    bool runFrame(float dt);
    // What a frame runs after input; the Director's step unless a host puts its own pump there.
    void setFrameFunction(std::function<void(float)> fn) { _frame = std::move(fn); }

    bool saveScreenshot(const std::string& path);
    SdlRenderer* getRenderer() const { return _renderer.get(); }
    bool isHeadless() const { return _config.headless; }
    void shutdown();

private:
    class SocketWatch;

    bool pumpEvents();
    // Sleeps up to `seconds`; input (in a window) or data on one of `readable` ends it sooner.
    void wait(double seconds, const std::vector<int>& readable);

    AppConfig _config;
    SDL_Window* _window = nullptr;
    std::unique_ptr<SdlRenderer> _renderer;
    bool _sdlStarted = false;
    float _pixelScale = 1;
    std::function<void(float)> _frame;
    std::string _error;
    // In a window the wait is SDL's; sockets are watched beside it by a thread of its own.
    std::unique_ptr<SocketWatch> _watch;
    uint32_t _wakeEvent = 0;
};

}  // namespace eng
