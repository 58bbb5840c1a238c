// The frame loop and what it owns: the running scene, the scheduler, the action manager, the
// touch dispatcher, the file utilities and the design-resolution mapping of the output frame.
//
// There is one director per process, reached by getInstance(). Tests reset() it between cases
// and drive its clock by hand with step() and advance().
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "eng/Clock.h"
#include "eng/DrawList.h"
#include "eng/FrameWait.h"
#include "eng/Math.h"
#include "eng/Node.h"

namespace eng {

class ActionManager;
class AudioEngine;
class EventDispatcher;
class FileUtils;
class KeyValueStore;
class Renderer;
class Scheduler;
class TextureCache;

enum class ResolutionPolicy {
    // The whole design area is shown, scaled uniformly to fit, with borders where aspects differ.
    ShowAll,
    // The design width fills the frame width; the visible height follows the frame.
    FixedWidth,
};

class Director {
public:
    static Director* getInstance();
    // The instance if one exists, else null; for destructors that may run at exit.
    static Director* peekInstance();
    static void destroyInstance();

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    FileUtils* getFileUtils() const { return _fileUtils.get(); }
    TextureCache* getTextureCache() const { return _textureCache.get(); }

    // The sound engine, made on first use (the mixer, or silence without a device). Tests put in
    // one over a recording backend. Each frame lets it forget effects that have ended.
    AudioEngine* getAudioEngine();
    void setAudioEngine(std::unique_ptr<AudioEngine> audio);
    // Stops all sound and frees the engine; the next getAudioEngine() makes a new one.
    void endAudioEngine();

    // Forgets everything read from resource files: layouts, sprite frames, textures, skeletons,
    // fonts, sound effects and resolved paths, so the next loads read the files anew (after an
    // update replaced them). What is on screen keeps what it holds.
    void purgeResourceCaches();

    // The player's settings: "settings.sqlite" in the writable folder, opened on first use (values
    // stay in memory when the file cannot be opened). reset() closes, and so flushes, it; the next
    // use opens it again in the writable folder of that time.
    KeyValueStore* getKeyValueStore();

    // --- scenes ----------------------------------------------------------------------------
    // The first scene runs at once; later changes take effect at the start of the next frame, so
    // the tree never changes under a traversal.
    void runWithScene(std::shared_ptr<Scene> scene);
    void replaceScene(std::shared_ptr<Scene> scene);
    void pushScene(std::shared_ptr<Scene> scene);
    void popScene();
    // Takes the running scene and the stacked ones down at once (exit, then cleanup, which stops
    // their actions and timers) and drops scene changes not yet made: for a module that rebuilds
    // itself between frames and must not leave its old tree running under the new one.
    void removeAllScenes();
    std::shared_ptr<Scene> getRunningScene() const { return _runningScene; }

    // --- resolution ------------------------------------------------------------------------
    // The portrait design size of the module.
    static constexpr Size kDesignSize{750, 1334};
    // Show-all when the frame's long-to-short side ratio is below 1.5, fixed width otherwise
    // (exactly 1.5 included); a landscape frame is judged by the same ratio.
    static ResolutionPolicy policyForFrame(Size frame);

