#include "eng/Application.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/SdlInput.h"
#include "eng/SdlRenderer.h"

namespace eng {

Application::Application() = default;

Application::~Application() { shutdown(); }

bool Application::init(const AppConfig& config) {
    _config = config;
    Director* director = Director::getInstance();
    if (!config.resourceRoot.empty()) director->getFileUtils()->setDefaultResourceRoot(config.resourceRoot);

    if (config.headless) {
        // A software surface needs no video subsystem at all.
        _renderer = SdlRenderer::createOffscreen(config.width, config.height);
        if (!_renderer) {
            _error = std::string("cannot make the offscreen target: ") + SDL_GetError();
            return false;
        }
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            _error = std::string("SDL_Init: ") + SDL_GetError();
            return false;
        }
        _sdlStarted = true;
        _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                   config.height, SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) {
            _error = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return false;
        }
        _renderer = SdlRenderer::createWindowRenderer(_window);
        if (!_renderer) {
            _error = std::string("cannot make the window renderer: ") + SDL_GetError();
            return false;
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_window, &ww, &wh);
        Size out = _renderer->getOutputSize();
        // High-density screens draw more pixels than the window has points.
        if (ww > 0) _pixelScale = out.width / static_cast<float>(ww);
    }

    // Unpaced, the frames are the clock.
    if (!config.paced) director->useManualClocks(SystemWallClock().now());

    Size out = _renderer->getOutputSize();
    director->setFrameSize(out);
    director->setDesignResolutionSize(Director::kDesignSize, Director::policyForFrame(out));
    director->setRenderer(_renderer.get());
    return true;
}

bool Application::pumpEvents() {
    if (_config.headless) return true;
    SDL_Event e;
    Director* director = Director::getInstance();
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        handleSdlEvent(e, *director, _pixelScale);
    }
    return true;
}

bool Application::runFrame(float dt) {
    if (!pumpEvents()) return false;
    Director* director = Director::getInstance();
    if (_frame) {
        _frame(dt);
    } else {
        director->step(dt);
    }
    return !director->isEndRequested();
}

void Application::run(long maxFrames) {
    constexpr float kFixedStep = 1.0f / 60.0f;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
        float dt = kFixedStep;
        // The first paced frame has no time of its own yet: it takes the fixed step.
        if (_config.paced && frame > 0) {
            Uint64 now = SDL_GetPerformanceCounter();
            // A long stall (a dragged window, a debugger) must not make everything jump.
            dt = std::clamp(static_cast<float>(now - last) / static_cast<float>(freq), 0.0f, 0.25f);
            last = now;
        } else {
            last = SDL_GetPerformanceCounter();
        }
        if (!runFrame(dt)) break;
        if (_config.paced) {
            Uint64 spent = SDL_GetPerformanceCounter() - last;
            double ms = 1000.0 * static_cast<double>(spent) / static_cast<double>(freq);
            if (ms < 1000.0 / 60.0) SDL_Delay(static_cast<Uint32>(1000.0 / 60.0 - ms));
        }
    }
}

bool Application::saveScreenshot(const std::string& path) {
    if (!_renderer) return false;
    Director::getInstance()->drawScene();
    return _renderer->saveScreenshot(path);
}

void Application::shutdown() {
    if (Director* d = Director::peekInstance(); d && d->getRenderer() == _renderer.get()) d->setRenderer(nullptr);
    _renderer.reset();
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_sdlStarted) {
        SDL_Quit();
        _sdlStarted = false;
    }
}

}  // namespace eng
