// The table's dialogs against the test server: the whole module logs in and enters a friend room
// whose scenario answers the dialog manager's requests; a test opens dialogs by name as the table
// does, taps them where a player would, and reads what they show, what the server received
// (decoded with the message schema), what the host was told and the toasts raised.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "acts/ActsTouch.h"
#include "cache/Admin.h"
#include "cache/OtherUserInfo.h"
#include "common/ET.h"
#include "eng/EventDispatcher.h"
#include "eng/ui/Button.h"
#include "eng/ui/Text.h"
#include "game/TableRig.h"
#include "modules/game/normalgame/dialog/DialogController.h"
#include "modules/game/normalgame/dialog/DialogRoles.h"
#include "modules/game/normalgame/dialog/DialogView.h"
#include "net/Pb.h"
#include "runtime/Runtime.h"

namespace rarov::test {

// A dialog on the confirm box's layout that keeps what it was given, registered under names of the
// ordinary table in place of their own classes ("setting", "vokadmin", the player cards and the
// room panel): it takes part in every role the manager serves.
class ProbeDialog : public DialogBase, public PlayerCardDialog, public RoomPanelDialog, public GameLeftTimeDialog {
public:
    static inline int built = 0;

    std::any data;
    // The player-card fills, in order: the uin, whether it came from the cache, the gold shown.
    struct Fill {
        std::int64_t uin;
        bool cached;
        std::optional<std::int64_t> gold;
        std::optional<std::int64_t> myGoldThen;
    };
    std::vector<Fill> fills;
    int dims = 0;
    int pauses = 0;
    int labels = 0;
    std::vector<std::vector<std::string>> memberLists;
    std::vector<std::string> clocks;

    void updateWithData(std::int64_t uin, const cache::OtherProfile& cached,
                        const std::optional<std::string>&) override {
        fills.push_back({uin, true, cached.gold, myGold()});
    }
    void updateWithData(std::int64_t uin, const google::protobuf::Message& profile,
                        const std::optional<std::string>&) override {
        fills.push_back({uin, false, pb::getInt(profile, "gold"), myGold()});
    }
    void setInfoOpacity() override { ++dims; }
    void setPause() override { ++pauses; }
    void setLabel() override { ++labels; }
    void updateWithData_admin(const cache::AdminList& members) override {
        std::vector<std::string> nicks;
        for (const auto& m : members.user_perms) nicks.push_back(m.nick.value_or(""));
        memberLists.push_back(nicks);
    }
    void updateGameLeftTime(const std::string& text) override { clocks.push_back(text); }

protected:
    explicit ProbeDialog(const DialogOpenParams& params) : DialogBase(params), data(params.data) { ++built; }
    friend class DialogBase;

    static std::optional<std::int64_t> myGold() { return Runtime::current().cache->user.gold; }
};

class DialogRig : public TableRig {
protected:
    // Logs in (with `login` over the rig's login reply) and enters a six-seat friend room of
    // `desk` (over the rig's entry push) whose scenario also answers `commands`.
    void enter(const nlohmann::json& commands = nlohmann::json::object(),
               const nlohmann::json& desk = nlohmann::json::object(),
               const nlohmann::json& login = nlohmann::json::object(), const std::vector<Seated>& players = {}) {
        nlohmann::json all = {{"19", loginReply(login)},
                              // The desk query answers at once.
                              {"8061", {{"message", deskJson(kRigUin, players, 6, desk)}}},
                              // The table's statistics request: answered, so a long test sees no time-out toast.
                              {"8064", {{"message", nlohmann::json::object()}}}};
        for (const auto& [cmd, reply] : commands.items()) all[cmd] = reply;
        enterTable(players, 6, desk, std::nullopt, all);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(dialogs()) << "the table made no dialog manager";
        watchToasts();
    }