    void setFrameSize(Size pixels);
    Size getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(Size design, ResolutionPolicy policy);
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // The design area after the policy (fixed width stretches its height to the frame).
    Size getWinSize() const { return _winSize; }
    Size getVisibleSize() const { return _visibleSize; }
    Vec2 getVisibleOrigin() const { return _visibleOrigin; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Where the design area lands in the frame, in pixels from the bottom left.
    Rect getViewport() const { return _viewport; }
    // A frame pixel (origin top left, y down) to design coordinates (origin bottom left, y up).
    Vec2 convertFrameToDesign(Vec2 pixel) const;
    // Design coordinates to output pixels (y down), the root transform of drawing.
    AffineTransform getDesignToFrameTransform() const;

    // --- clock -----------------------------------------------------------------------------
    // Runs one frame of dt seconds: scene change, actions, update slots, timers, then drawing
    // when a renderer is attached (only when the picture may have changed, see Redraw, if the
    // director draws only on change).
    void step(float dt);
    // Runs frames of at most `frameStep` seconds until `seconds` have passed.
    void advance(double seconds, double frameStep = 1.0 / 60.0);
    double getTotalTime() const { return _totalTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    void setWallClock(std::shared_ptr<Clock> clock) { _wallClock = std::move(clock); }
    void setProcessClock(std::shared_ptr<Clock> clock) { _processClock = std::move(clock); }
    double getWallTime() const { return _wallClock->now(); }
    double getProcessTime() const { return _processClock->now(); }
    // Installs manual wall and process clocks that step() moves along with the frame clock.
    void useManualClocks(double wallStart);

    // --- pacing ----------------------------------------------------------------------------
    // A paced loop needs neither a draw nor a frame while nothing changes. Off (the default, and
    // the tests' manual clock) every step draws.
    void setDrawOnlyOnChange(bool on) { _drawOnlyOnChange = on; }
    bool isDrawingOnlyOnChange() const { return _drawOnlyOnChange; }
    // Something outside the scene (a host's timer, a scripted touch) wants a frame within
    // `seconds` (0: the next one). It holds for the coming wait only: ask again each frame.
    void requestFrame(double seconds = 0);
    // What the loop may wait for after this frame: the next frame at once while a draw is owed, a
    // scene change is queued, the end is asked for, an action runs or a slot animates; else the
    // earliest timer, frame request or slot plan (sockets included). Clears the frame requests.
    FrameWait planFrameWait();

    // --- drawing ---------------------------------------------------------------------------
    void setRenderer(Renderer* renderer) {
        _renderer = renderer;
        _lastListShown = false;
        Redraw::mark();
    }
    Renderer* getRenderer() const { return _renderer; }
    void setClearColor(Color4B c) {
        if (c != _clearColor) Redraw::mark();
        _clearColor = c;
    }
    // Draws the whole picture whether or not anything changed (a screenshot's picture), and
    // clears Redraw.
    void drawScene();

    // The frames step() draws redraw only the areas whose pixels changed since the last frame,
    // over that frame's pixels, when the renderer keeps them (see Renderer::keepsLastFrame()).
    // The whole picture is drawn when most of it changed, after a change of output size, scene or
    // clear colour, and by drawScene(). Off by default.
    void setDrawDamageOnly(bool on);
    bool isDrawingDamageOnly() const { return _drawDamageOnly; }
    // The target lost its pixels (a graphics device reset): the next frame draws everything.
    void forgetLastFrame() {
        _lastListShown = false;
        Redraw::mark();
    }
    // What the last drawn frame covered.
    struct FrameDamage {
        bool full = true;
        size_t areas = 0;      // boxes redrawn; 0 with `full`
        long long pixels = 0;  // pixels redrawn (the boxes' areas added up)
        size_t putBack = 0;    // boxes whose unchanged lower layers were put back, not drawn
    };
    const FrameDamage& getLastFrameDamage() const { return _lastDamage; }

    // Asks a real-time loop to stop after this frame.
    void end() { _endRequested = true; }
    bool isEndRequested() const { return _endRequested; }

    // Drops every scene, action, timer and listener, and sets the clocks back to 0: a fresh
    // engine for the next test or after a restart of the module.
    void reset();

private:
    Director();
    ~Director();
    void applySceneChange();
    void drawFrame(bool damageOnly);
    void updateResolution();

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<FileUtils> _fileUtils;
    std::unique_ptr<TextureCache> _textureCache;
    std::unique_ptr<AudioEngine> _audio;
    std::unique_ptr<KeyValueStore> _store;
    bool _storeWanted = true;

    std::shared_ptr<Scene> _runningScene;
    std::vector<std::shared_ptr<Scene>> _sceneStack;
    enum class SceneOp { Replace, Push, Pop };
    std::vector<std::pair<SceneOp, std::shared_ptr<Scene>>> _sceneOps;

    Size _frameSize{750, 1334};
    Size _designSize = kDesignSize;
    ResolutionPolicy _policy = ResolutionPolicy::ShowAll;
    Size _winSize = kDesignSize;
    Size _visibleSize = kDesignSize;
    Vec2 _visibleOrigin;
    float _scaleX = 1, _scaleY = 1;
    Rect _viewport{0, 0, 750, 1334};

    double _totalTime = 0;
    uint64_t _totalFrames = 0;
    float _deltaTime = 0;
    std::shared_ptr<Clock> _wallClock;
    std::shared_ptr<Clock> _processClock;
    std::shared_ptr<ManualClock> _manualWall;
    std::shared_ptr<ManualClock> _manualProcess;

    Renderer* _renderer = nullptr;
    Color4B _clearColor{0, 0, 0, 255};
    bool _drawDamageOnly = false;
    // This frame's recording and the last frame's, which the picture on the target shows.
    DrawList _drawLists[2];
    Backdrops _backdrops;
    int _currentList = 0;
    bool _lastListShown = false;
    Size _lastOutput;
    const Scene* _lastScene = nullptr;
    Color4B _lastClear;
    FrameDamage _lastDamage;
    bool _drawOnlyOnChange = false;
    FrameWait _requested;
    bool _endRequested = false;
};

}  // namespace eng
