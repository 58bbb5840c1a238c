// Arguments of the bus events that several subsystems raise, one small struct per event kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "eng/Math.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace rarov {

// APPLICATION_ACTIONS_EVENT: the host app came to the foreground ("show") or went to the
// background ("hide").
enum class AppAction { Show, Hide };
struct ApplicationActionsArgs {
    AppAction type;
};

// GLOBAL_TOAST: a short notice over everything.
struct ToastArgs {
    std::string txt;
    // Filled by the global layer with itself before the record reaches the toast.
    std::weak_ptr<eng::Node> parent{};
};

// GLOBAL_WAIT_EVENT: the full-screen wait, shown (with a text, or a random loading tip) or hidden.
enum class WaitMethod { Show, Hide };
struct WaitArgs {
    WaitMethod method;
    std::optional<std::string> txt{};
};

// NET_INPUT_REQ: the enter-table request a game entry builds, sent as it is (and resent as it is
// after a time-out) by the global controller.
struct EnterDeskArgs {
    int cmd = 0;
    nlohmann::json body = nlohmann::json::object();
};

// NET_BROADCAST_OTHER_EVT: one marquee message, as the global layer queues it. The link reads the
// server's push into it; the table's top prompts fill one directly.
struct BroadcastModel {
    std::optional<std::string> nick;
    std::optional<std::string> content{};
    std::optional<int> level{};
    std::optional<int> times{};  // given by the prompts; the marquee decides the passes itself
};
struct BroadcastArgs {
    BroadcastModel model;
};

// ---- Table style (TABLE_POKER_* events) --------------------------------------------------------

// What a widget is styled from: one key (a `GameColor` key for texts and labels, a `GameRes`
// key for everything else, a picture key for a button), or a record for buttons and check boxes.
struct ButtonStyleKey {
    std::string normalPicture;                // `GameRes` key
    std::optional<std::string> titleColor{};  // `GameColor` key
};
struct CheckBoxStyleKey {
    std::optional<std::string> backGround;           // unchecked background
    std::optional<std::string> backGroundSeleted{};  // checked background
    std::optional<std::string> backGroundCross{};    // the check mark
};
using StyleKey = std::variant<std::string, ButtonStyleKey, CheckBoxStyleKey>;

// A key resolved in one table style: a picture path, a colour, or the records' resolved members
// (an absent member leaves that part of the widget as it is).
struct ButtonStyleRes {
    std::optional<std::string> normalPicture;
    std::optional<eng::Color3B> titleColor{};
};
struct CheckBoxStyleRes {
    std::optional<std::string> backGround;
    std::optional<std::string> backGroundSeleted{};
    std::optional<std::string> backGroundCross{};
};
using StyleRes = std::variant<std::string, eng::Color3B, ButtonStyleRes, CheckBoxStyleRes>;

// TABLE_POKER_UPDATE_WIDGET_STYLE: register the widget under `res_key` and style it, from `res`
// when given, else from the key in the current table style. A layout root offered as `gui`
// registers, under its key, every widget in it that shows the plain picture of a style-following
// key, and styles it.
struct TablePokerUpdateWidgetStyleArgs {
    std::weak_ptr<eng::Node> widget;
    std::optional<StyleKey> res_key{};
    std::optional<StyleRes> res{};
    // Accepted, not used.
    std::string widget_name{};
    std::weak_ptr<eng::Node> gui{};
};

// TABLE_POKER_REMOVE_WIDGET_STYLE: a widget that no longer follows the table style.
struct TablePokerRemoveWidgetStyleArgs {
    std::weak_ptr<eng::Node> widget;
};

// TABLE_POKER_INSERT_CARD: a card node announces itself, so that a card style change can give it
// its new face. The registry reads the card's value and its deal flag through the two reads at
// each change; a read that is not given counts as a face-down card or as not being dealt. A card
// that is not a sprite (the image-view card of the list panels) gives `setFace`, which takes the
// new face's picture; a sprite without it takes the picture as its texture.
struct TablePokerInsertCardArgs {
    std::weak_ptr<eng::Node> new_card;
    std::function<std::optional<int>()> value{};
    std::function<bool()> isGiveDeskCardActioning{};
    std::function<void(const std::string& file)> setFace{};
};

}  // namespace rarov