    std::shared_ptr<DialogController> dialogs() const {
        auto c = controller();
        return c ? std::dynamic_pointer_cast<DialogController>(c->dialogController) : nullptr;
    }
    // Registers the probe under these names, as a table kind's manager would.
    void registerProbe(const std::vector<std::string>& names) {
        std::map<std::string, DialogBase::Factory> entries;
        for (const auto& n : names) entries[n] = DialogBase::factory<ProbeDialog>();
        dialogs()->registerDialogClass(entries);
    }

    void open(const std::string& name, std::any data = {}, std::optional<int> zorder = std::nullopt) {
        DialogOpenParams p;
        p.name = name;
        p.data = std::move(data);
        p.zorder = zorder;
        rt->zt.event.dispatch<ET::OPEN_VIEW_DIALOG>(p);
    }
    void close(const std::string& name) { rt->zt.event.dispatch<ET::REMOVE_VIEW_DIALOG>(RemoveDialogArgs{name}); }
    template <class T = DialogBase>
    std::shared_ptr<T> dialog(const std::string& name) const {
        auto d = dialogs();
        return d ? std::dynamic_pointer_cast<T>(d->getViewByName(name)) : nullptr;
    }
    // The names of the dialogs on screen, bottom to top.
    std::vector<std::string> shownDialogs() const {
        std::vector<std::string> out;
        auto v = dialogs() ? dialogs()->dialogView() : nullptr;
        if (!v) return out;
        std::vector<std::shared_ptr<eng::Node>> kids = v->getChildren();
        std::stable_sort(kids.begin(), kids.end(),
                         [](const auto& a, const auto& b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
        for (const auto& k : kids) out.push_back(k->getName());
        return out;
    }

    // A widget of an open dialog, by name.
    template <class T = eng::ui::Widget>
    std::shared_ptr<T> widget(const std::string& dialogName, const std::string& widgetName) const {
        auto d = dialog(dialogName);
        return d ? std::dynamic_pointer_cast<T>(d->widgetNamed(widgetName)) : nullptr;
    }
    std::string textOf(const std::string& dialogName, const std::string& widgetName) const {
        auto w = widget(dialogName, widgetName);
        return w ? shownText(*w) : "(no " + widgetName + ")";
    }

    // A tap on the middle of a node the test expects to be there.
    void tap(const std::shared_ptr<eng::Node>& n) {
        ASSERT_TRUE(n);
        test::tap(*n);
    }
    // The buy-chips track in the knob's parent's space, and its points on the screen.
    float trackStart() const { return widget("supply", "pan_slider_start")->getPositionX(); }
    float trackLength() const { return widget("supply", "pan_slider_end")->getPositionX() - trackStart(); }
    eng::Vec2 trackPoint(double fraction) const {
        auto knob = widget("supply", "btn_slider");
        return knob->getParent()->convertToWorldSpace(
            {trackStart() + static_cast<float>(fraction) * trackLength(), knob->getPositionY()});
    }
    // Well outside every dialog frame: the strip above them.
    static constexpr eng::Vec2 kOutside{375, 1320};

    // The toasts the table raises, with the time they were raised at.
    struct Raised {
        std::string text;
        double at;
    };
    void watchToasts() {
        rt->zt.event.on<ET::GLOBAL_TOAST>([this](const ToastArgs& a) { toasts.push_back({a.txt, now()}); });
    }
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : toasts) out.push_back(t.text);
        return out;
    }

    // The decoded bodies of the requests of a command, in order.
    std::vector<nlohmann::json> bodies(int cmd) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : server->requestsFor(cmd)) out.push_back(r["request"]);
        return out;
    }
    // The host calls of a kind, with their arguments.
    std::vector<nlohmann::json> hostCalls(const std::string& name) const { return hostNoticesNamed(name); }

    std::string dumpDialogs() const {
        auto v = dialogs() ? dialogs()->dialogView() : nullptr;
        return v ? "\n" + dumpScene(*v) : std::string("\n(no dialog view)");
    }

    std::vector<Raised> toasts;
};

}  // namespace rarov::test
