/*
 * Holds the engine's services and runs its frame: queued scene changes first, then actions and
 * scheduled work, then audio, and drawing last. Scene changes wait in a queue until the next step,
 * so a scene is not torn down in the middle of its own code. Drawing either sends the scene
 * straight to the renderer or records it into one of two draw lists and repaints only what differs
 * from the other. The frame size, design size and policy meet in updateResolution, whose scale and
 * viewport serve both drawing and the conversion of frame positions.
 */
#include "eng/Director.h"

#include <algorithm>
#include <cmath>

#include "eng/Action.h"
#include "eng/Audio.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "eng/FontRegistry.h"
#include "eng/KeyValueStore.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Skeleton.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TextCache.h"
#include "eng/Texture.h"
#include "eng/ui/LayoutReader.h"

namespace eng {

namespace {
std::unique_ptr<Director, void (*)(Director*)>& holder() {
    // The null deleter is never called, since unique_ptr runs its deleter only for a non-null
    // pointer. getInstance assigns the pointer and a working deleter together.
    static std::unique_ptr<Director, void (*)(Director*)> h(nullptr, nullptr);
    return h;
}
}  // namespace

Director* Director::getInstance() {
    auto& h = holder();
    if (!h) h = std::unique_ptr<Director, void (*)(Director*)>(new Director(), [](Director* d) { delete d; });
    return h.get();
}

// Unlike getInstance this creates nothing, so the result is null before the first use and after
// destroyInstance.
Director* Director::peekInstance() { return holder().get(); }

void Director::destroyInstance() {
    auto& h = holder();
    if (!h) return;
    // Runs while the holder still has the instance, so scene exit code that calls getInstance
    // reaches this Director and does not create a second one.
    h->reset();
    h.reset();
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()),
      _fileUtils(std::make_unique<FileUtils>()),
      _textureCache(std::make_unique<TextureCache>(_fileUtils.get())),
      _wallClock(std::make_shared<SystemWallClock>()),
      _processClock(std::make_shared<SystemMonotonicClock>()) {
    updateResolution();
}

Director::~Director() = default;

// ---- scenes ------------------------------------------------------------------------------------

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    // Only a first scene starts at once. With a scene running or changes waiting, the new one
    // joins the queue so that requests keep their order.
    if (_runningScene || !_sceneOps.empty()) {
        replaceScene(std::move(scene));
        return;
    }
    scene->setContentSize(_winSize);
    _runningScene = std::move(scene);
    // The scene is sized and already the running one by now, so its onEnter code can rely on both.
    _runningScene->onEnter();
    Redraw::mark();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    if (scene) _sceneOps.push_back({SceneOp::Replace, std::move(scene)});
}

void Director::pushScene(std::shared_ptr<Scene> scene) {
    if (scene) _sceneOps.push_back({SceneOp::Push, std::move(scene)});
}

// The only request queued with a null scene; the scene to show is taken from the stack when the
// queue is applied.
void Director::popScene() { _sceneOps.push_back({SceneOp::Pop, nullptr}); }

void Director::applySceneChange() {
    if (_sceneOps.empty()) return;
    Redraw::mark();
    // The queue is taken out before the loop, so a change requested from onExit, cleanup or
    // onEnter waits for the next step and does not alter the list being walked.
    auto ops = std::move(_sceneOps);
    // A moved-from container has no promised content, so it is emptied explicitly.
    _sceneOps.clear();
    for (auto& [op, scene] : ops) {
        std::shared_ptr<Scene> old = _runningScene;
        if (old && old->isRunning()) old->onExit();
        switch (op) {
        case SceneOp::Replace:
            if (old) old->cleanup();
            _runningScene = scene;
            break;
        case SceneOp::Push:
            // A pushed-over scene has left the screen but is not cleaned up, so a later pop can
            // enter it again.
            if (old) _sceneStack.push_back(old);
            _runningScene = scene;
            break;
        case SceneOp::Pop:
            if (old) old->cleanup();
            if (_sceneStack.empty()) {
                // Popping the last scene leaves none running; step then goes on without one.
                _runningScene = nullptr;
            } else {
                _runningScene = _sceneStack.back();
                _sceneStack.pop_back();
            }
            break;
        }
        if (_runningScene) {
            _runningScene->setContentSize(_winSize);
            // A scene that is running already must not be entered twice.
            if (!_runningScene->isRunning()) _runningScene->onEnter();
        }
    }
}

