/*
 * Looks up the desk, texts, pictures, sounds and layouts for the table's classes through the
 * current runtime, and keeps no state of its own. Most functions peek at the runtime and answer a
 * missing piece with an empty string, null, zero or no value, so callers test the result and not
 * the runtime. `rt` and `bus` hand out references and are for moments when a runtime exists.
 * Pictures and layouts go from a resource key to a file and then to a loaded object; only the
 * layout side reports failure as an error.
 */
#include "modules/game/TableContext.h"

#include "cache/Cache.h"
#include "cache/desk/Desk.h"
#include "common/ChipMath.h"
#include "common/ET.h"
#include "common/Util.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/Text.h"
#include "framework/log/Log.h"
#include "music/MusicPlayer.h"
#include "res/GameRes.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

namespace rarov::table {

Runtime& rt() { return Runtime::current(); }

GameEvent& bus() { return rt().zt.event; }

// The caller gets a share in the model, so a pointer it holds stays valid even if the cache takes
// another desk meanwhile.
std::shared_ptr<cache::Desk> desk() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? r->cache->desk : nullptr;
}

std::optional<std::int64_t> myUin() {
    Runtime* r = Runtime::peek();
    return r && r->cache ? r->cache->user.uin : std::nullopt;
}

// Both uins must be present: two absent ones do not count as a match, so nobody is taken for me
// before my uin is known.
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

// The code's own text wins; the fallback key is read only when the error table has none. Without
// either the result is empty, which `toast` then ignores.
std::string errorText(int code, std::optional<std::string_view> fallbackKey) {
    Runtime* r = Runtime::peek();
    if (r && r->cache)
        if (auto t = r->cache->Config.getErrorMsg(code)) return *t;
    return fallbackKey ? text(*fallbackKey) : "";
}

void toast(const std::string& t) {
    // Returns before the bus is touched, so an empty text needs no runtime.
    if (t.empty()) return;
    ToastArgs args;
    args.txt = t;
    bus().dispatch<ET::GLOBAL_TOAST>(args);
}

std::string resPath(std::string_view key) {
    Runtime* r = Runtime::peek();
    return r && r->gameRes ? r->gameRes->get(key).value_or("") : "";
}

std::string resPattern(std::string_view key, std::initializer_list<FormatArg> args) {
    Runtime* r = Runtime::peek();
    return r && r->gameRes ? r->gameRes->getPattern(key, args).value_or("") : "";
}

std::shared_ptr<eng::Sprite> picture(std::string_view key) {
    const std::string file = resPath(key);
    auto sprite = file.empty() ? nullptr : eng::Sprite::create(file);
    // An unknown key and a file that will not load both end here, so callers can add the result
    // without a test.
    if (!sprite) {
        logd("the table picture '" + std::string(key) + "' is missing", "Table");
        sprite = eng::Sprite::create();
    }
    return sprite;
}

// All or nothing: with first 1 and count 3 it asks for pictures 1, 2 and 3, and if 2 is missing
// the result is empty, not the one frame already made. A count of 0 or less gives no frames and
// logs nothing.
std::vector<std::shared_ptr<eng::SpriteFrame>> pictureFrames(std::string_view patternKey, int first, int count) {
    Runtime* r = Runtime::peek();
    std::vector<std::shared_ptr<eng::SpriteFrame>> frames;
    for (int i = first; i < first + count; ++i) {
        auto file = r && r->gameRes ? r->gameRes->getPattern(patternKey, {i}) : std::nullopt;
        auto texture = file ? eng::Director::getInstance()->getTextureCache()->addImage(*file) : nullptr;
        if (!texture) {
            logd("the table pictures '" + std::string(patternKey) + "' lack " + std::to_string(i), "Table");
            return {};
        }
        frames.push_back(eng::SpriteFrame::create(texture, eng::Rect(eng::Vec2(0, 0), texture->getContentSize())));
    }
    return frames;
}

std::shared_ptr<eng::Animation> pictureAnimation(std::string_view patternKey, int first, int count, float perFrame) {
    auto frames = pictureFrames(patternKey, first, count);
    if (frames.empty()) return nullptr;
    return eng::Animation::createWithSpriteFrames(frames, perFrame);
}

