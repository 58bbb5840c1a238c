#include "modules/game/TableContext.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ET.h"
#include "eng/Sprite.h"
#include "eng/ui/LayoutReader.h"
#include "framework/log/Log.h"
#include "music/MusicPlayer.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov::table {

Runtime& rt() { return Runtime::current(); }

GameEvent& bus() { return rt().zt.event; }

std::shared_ptr<cache::Desk> desk() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? r->cache->desk : nullptr;
}

std::optional<std::int64_t> myUin() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? r->cache->user.uin : std::nullopt;
}

bool isMe(std::optional<std::int64_t> uin) {
    auto me = myUin();
    return uin && me && *uin == *me;
}

std::string text(std::string_view key) {
    Runtime* r = Runtime::peek();
    if (!r || !r->gameTxt) return "";
    return r->gameTxt->get(key).value_or("");
}

std::string textFormat(std::string_view key, std::initializer_list<FormatArg> args) {
    Runtime* r = Runtime::peek();
    if (!r || !r->gameTxt) return "";
    return r->gameTxt->format(key, args).value_or("");
}

std::string errorText(int code, std::optional<std::string_view> fallbackKey) {
    Runtime* r = Runtime::peek();
    if (r && r->cache)
        if (auto t = r->cache->Config.getErrorMsg(code)) return *t;
    return fallbackKey ? text(*fallbackKey) : "";
}

void toast(const std::string& t) {
    if (t.empty()) return;
    ToastArgs args;
    args.txt = t;
    bus().dispatch<ET::GLOBAL_TOAST>(args);
}

std::string resPath(std::string_view key) {
    Runtime* r = Runtime::peek();
    return r && r->gameRes ? r->gameRes->get(key).value_or("") : "";
}

std::shared_ptr<eng::Sprite> picture(std::string_view key) {
    const std::string file = resPath(key);
    auto sprite = file.empty() ? nullptr : eng::Sprite::create(file);
    if (!sprite) {
        logd("the table picture '" + std::string(key) + "' is missing", "Table");
        sprite = eng::Sprite::create();
    }
    return sprite;
}

void playEffect(const char* key) {
    Runtime* r = Runtime::peek();
    if (r && r->musicPlayer) r->musicPlayer->playMyEffect(key);
}

std::int64_t sitStake(const cache::Desk& d) {
    const std::int64_t big = d.getBigBlind().value_or(0);
    return (d.getMustStraddle() == 1 ? 2 * big : big) + d.getPreviousBet();
}

std::string buyInDialogFor(double needed) {
    Runtime* r = Runtime::peek();
    const double rate = r && r->cache ? r->cache->Config.getChipsRate().value_or(1) : 1;
    const double gold = r && r->cache ? static_cast<double>(r->cache->user.gold.value_or(0)) : 0;
    return gold < needed * rate ? "customerService" : "supply";
}

bool isRoomManager() {
    auto d = desk();
    auto me = myUin();
    return d && (d->getIsCreatorByUin(me) || d->getIsManagerByUin(me));
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> loadLayout(std::string_view resKey) {
    Runtime* r = Runtime::peek();
    auto file = r && r->gameRes ? r->gameRes->get(resKey) : std::nullopt;
    if (!file) return eng::fail("no layout file under the resource key '" + std::string(resKey) + "'");
    auto loaded = eng::ui::LayoutReader::getInstance()->load(*file);
    if (!loaded) return loaded.error();
    return loaded->root;
}

eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> LayoutRefs::need(const std::string& name) const {
    auto w = find(name);
    if (!w) return eng::fail(_file + ": no widget '" + name + "'");
    return w;
}

eng::ErrorOr<void> LayoutRefs::needAll(std::initializer_list<const char*> names) const {
    for (const char* name : names) {
        if (!find(name)) return eng::fail(_file + ": no widget '" + std::string(name) + "'");
    }
    return {};
}

std::shared_ptr<eng::ui::Widget> LayoutRefs::find(const std::string& name) const {
    return _root ? eng::ui::findWidget(_root, name) : nullptr;
}

}  // namespace rarov::table
