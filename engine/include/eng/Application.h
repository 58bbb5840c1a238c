// The process-level shell around the Director: SDL start-up, a window or a headless offscreen
// target, the input pump and the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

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
    // Frames follow real time, a window's or not: each steps by the time it took, about 60 a
    // second. Off (for scripted runs), frames run back to back at a fixed 1/60 s step and the
    // engine's wall and process clocks move with them, so whatever reads those clocks (time-outs
    // of a network link, say) keeps the frames' time: one clock for everything.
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
    // have run (negative: no limit); paced or not as configured.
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
    bool pumpEvents();

    AppConfig _config;
    SDL_Window* _window = nullptr;
    std::unique_ptr<SdlRenderer> _renderer;
    bool _sdlStarted = false;
    float _pixelScale = 1;
    std::function<void(float)> _frame;
    std::string _error;
};

}  // namespace eng