// Compares in list order and counts from 1, so the third code gives 3 and a repeated code gives
// its first place. An empty code is turned away first, or it could match an empty entry.
int chatCodePosition(std::string_view code) {
    Runtime* r = Runtime::peek();
    auto codes = r && r->gameTxt ? r->gameTxt->getList("string633") : std::nullopt;
    if (!codes || code.empty()) return 0;
    for (std::size_t i = 0; i < codes->size(); ++i)
        if ((*codes)[i] == code) return static_cast<int>(i) + 1;
    return 0;
}

std::shared_ptr<eng::Sprite> emojiSprite(int position) {
    const std::string sheet = resPath("game_new_chat_plist");
    // Refuses the 0 with which `chatCodePosition` says "not found", so its result can be passed
    // straight in.
    if (sheet.empty() || position < 1) return nullptr;
    auto* frames = eng::SpriteFrameCache::getInstance();
    const std::string name = "emoji_" + std::to_string(position) + ".png";
    // The sheet is read only while the frame is not in the shared cache, so later emojis cost just
    // a lookup.
    if (!frames->getSpriteFrameByName(name)) {
        if (auto loaded = frames->addSpriteFramesWithFile(sheet); !loaded.ok()) {
            logd("the emoji sheet cannot be had: " + loaded.error().reason, "Table");
            return nullptr;
        }
    }
    // Asked again because the sheet can load well and still hold no frame of this name, as for a
    // position past its end; the result is then null.
    auto frame = frames->getSpriteFrameByName(name);
    return frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
}

void playEffect(const char* key) {
    Runtime* r = Runtime::peek();
    if (r && r->musicPlayer) r->musicPlayer->playMyEffect(key);
}

// With a big blind of 100 and an ante of 20 the stake is 120, and 220 on a must-straddle table:
// the ante is added once and not doubled. An absent big blind counts as 0.
std::int64_t sitStake(const cache::Desk& d) {
    const std::int64_t big = d.getBigBlind().value_or(0);
    constexpr std::string_view use = "the stake to sit";
    return chips::add(d.getMustStraddle() == 1 ? chips::mul(2, big, use) : big, d.getPreviousBet(), use);
}

std::string buyInDialogFor(double needed) {
    Runtime* r = Runtime::peek();
    const double rate = r && r->cache ? r->cache->Config.getChipsRate().value_or(1) : 1;
    const double gold = r && r->cache ? static_cast<double>(r->cache->user.gold.value_or(0)) : 0;
    // At a rate of 2, 500 chips need 1000 gold: exactly 1000 gives "supply", 999 gives
    // "customerService". An absent rate counts as 1 and absent gold as 0, so without a cache any
    // positive need leads to "customerService".
    return gold < needed * rate ? "customerService" : "supply";
}

bool isRoomManager() {
    auto d = desk();
    auto me = myUin();
    return d && (d->getIsCreatorByUin(me) || d->getIsManagerByUin(me));
}

// Fails in two ways, an unknown key or a file the reader cannot load; the reader's own error is
// passed on unchanged.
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

// Lets a class check its whole list up front, before it takes single widgets; it stops at the
// first gap and names only that one.
eng::ErrorOr<void> LayoutRefs::needAll(std::initializer_list<const char*> names) const {
    for (const char* name : names) {
        if (!find(name)) return eng::fail(_file + ": no widget '" + std::string(name) + "'");
    }
    return {};
}

std::shared_ptr<eng::ui::Widget> LayoutRefs::find(const std::string& name) const {
    // A null root is treated as a layout without widgets, so `need` turns it into an ordinary
    // error.
    return _root ? eng::ui::findWidget(_root, name) : nullptr;
}

std::shared_ptr<eng::ui::Text> LayoutRefs::text(const std::string& name) const {
    return std::dynamic_pointer_cast<eng::ui::Text>(find(name));
}

std::string remarkName(const std::optional<std::string>& openid, const std::optional<std::string>& nick) {
    Runtime* r = Runtime::peek();
    return Util::getFriendRemark(
        openid,
        [r](const std::string& id) -> std::optional<std::string> {
            if (!r || !r->cache) return std::nullopt;
            std::string remark = r->cache->FriendInfo.getRemarkByOpenid(id);
            // An empty remark is reported as none, so that it does not stand in for the nick as a
            // blank name.
            return remark.empty() ? std::nullopt : std::optional<std::string>(remark);
        },
        nick.value_or(""));
}

}  // namespace rarov::table
