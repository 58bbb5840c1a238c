#include "eng/Application.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/FrameWait.h"
#include "eng/SdlInput.h"
#include "eng/SdlRenderer.h"

namespace eng {

namespace {

constexpr double kFrameStep = 1.0 / 60.0;
// A wait that nothing ends sooner still ends after this long: a wake-up missed by mistake costs a
// late frame, never a hang.
constexpr double kMaxWait = 1.0;
// A frame longer than its due (a dragged window, a debugger) must not make everything jump.
constexpr double kMaxStall = 0.25;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounded up: a wait that ends a hair early would only run a frame in which nothing is due.
int waitMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), 1e6));
}

}  // namespace

// The sockets of a windowed wait, which sits in SDL_WaitEventTimeout: a thread polls them and
// pushes the wake event when one has data. It watches only between begin() and end(), so every
// descriptor it polls stays open meanwhile (the main thread, which closes them, is waiting).
class Application::SocketWatch {
public:
    explicit SocketWatch(uint32_t wakeEvent) : _wakeEvent(wakeEvent) {
        if (::pipe(_pipe) != 0) {
            _pipe[0] = _pipe[1] = -1;
            return;
        }
        for (int fd : _pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        _thread = std::thread([this] { loop(); });
    }
    ~SocketWatch() {
        {
            std::lock_guard<std::mutex> lock(_m);
            _quit = true;
        }
        _cv.notify_all();
        poke();
        if (_thread.joinable()) _thread.join();
        for (int fd : _pipe)
            if (fd >= 0) ::close(fd);
    }
    bool usable() const { return _pipe[0] >= 0; }

    void begin(const std::vector<int>& fds) {
        std::lock_guard<std::mutex> lock(_m);
        _fds = fds;
        _armed = true;
        _cv.notify_all();
    }
    void end() {
        poke();
        std::unique_lock<std::mutex> lock(_m);
        _cv.wait(lock, [this] { return !_armed; });
        char buf[64];
        while (::read(_pipe[0], buf, sizeof buf) > 0) {
        }
    }

private:
    void poke() {
        const char c = 1;
        if (_pipe[1] >= 0) (void)!::write(_pipe[1], &c, 1);
    }
    void loop() {
        std::unique_lock<std::mutex> lock(_m);
        for (;;) {
            _cv.wait(lock, [this] { return _armed || _quit; });
            if (_quit) return;
            std::vector<pollfd> polled;
            for (int fd : _fds) polled.push_back({fd, POLLIN, 0});
            polled.push_back({_pipe[0], POLLIN, 0});
            lock.unlock();
            if (::poll(polled.data(), static_cast<nfds_t>(polled.size()), -1) > 0) {
                bool data = false;
                for (size_t i = 0; i + 1 < polled.size(); ++i) data = data || polled[i].revents != 0;
                if (data) {
                    SDL_Event e{};
                    e.type = _wakeEvent;
                    SDL_PushEvent(&e);
                }
            }
            lock.lock();
            _armed = false;
            _cv.notify_all();
        }
    }

    uint32_t _wakeEvent;
    int _pipe[2] = {-1, -1};
    std::thread _thread;
    std::mutex _m;
    std::condition_variable _cv;
    std::vector<int> _fds;
    bool _armed = false;
    bool _quit = false;
};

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
        _wakeEvent = SDL_RegisterEvents(1);
    }

    // Unpaced, the frames are the clock.
    if (!config.paced) director->useManualClocks(SystemWallClock().now());
    director->setDrawOnlyOnChange(config.paced);
    director->setDrawDamageOnly(config.paced);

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
        // A window shown, exposed or resized wants its picture again.
        if (handleSdlEvent(e, *director, _pixelScale) || e.type == SDL_WINDOWEVENT) Redraw::mark();
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) director->forgetLastFrame();
    }
    return true;
}

void Application::wait(double seconds, const std::vector<int>& readable) {
    const int ms = waitMilliseconds(seconds);
    if (ms <= 0) return;
    if (_config.headless) {
        std::vector<pollfd> polled;
        for (int fd : readable) polled.push_back({fd, POLLIN, 0});
        (void)::poll(polled.data(), static_cast<nfds_t>(polled.size()), ms);
        return;
    }
    if (!readable.empty() && !_watch && _wakeEvent != static_cast<uint32_t>(-1)) {
        _watch = std::make_unique<SocketWatch>(_wakeEvent);
        if (!_watch->usable()) _watch.reset();
    }
    if (readable.empty() || !_watch) {
        // Without a watch the sockets are looked at once a frame, as before.
        SDL_WaitEventTimeout(nullptr, readable.empty() ? ms : std::min(ms, waitMilliseconds(kFrameStep)));
        return;
    }
    _watch->begin(readable);
    SDL_WaitEventTimeout(nullptr, ms);
    _watch->end();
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
    if (!_config.paced) {
        for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame)
            if (!runFrame(static_cast<float>(kFrameStep))) break;
        return;
    }
    Director* director = Director::getInstance();
    const double start = nowSeconds();
    const double end = maxFrames < 0 ? FrameWait::kNever : start + static_cast<double>(maxFrames) * kFrameStep;
    double last = start;
    double maxStep = kFrameStep;
    for (long frame = 0; maxFrames < 0 || frame < maxFrames;) {
        const double t = nowSeconds();
        // The first frame has no time of its own yet: it takes the fixed step. A wait the loop
        // chose is time that passed, not a stall.
        const double dt = frame == 0 ? kFrameStep : std::clamp(t - last, 0.0, maxStep);
        last = t;
        if (!runFrame(static_cast<float>(dt))) break;
        // The ticks a wait passed over count as frames.
        frame = std::max(frame + 1, static_cast<long>((t - start) / kFrameStep) + 1);
        if (maxFrames >= 0 && frame >= maxFrames) break;

        FrameWait next = director->planFrameWait();
        const double earliest = t + kFrameStep;
        const double until = std::min(std::max(earliest, nowSeconds() + std::min(next.seconds, kMaxWait)), end);
        maxStep = until - t + kMaxStall;
        wait(until - nowSeconds(), next.readable);
        // Input or a socket may end the wait at once; still at most 60 frames a second.
        if (const double left = earliest - nowSeconds(); left > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        if (nowSeconds() >= end) break;
    }
}

bool Application::saveScreenshot(const std::string& path) {
    if (!_renderer) return false;
    Director::getInstance()->drawScene();
    return _renderer->saveScreenshot(path);
}

void Application::shutdown() {
    _watch.reset();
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