// ---- resolution --------------------------------------------------------------------------------

ResolutionPolicy Director::policyForFrame(Size frame) {
    // Comparing the long side with the short one gives portrait and landscape the same answer:
    // 1024 by 768 has a ratio of 1.33 and gets ShowAll, 1334 by 750 has 1.78 and gets FixedWidth.
    float longSide = std::max(frame.width, frame.height);
    float shortSide = std::min(frame.width, frame.height);
    if (shortSide <= 0) return ResolutionPolicy::ShowAll;
    return longSide / shortSide < 1.5f ? ResolutionPolicy::ShowAll : ResolutionPolicy::FixedWidth;
}

void Director::setFrameSize(Size pixels) {
    _frameSize = pixels;
    updateResolution();
}

void Director::setDesignResolutionSize(Size design, ResolutionPolicy policy) {
    _designSize = design;
    _policy = policy;
    updateResolution();
}

void Director::updateResolution() {
    // Sizes below one pixel count as one, which keeps the divisions below from dividing by zero.
    float fw = std::max(1.0f, _frameSize.width), fh = std::max(1.0f, _frameSize.height);
    float dw = std::max(1.0f, _designSize.width), dh = std::max(1.0f, _designSize.height);
    if (_policy == ResolutionPolicy::ShowAll) {
        // The smaller ratio lets the whole design fit, centred between bars. A 500 by 1000 design
        // in a 1000 by 1000 frame gets scale 1 and a viewport 500 wide that starts at x 250.
        float s = std::min(fw / dw, fh / dh);
        _scaleX = _scaleY = s;
        _winSize = _designSize;
        _viewport = Rect((fw - dw * s) / 2, (fh - dh * s) / 2, dw * s, dh * s);
    } else {
        // The width fills the frame and the height follows from it. A 500 by 800 design in a 1000
        // by 2000 frame gets scale 2 and a window of 500 by 1000.
        float s = fw / dw;
        _scaleX = _scaleY = s;
        _winSize = Size(dw, fh / s);
        _viewport = Rect(0, 0, fw, fh);
    }
    _visibleSize = _winSize;
    _visibleOrigin = Vec2(0, 0);
    Redraw::mark();
    // Scenes on the stack are not resized here; applySceneChange gives them the current size when
    // they return.
    if (_runningScene) _runningScene->setContentSize(_winSize);
}

Vec2 Director::convertFrameToDesign(Vec2 pixel) const {
    // The inverse of getDesignToFrameTransform. Frame y runs down and design y runs up, hence the
    // subtraction from the frame height: with a 1000 by 1000 frame, scale 1 and a viewport at x
    // 250, pixel (250, 0) becomes (0, 1000), the top left corner of the design.
    return {(pixel.x - _viewport.origin.x) / _scaleX, ((_frameSize.height - pixel.y) - _viewport.origin.y) / _scaleY};
}

AffineTransform Director::getDesignToFrameTransform() const {
    AffineTransform t;
    t.a = _scaleX;
    t.b = 0;
    t.c = 0;
    t.d = -_scaleY;
    t.tx = _viewport.origin.x;
    t.ty = _frameSize.height - _viewport.origin.y;
    return t;
}

// ---- clock -------------------------------------------------------------------------------------

void Director::useManualClocks(double wallStart) {
    _manualWall = std::make_shared<ManualClock>(wallStart);
    _manualProcess = std::make_shared<ManualClock>(0);
    _wallClock = _manualWall;
    _processClock = _manualProcess;
}

void Director::step(float dt) {
    if (dt < 0) dt = 0;
    _deltaTime = dt;
    _totalTime += dt;
    ++_totalFrames;
    // A manual clock moves only while it is still the clock in use, so one that has been swapped
    // out stands still.
    if (_manualWall && _wallClock == _manualWall) _manualWall->advance(dt);
    if (_manualProcess && _processClock == _manualProcess) _manualProcess->advance(dt);

    // Comes first, so a new scene gets this frame's actions and scheduled work and is the one
    // drawn.
    applySceneChange();
    _scheduler->beginFrame(dt);
    _actionManager->update(dt);
    // Runs after the actions, so scheduled work sees the values they have just set, and the
    // drawing below shows the result of both.
    _scheduler->runFrame(dt);
    if (_audio) _audio->update();
    if (_renderer && (!_drawOnlyOnChange || Redraw::isPending())) drawFrame(_drawDamageOnly);
}

