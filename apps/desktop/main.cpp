// rarov-desktop: the desktop test build. It runs the module: the start screen over the global
// layer (with --toast, a notice on it) while it connects and logs in, then the desk entry. With
// --test-scene it shows the engine's test scene instead (a table felt, a card that turns over
// when tapped, chips on the move, a turn ring, a clipped marquee and a nine-slice panel with
// labels); with --layout, a layout file.
//
// Test tooling for runs nobody watches: --autoplay sits at the first free seat, checks or calls
// every turn by tapping the table's own buttons and buys in again when its chips are gone;
// --street-shots DIR saves demo-preflop.png, demo-flop.png, demo-turn.png, demo-river.png and
// demo-result.png of the first hand played and then ends the run; --open-panel statistics opens
// that side panel once seated and a hand has ended. --input FILE replays scripted
// touches (TouchScript.h) and --screenshot-at SECONDS FILE saves a picture at a moment; a headless
// run given them and no frame count ends once both are done.
//
// The module's log shows warnings and errors on the terminal; --log-level or --verbose asks for more.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "RarovApi/RarovApi.h"
#include "eng/Actions.h"
#include "eng/Application.h"
#include "eng/ClippingRectangleNode.h"
#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/ui/LayoutReader.h"
#include "modules/ModuleManager/ModuleManager.h"
#include "modules/update/HotUpdateController.h"
#include "platform/windows/DesktopHost.h"
#include "runtime/ProcessState.h"
#include "runtime/Runtime.h"

#include "DesktopOptions.h"
#include "HeadlessPlayer.h"
#include "TouchScript.h"

namespace {

// The resource root is the folder that holds the build's "res" (the module's search paths are
// relative to it).
std::string findResources(const char* argv0, const std::string& given) {
    namespace fs = std::filesystem;
    if (!given.empty()) return given;
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path(argv0), ec);
    if (!ec) {
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
            if (fs::exists(p / "res" / "fonts", ec)) return p.string();
        }
    }
    return ".";
}

// The host's settings: the file given, else the one the build puts beside the binary.
nlohmann::json readHostSettings(const char* argv0, const std::string& given) {
    namespace fs = std::filesystem;
    fs::path file = given;
    if (file.empty()) {
        std::error_code ec;
        file = fs::canonical(fs::path(argv0), ec).parent_path() / "host-settings.json";
    }
    std::ifstream in(file);
    if (!in) {
        if (!given.empty()) std::fprintf(stderr, "rarov-desktop: cannot read %s\n", file.string().c_str());
        return nlohmann::json::object();
    }
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        std::fprintf(stderr, "rarov-desktop: %s is not a JSON object\n", file.string().c_str());
        return nlohmann::json::object();
    }
    return j;
}

std::string writableFolder(const std::string& given) {
    if (!given.empty()) return given;
    if (char* pref = SDL_GetPrefPath("rarov", "rarov-desktop")) {
        std::string p = pref;
        SDL_free(pref);
        return p;
    }
    return (std::filesystem::temp_directory_path() / "rarov-desktop").string();
}

std::shared_ptr<eng::Label> makeLabel(const std::string& text, float size, eng::Color4B color) {
    auto l = eng::Label::createWithTTF(text, "Arial", size);
    l->setTextColor(color);
    return l;
}

