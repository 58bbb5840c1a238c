/*
 * Reads single things from the current Runtime for the table widgets. Each runtime lookup tests
 * the part it needs, so an absent runtime or part turns into an empty path, a fallback, nullopt,
 * null or no action. Textures and the window size come from the Director, which is taken as
 * present.
 */
#include "modules/game/normalgame/components/WidgetSupport.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "eng/Director.h"
#include "eng/Texture.h"
#include "music/MusicPlayer.h"
#include "res/GameColor.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov::widgets {

std::string resPath(std::string_view key) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameRes) return {};
    return rt->gameRes->get(key).value_or("");
}

eng::Color3B color(std::string_view key, eng::Color3B fallback) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameColor) return fallback;
    return rt->gameColor->get(key).value_or(fallback);
}

std::optional<std::string> text(std::string_view key) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameTxt) return std::nullopt;
    return rt->gameTxt->get(key);
}

std::optional<std::string> textItem(std::string_view key, std::size_t index) {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->gameTxt) return std::nullopt;
    return rt->gameTxt->getListItem(key, index);
}

std::shared_ptr<cache::Desk> desk() {
    Runtime* rt = Runtime::peek();
    if (!rt || !rt->cache) return nullptr;
    return rt->cache->desk;
}

eng::Node* gameScene() {
    Runtime* rt = Runtime::peek();
    // The result owns nothing and does not keep the scene alive, so it must not be stored.
    return rt ? rt->gameScene.lock().get() : nullptr;
}

void playEffect(const std::string& name) {
    Runtime* rt = Runtime::peek();
    if (rt && rt->musicPlayer) rt->musicPlayer->playMyEffect(name);
}

std::shared_ptr<eng::Texture> texture(const std::string& file) {
    // resPath answers a missing key with an empty path, so such a picture ends here as null
    // without reaching the cache.
    if (file.empty()) return nullptr;
    return eng::Director::getInstance()->getTextureCache()->addImage(file);
}

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

}  // namespace rarov::widgets