void Director::requestFrame(double seconds) { _requested.within(seconds); }

FrameWait Director::planFrameWait() {
    // Requests are taken out and the member starts afresh, so each requestFrame counts for one
    // plan only.
    FrameWait wait = std::move(_requested);
    _requested = FrameWait{};
    // A draw owed without a renderer is never paid: it asks for nothing.
    if ((_renderer && Redraw::isPending()) || !_sceneOps.empty() || _endRequested) wait.within(0);
    wait.within(_actionManager->secondsUntilChange());
    _scheduler->planWait(wait);
    return wait;
}

AudioEngine* Director::getAudioEngine() {
    // Created on first use, and again on the next call after endAudioEngine or reset.
    if (!_audio) _audio = AudioEngine::createDefault();
    return _audio.get();
}

void Director::setAudioEngine(std::unique_ptr<AudioEngine> audio) { _audio = std::move(audio); }

void Director::endAudioEngine() { _audio.reset(); }

void Director::purgeResourceCaches() {
    ui::LayoutReader::getInstance()->purge();
    SpriteFrameCache::getInstance()->purge();
    _textureCache->removeAllTextures();
    SkeletonDataCache::getInstance()->purge();
    FontRegistry::getInstance()->purge();
    TextCache::getInstance()->clear();
    // Uses the member, because getAudioEngine would create an engine just to empty it.
    if (_audio) _audio->unloadAllEffects();
    _fileUtils->purgeCachedEntries();
}

KeyValueStore* Director::getKeyValueStore() {
    if (!_store) _store = std::make_unique<KeyValueStore>();
    if (_storeWanted) {
        // Cleared before the attempt, so a store that cannot open is not tried again on every
        // call, only after reset has set the flag.
        _storeWanted = false;
        // A store that cannot open keeps its values in memory; the store has logged why.
        (void)_store->open(_fileUtils->getWritablePath() + "settings.sqlite");
    }
    return _store.get();
}

void Director::advance(double seconds, double frameStep) {
    if (seconds <= 0) return;
    if (frameStep <= 0) frameStep = 1.0 / 60.0;
    // Rounds up to whole frames: 1 second in steps of 0.3 gives 3.33, so 4 frames of 0.25 each.
    // The tiny subtraction stops a quotient that rounding left just above a whole number from
    // adding a frame.
    auto frames = static_cast<long long>(std::ceil(seconds / frameStep - 1e-9));
    if (frames < 1) frames = 1;
    double dt = seconds / static_cast<double>(frames);
    for (long long i = 0; i < frames; ++i) step(static_cast<float>(dt));
}

// ---- drawing -----------------------------------------------------------------------------------

void Director::drawScene() { drawFrame(false); }

void Director::setDrawDamageOnly(bool on) {
    _drawDamageOnly = on;
    // The recordings may no longer match the screen after a switch, so the next frame is drawn in
    // full.
    _lastListShown = false;
    _backdrops.clear();
}