void buildTestScene(const std::shared_ptr<eng::Scene>& scene) {
    using namespace eng;
    Size win = Director::getInstance()->getWinSize();
    Vec2 centre(win.width / 2, win.height / 2);

    scene->addChild(LayerColor::create(Color4B(12, 28, 22, 255)), -10);

    if (auto felt = Sprite::create("demo/felt.svg")) {
        felt->setPosition(centre);
        scene->addChild(felt, -5);
    }

    auto title = makeLabel("Rarov engine test scene", 40, Color4B(245, 222, 150, 255));
    title->enableOutline(Color4B(0, 0, 0, 200), 2);
    title->setPosition(centre.x, win.height - 70);
    scene->addChild(title, 10);

    // A card that turns over when tapped.
    auto card = Sprite::create("demo/card_back.svg");
    if (card) {
        card->setPosition(centre.x, centre.y + 60);
        card->setScale(1.6f);
        scene->addChild(card, 2);
        auto faceUp = std::make_shared<bool>(false);
        std::weak_ptr<Sprite> weakCard = card;
        auto listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [weakCard](Touch& t) {
            auto c = weakCard.lock();
            if (!c) return false;
            Vec2 p = c->convertToNodeSpace(t.getLocation());
            Size s = c->getContentSize();
            return Rect(0, 0, s.width, s.height).containsPoint(p);
        };
        listener->onTouchEnded = [weakCard, faceUp](Touch&) {
            auto c = weakCard.lock();
            if (!c || c->getNumberOfRunningActions() > 0) return;
            *faceUp = !*faceUp;
            std::string next = *faceUp ? "demo/card_face.svg" : "demo/card_back.svg";
            c->runAction(Sequence::create(CardFlip::create(0.15f, 0, 90), CallFuncN::create([next](Node* n) {
                                              static_cast<Sprite*>(n)->setTexture(next);
                                          }),
                                          CardFlip::create(0.15f, 270, 90)));
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, card.get());
        // Turn once by itself so a still picture shows the flip mid-way too.
        card->runAction(Sequence::create(DelayTime::create(0.5f), CardFlip::create(0.15f, 0, 90),
                                         CallFuncN::create([faceUp](Node* n) {
                                             *faceUp = true;
                                             static_cast<Sprite*>(n)->setTexture("demo/card_face.svg");
                                         }),
                                         CardFlip::create(0.15f, 270, 90)));
    }

    // Chips flying to the pot along a curve, over and over.
    for (int i = 0; i < 5; ++i) {
        auto chip = Sprite::create("demo/chip.svg");
        if (!chip) break;
        Vec2 from(120.0f + 127.0f * static_cast<float>(i), 330);
        chip->setPosition(from);
        scene->addChild(chip, 3);
        BezierConfig path{from + Vec2(0, 200), Vec2(centre.x, centre.y - 100), Vec2(centre.x, centre.y - 160)};
        auto fly = EaseSineOut(BezierTo::create(1.2f, path));
        auto back = Place::create(from);
        chip->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(0.15f * static_cast<float>(i)), fly, DelayTime::create(0.6f), back)));
        chip->runAction(RepeatForever::create(RotateBy::create(1.5f, 360)));
    }

    // The turn ring counting down around a seat.
    if (auto ringSprite = Sprite::create("demo/ring.svg")) {
        ringSprite->setColor(Color3B(255, 196, 0));
        auto ring = ProgressTimer::create(ringSprite);
        ring->setType(ProgressTimer::Type::Radial);
        ring->setReverseDirection(true);
        ring->setPercentage(100);
        ring->setPosition(centre.x, 200);
        scene->addChild(ring, 4);
        ring->runAction(RepeatForever::create(ProgressFromTo::create(12.0f, 100, 0)));
        auto seat = makeLabel("12 s", 28, Color4B(255, 255, 255, 255));
        seat->setPosition(centre.x, 200);
        scene->addChild(seat, 5);
        std::weak_ptr<Label> weakSeat = seat;
        std::weak_ptr<ProgressTimer> weakRing = ring;
        seat->setUpdateCallback([weakSeat, weakRing](float) {
            auto s = weakSeat.lock();
            auto r = weakRing.lock();
            if (!s || !r) return;
            s->setString(std::to_string(static_cast<int>(r->getPercentage() * 12 / 100 + 0.99f)) + " s");
        });
    }

    // A nine-slice panel with a clipped marquee inside.
    if (auto panel = Scale9Sprite::create("demo/panel.svg", Rect(20, 20, 20, 20))) {
        panel->setContentSize({600, 90});
        panel->setPosition(centre.x, win.height - 170);
        scene->addChild(panel, 6);
        auto clip = ClippingRectangleNode::create(Rect(20, 10, 560, 70));
        panel->addChild(clip);
        auto news = makeLabel("Blinds up in 2 minutes  -  Table 7 is the final table  -  Good luck!", 30,
                              Color4B(255, 255, 255, 255));
        news->setAnchorPoint({0, 0.5f});
        news->setPosition(600, 45);
        clip->addChild(news);
        float width = news->getContentSize().width;
        news->runAction(RepeatForever::create(
            Sequence::create(MoveTo::create(8.0f, Vec2(-width, 45)), Place::create(Vec2(600, 45)))));
    }

    auto hint = makeLabel("Tap the card to turn it. Esc quits.", 26, Color4B(200, 230, 210, 255));
    hint->setPosition(centre.x, 60);
    scene->addChild(hint, 10);
}

