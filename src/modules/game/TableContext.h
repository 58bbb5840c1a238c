// What the table's classes read of the live load, in one place: the desk model, my uin, texts,
// the bus, and the loading of the table's layout files with an error that names the file and the
// widget when one is missing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/ui/Widget.h"
#include "framework/TextFormat.h"
#include "framework/event/GameEvent.h"

namespace eng {
namespace ui {
class Text;
}
class Sprite;
class SpriteFrame;
class Animation;
}  // namespace eng

namespace rarov {

class Runtime;
class GameEvent;
namespace cache {
class Desk;
}

namespace table {

Runtime& rt();
GameEvent& bus();
// The desk model of the table; null before the first entry.
std::shared_ptr<cache::Desk> desk();
std::optional<std::int64_t> myUin();
bool isMe(std::optional<std::int64_t> uin);
// A text of the language table; empty when the key is missing (the callers show nothing then).
std::string text(std::string_view key);
std::string textFormat(std::string_view key, std::initializer_list<FormatArg> args);
// The error table's text for a reply code, else the fallback key's text.
std::string errorText(int code, std::optional<std::string_view> fallbackKey = std::nullopt);
// GLOBAL_TOAST with the text; nothing for an empty text.
void toast(const std::string& text);
// The file under a `GameRes` key; empty when the key is unknown.
std::string resPath(std::string_view key);
// The file of a `GameRes` path pattern filled with args; empty when the key is unknown.
std::string resPattern(std::string_view key, std::initializer_list<FormatArg> args);
// A picture by its `GameRes` key. An empty sprite stands in while the file is missing (logged at
// debug level), so what holds it keeps its place.
std::shared_ptr<eng::Sprite> picture(std::string_view key);
// The frames of the pictures of a `GameRes` path pattern with one number, first to first + count
// - 1, each picture whole; none when one of them cannot be had (logged at debug level).
std::vector<std::shared_ptr<eng::SpriteFrame>> pictureFrames(std::string_view patternKey, int first, int count);
// One pass of those frames, `perFrame` seconds each; null without frames.
std::shared_ptr<eng::Animation> pictureAnimation(std::string_view patternKey, int first, int count, float perFrame);
// The place (1 to 30) of a chat code in the expression list `string633`; 0 when it is not there.
int chatCodePosition(std::string_view code);
// The emoji picture of a place in that list, from the emoji sheet; null when it cannot be had.
std::shared_ptr<eng::Sprite> emojiSprite(int position);
// A sound effect by its key; nothing without a runtime or a player.
void playEffect(const char* key);
// What a seat asks for at least: the big blind (twice on a must-straddle table) and the ante.
std::int64_t sitStake(const cache::Desk& desk);
// The dialog that offers chips for `needed` chips: "customerService" while my gold falls short of
// them at the chips rate, else "supply".
std::string buyInDialogFor(double needed);
// Whether my uin runs the room: its creator or one of its managers.
bool isRoomManager();
// The private remark name I gave the player of `openid`, else `nick` (empty when absent).
std::string remarkName(const std::optional<std::string>& openid, const std::optional<std::string>& nick);

// A layout file by its `GameRes` key, loaded afresh (the reader caches the file's description).
eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> loadLayout(std::string_view resKey);

// The widgets a class takes from a loaded layout. A missing one is an error naming the file and
// the widget, never a null handle.
class LayoutRefs {
public:
    LayoutRefs(std::shared_ptr<eng::Node> root, std::string file) : _root(std::move(root)), _file(std::move(file)) {}

    eng::ErrorOr<std::shared_ptr<eng::ui::Widget>> need(const std::string& name) const;
    template <class T>
    eng::ErrorOr<std::shared_ptr<T>> need(const std::string& name) const {
        ENG_TRY(auto w, need(name));
        auto typed = std::dynamic_pointer_cast<T>(w);
        if (!typed) return eng::fail(_file + ": widget '" + name + "' is not of the kind the table expects");
        return typed;
    }
    // The first of the names that is missing, as an error.
    eng::ErrorOr<void> needAll(std::initializer_list<const char*> names) const;
    // Null when missing: for widgets a layout may leave out.
    std::shared_ptr<eng::ui::Widget> find(const std::string& name) const;
    // Null when missing or not a text widget.
    std::shared_ptr<eng::ui::Text> text(const std::string& name) const;
    const std::string& file() const { return _file; }
    const std::shared_ptr<eng::Node>& root() const { return _root; }

private:
    std::shared_ptr<eng::Node> _root;
    std::string _file;
};

}  // namespace table
}  // namespace rarov
