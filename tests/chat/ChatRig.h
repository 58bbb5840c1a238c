// The chat side panels and the thrown expressions at a real table: the whole module in a six-seat
// friend room of the test server, whose scenario answers the chat (8070) and expression (8018)
// requests; the server's chat and expression pushes are sent by the test, as the server would
// echo them. What a test reads: the panels the view made, their rows and widgets, the requests
// the server received and the toasts raised.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acts/ActsTouch.h"
#include "cache/Cache.h"
#include "dialogs/DialogRig.h"
#include "eng/Label.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/TextField.h"
#include "modules/game/normalgame/components/ChatInDesk.h"
#include "modules/game/normalgame/components/FaceInDesk.h"

namespace rarov::test {

inline constexpr std::int64_t kAnn = 1001;
inline constexpr std::int64_t kBob = 1002;
inline constexpr int kChatCmd = 8070, kChatPush = 8071, kPhizCmd = 8018, kPhizPush = 8019;

class ChatRig : public DialogRig {
protected:
    // Me at seat 0 (unless `seated` is false), ann at 1 and bob at 2; `login` over the rig's login.
    void enterRoom(bool seated = true, const nlohmann::json& login = nlohmann::json::object(),
                   const nlohmann::json& commands = nlohmann::json::object()) {
        std::vector<Seated> players = {{kAnn, 1, "ann"}, {kBob, 2, "bob"}};
        if (seated) players.insert(players.begin(), Seated{kRigUin, 0, "me"});
        nlohmann::json all = {{"8070", {{"message", nlohmann::json::object()}}},
                              {"8018", {{"message", nlohmann::json::object()}}}};
        for (const auto& [cmd, reply] : commands.items()) all[cmd] = reply;
        // The new player's guide would lie over the table and take the taps.
        guideSeen = true;
        enter(all, nlohmann::json::object(), login, players);
    }

    // The server's chat push of a text or an emoji code.
    void chatPush(std::int64_t from, const std::string& content, int type = 2) {
        push(kChatPush,
             {{"op_uin", from}, {"content_type", type}, {"content", content}, {"nick", "n" + std::to_string(from)}});
        runFor(0.05);
    }

    // Opens the chat panel as the chat button does and lets it slide in.
    ChatInDesk& openChat() {
        rt->zt.event.dispatch<ET::OPEN_VIEW_CHAT_IN_DESK>(OpenChatInDeskArgs{});
        runFor(0.2);
        auto* p = chat();
        EXPECT_NE(p, nullptr) << dump();
        return *p;
    }
    ChatInDesk* chat() const { return dynamic_cast<ChatInDesk*>(view()->chatInDesk().get()); }
    FaceInDesk* face() const { return dynamic_cast<FaceInDesk*>(view()->faceInDesk().get()); }

    // The panel's rows with the text their bubble shows ("" for a voice row).
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> out;
        for (const auto& row : chat()->rows()) {
            auto bubble = eng::ui::findWidget(row, "img_text_content_bg");
            auto label = bubble && bubble->isVisible()
                             ? std::dynamic_pointer_cast<eng::Label>(bubble->getChildByName("lbl_txt"))
                             : nullptr;
            out.push_back(label ? label->getString() : "");
        }
        return out;
    }
    static eng::Size bubbleOf(const std::shared_ptr<eng::ui::Widget>& row, const char* name) {
        auto bubble = eng::ui::findWidget(row, name);
        return bubble ? bubble->getContentSize() : eng::Size();
    }

    // Types into the panel's line as the keyboard does.
    void type(const std::string& text) {
        auto* box = chat()->editBox();
        ASSERT_NE(box, nullptr);
        box->setString(text);
    }
    void tapSend() { tap(chat()->sendButton()->shared_from_this()); }

    // A log entry as the table controller appends it, then the panel's refresh.
    void logEntry(std::int64_t from, const std::variant<std::string, cache::VoiceData>& content, int type) {
        cache::ChatRecord r;
        r.op_uin = from;
        r.content = content;
        r.content_type = type;
        rt->cache->addChat(r);
        if (chat()) chat()->refreshRecord();
    }
};

}  // namespace rarov::test