// A notice on the module's start screen, which the login object has put up at start.
void showStartScreenNotice(const std::string& text) {
    rarov::Runtime* rt = rarov::Runtime::peek();
    if (text.empty() || !rt || !rt->moduleManager || !rt->moduleManager->hotUpdateController) return;
    if (auto view = rt->moduleManager->hotUpdateController->getHotUpdateView()) view->showToast(rarov::ToastArgs{text});
}

void quitOnEscape(const std::shared_ptr<eng::Scene>& scene) {
    using namespace eng;
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode k) {
        if (k == KeyCode::Back) Director::getInstance()->end();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene.get());
}

// Loads the layout into the scene; false (with the reason printed) when it cannot be loaded. The
// name is looked up through the resource search paths first, then taken as a path; a file given
// by path also lends its folder to the search paths, so the pictures beside it are found.
bool buildLayoutScene(const std::shared_ptr<eng::Scene>& scene, const std::string& file) {
    namespace fs = std::filesystem;
    eng::FileUtils* files = eng::Director::getInstance()->getFileUtils();
    std::string name = file;
    std::error_code ec;
    if (files->fullPathForFilename(file).empty() && fs::is_regular_file(file, ec)) {
        fs::path full = fs::absolute(file, ec);
        name = full.string();
        files->addSearchPath(full.parent_path().string());
    }
    auto result = eng::ui::LayoutReader::getInstance()->load(name);
    if (!result) {
        std::fprintf(stderr, "rarov-desktop: %s\n", result.error().reason.c_str());
        return false;
    }
    for (const auto& w : result->warnings) std::fprintf(stderr, "rarov-desktop: warning: %s\n", w.c_str());
    scene->addChild(result->root);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The host's own flags (server, game type, method, invite code, language) come out first.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> rest;
    std::string overrideError;
    if (!rarov::DesktopPlatform::withOverrides(nlohmann::json::object(), args, &rest, &overrideError)) {
        std::fprintf(stderr, "rarov-desktop: %s\n", overrideError.c_str());
        return 2;
    }
    auto options = rarov::desktop::parseOptions(rest);
    if (!options) {
        std::fprintf(stderr, "rarov-desktop: %s\n%s", options.error().reason.c_str(), rarov::desktop::kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(rarov::desktop::kUsage, stdout);
        return 0;
    }
    // A script with a bad line is refused before anything starts.
    std::optional<rarov::desktop::TouchReplay> replay;
    if (!options->input.empty()) {
        auto script = rarov::desktop::readTouchScript(options->input);
        if (!script) {
            std::fprintf(stderr, "rarov-desktop: %s\n", script.error().reason.c_str());
            return 2;
        }
        replay.emplace(std::move(*script));
    }
    auto shotsAt = options->screenshotsAt;
    std::stable_sort(shotsAt.begin(), shotsAt.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Every load of the module this run makes (a hot update rebuilds it) logs at the chosen level.
    rarov::ProcessState::get().logLevel = options->logLevel;

    eng::AppConfig config;
    config.title = "Rarov";
    config.width = options->width;
    config.height = options->height;
    config.headless = options->headless;
    // Paced, frames and the link's time-outs both follow real time; unpaced, both follow the frames.
    config.paced = !options->unpaced;
    config.resourceRoot = findResources(argv[0], options->resources);

    int status = 0;
    {
        eng::Application app;
        if (!app.init(config)) {
            std::fprintf(stderr, "rarov-desktop: %s\n", app.lastError().c_str());
            return 1;
        }
        eng::Director::getInstance()->getFileUtils()->setWritablePath(writableFolder(options->writable));
        nlohmann::json settings = readHostSettings(argv[0], options->hostSettings);
        auto platformSettings = rarov::DesktopPlatform::withOverrides(
            settings.value("platform", nlohmann::json::object()), args, &rest, &overrideError);
        nlohmann::json hostPlatform = platformSettings.value_or(nlohmann::json::object());
        // Where no microphone is, the clip the build puts beside the binary is recorded.
        if (!hostPlatform.contains("voiceClip")) {
            std::error_code ec;
            hostPlatform["voiceClip"] =
                (std::filesystem::canonical(std::filesystem::path(argv[0]), ec).parent_path() / "voice-tone.wav")
                    .string();
        }
        auto platform = std::make_shared<rarov::DesktopPlatform>(std::move(hostPlatform));
        rarov::HostServices host{
            platform, std::make_shared<rarov::DesktopNative>(settings.value("native", nlohmann::json::object()))};
        std::string startError;
        if (!rarov::RarovApi::start(host, &startError)) {
            std::fprintf(stderr, "rarov-desktop: the module did not start: %s\n", startError.c_str());
            return 1;
        }
        std::optional<rarov::desktop::HeadlessPlayer> player;
        const rarov::desktop::HeadlessPlayer::Options playerOptions{options->autoplay || !options->riskShots.empty(),
                                                                    options->streetShots,
                                                                    options->openPanel,
                                                                    options->say,
                                                                    options->riskShots,
                                                                    options->dialogShots};
        if (rarov::desktop::HeadlessPlayer::wanted(playerOptions)) {
            std::error_code ec;
            if (!options->streetShots.empty()) std::filesystem::create_directories(options->streetShots, ec);
            if (!options->riskShots.empty()) std::filesystem::create_directories(options->riskShots, ec);
            if (!options->dialogShots.empty()) std::filesystem::create_directories(options->dialogShots, ec);
            player.emplace(playerOptions, [&app](const std::string& path) { return app.saveScreenshot(path); });
        }
        // A headless run given a script or moments and no frame count ends once they are done
        // (a run taking street pictures ends with the last of those instead).
        const bool endAfterScript =
            options->headless && options->frames < 0 && options->streetShots.empty() && options->riskShots.empty();
        double clock = 0;
        bool firstFrame = true;
        std::size_t nextShot = 0;
        bool shotFailed = false;
        app.setFrameFunction([&](float dt) {
            // Seconds after the first frame, which is 0.
            if (!firstFrame) clock += dt;
            firstFrame = false;
            eng::Director* director = eng::Director::getInstance();
            if (replay) replay->frame(clock, *director->getEventDispatcher());
            rarov::RarovApi::pump(dt);
            if (player && !player->frame(dt)) director->end();
            for (; nextShot < shotsAt.size() && shotsAt[nextShot].first <= clock; ++nextShot) {
                const std::string& file = shotsAt[nextShot].second;
                if (app.saveScreenshot(file)) {
                    std::printf("rarov-desktop: wrote %s\n", file.c_str());
                    std::fflush(stdout);
                } else {
                    std::fprintf(stderr, "rarov-desktop: cannot write %s\n", file.c_str());
                    shotFailed = true;
                }
            }
            const bool scripted = replay || !shotsAt.empty();
            if (endAfterScript && scripted && (!replay || replay->done()) && nextShot >= shotsAt.size())
                director->end();
            // A paced loop sleeps while nothing moves: the script's next touch and picture wake
            // it, and the test player's looks at the table.
            if (replay) director->requestFrame(replay->secondsUntilDue(clock));
            if (nextShot < shotsAt.size()) director->requestFrame(shotsAt[nextShot].first - clock);
            if (player) director->requestFrame(rarov::desktop::HeadlessPlayer::kLookEvery);
        });
        // The module's start put up its own scene (the start screen over the global layer) and
        // opened the link; the other two modes show their own scene instead.
        std::shared_ptr<eng::Scene> scene;
        bool ready = true;
        if (!options->layout.empty() || options->testScene) {
            scene = eng::Scene::create();
            if (!options->layout.empty()) {
                ready = buildLayoutScene(scene, options->layout);
            } else {
                buildTestScene(scene);
            }
            if (ready) eng::Director::getInstance()->runWithScene(scene);
        } else {
            scene = eng::Director::getInstance()->getRunningScene();
            showStartScreenNotice(options->toast);
        }
        if (!ready || !scene) {
            status = 1;
        } else {
            quitOnEscape(scene);
            app.run(options->frames);
            // With "quitOnExit", an exit notice ended the run: its reason is the exit status.
            if (auto exitReason = platform->exitStatus()) status = *exitReason;
            if ((player && player->failed()) || shotFailed) status = 1;
            if (!options->screenshot.empty()) {
                if (app.saveScreenshot(options->screenshot)) {
                    std::printf("rarov-desktop: wrote %s\n", options->screenshot.c_str());
                } else {
                    std::fprintf(stderr, "rarov-desktop: cannot write %s\n", options->screenshot.c_str());
                    status = 1;
                }
            }
        }
        eng::ui::LayoutReader::getInstance()->reset();
        rarov::RarovApi::end();
        rarov::RarovApi::pump(0);
        eng::Director::getInstance()->reset();
    }
    eng::Director::destroyInstance();
    return status;
}