void Director::drawFrame(bool damageOnly) {
    if (!_renderer) return;
    const Size out = _renderer->getOutputSize();
    const long long screenPixels = static_cast<long long>(out.width) * static_cast<long long>(out.height);
    if (!_drawDamageOnly) {
        _renderer->beginFrame(_clearColor);
        if (_runningScene) _runningScene->visit(*_renderer, getDesignToFrameTransform(), DrawInherit{});
        _renderer->endFrame();
        _lastDamage = {true, 0, screenPixels};
    } else {
        // The scene is recorded first; what differs from the last recording is what is drawn.
        DrawList& now = _drawLists[_currentList];
        const DrawList& last = _drawLists[1 - _currentList];
        now.reset(out);
        if (_runningScene) _runningScene->visit(now, getDesignToFrameTransform(), DrawInherit{});
        // Old pixels may stay only if the renderer still has them and the output size, scene and
        // clear colour are unchanged. A call with damageOnly false still records, so the next
        // frame has something to compare with.
        bool partial = damageOnly && _lastListShown && _renderer->keepsLastFrame() && out == _lastOutput &&
                       _runningScene.get() == _lastScene && _clearColor == _lastClear;
        std::vector<PixelBox> areas;
        long long pixels = 0;
        if (partial) {
            areas = now.damageSince(last, _renderer->cutsStretchesInexactly());
            for (const PixelBox& b : areas) pixels += b.area();
            // Past half the screen, clipping and sorting out commands save little.
            partial = pixels * 2 <= screenPixels;
        }
        if (partial) {
            size_t putBack = 0;
            // No areas means the two recordings look the same, so the renderer is not touched and
            // the last picture stays.
            if (!areas.empty()) {
                _renderer->beginFrameOverLast();
                putBack = now.replay(*_renderer, areas, _clearColor, &last, &_backdrops);
                _renderer->endFrame();
            }
            _lastDamage = {false, areas.size(), pixels, putBack};
        } else {
            // A full draw does not go through the kept backdrops, so they would be out of date
            // afterwards.
            _backdrops.clear();
            _renderer->beginFrame(_clearColor);
            now.replay(*_renderer);
            _renderer->endFrame();
            _lastDamage = {true, 0, screenPixels, 0};
        }
        // The list just shown becomes the one to compare with, and the next frame records over the
        // older one.
        _currentList = 1 - _currentList;
        _lastListShown = true;
        _lastOutput = out;
        _lastScene = _runningScene.get();
        _lastClear = _clearColor;
    }
    // Cleared after the traversal: what the drawing itself set (a layout done on the way) is in
    // the picture already.
    Redraw::clear();
}

// ---- reset -------------------------------------------------------------------------------------

void Director::removeAllScenes() {
    _sceneOps.clear();
    // Exit and cleanup run on a local copy after the members are emptied, so code called from them
    // finds no scenes left here.
    auto scenes = _sceneStack;
    if (_runningScene) scenes.push_back(_runningScene);
    _sceneStack.clear();
    _runningScene = nullptr;
    for (auto& s : scenes) {
        if (s->isRunning()) s->onExit();
        s->cleanup();
    }
}

void Director::reset() {
    // Scenes go first, while the services their exit code may call still exist.
    removeAllScenes();
    purgeResourceCaches();

    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllListeners();
    _eventDispatcher->setEnabled(true);
    // Pointers to the old scheduler and action manager end here, whereas the event dispatcher is
    // only emptied and stays the same object.
    _scheduler = std::make_unique<Scheduler>();
    _actionManager = std::make_unique<ActionManager>();

    // Closed, not destroyed: a module runtime that outlives the reset may still hold it.
    if (_store) _store->close();
    _storeWanted = true;
    std::string root = _fileUtils->getDefaultResourceRoot();
    _fileUtils = std::make_unique<FileUtils>();
    _fileUtils->setDefaultResourceRoot(root);
    // The previous cache was given a pointer to the FileUtils just replaced, so the two must
    // always be renewed together.
    _textureCache = std::make_unique<TextureCache>(_fileUtils.get());
    _audio.reset();
    SpriteFrameCache::getInstance()->reset();

    _totalTime = 0;
    _totalFrames = 0;
    _deltaTime = 0;
    _wallClock = std::make_shared<SystemWallClock>();
    _processClock = std::make_shared<SystemMonotonicClock>();
    _manualWall.reset();
    _manualProcess.reset();
    _renderer = nullptr;
    _clearColor = Color4B(0, 0, 0, 255);
    _endRequested = false;
    _drawOnlyOnChange = false;
    _drawDamageOnly = false;
    _lastListShown = false;
    // The recorded commands hold plain pointers to textures that have been removed above, so
    // neither list may keep any.
    for (DrawList& list : _drawLists) list.reset({});
    _backdrops.clear();
    _requested = FrameWait{};
    Redraw::mark();
    _frameSize = Size(750, 1334);
    _designSize = kDesignSize;
    _policy = ResolutionPolicy::ShowAll;
    // Comes last because it works from the three values just set.
    updateResolution();
}

}  // namespace eng
