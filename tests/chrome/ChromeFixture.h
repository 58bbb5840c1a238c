// The ordinary table with the chrome around the hand: taps at points of the window, recorders of
// the events the chrome raises for the table controller (a recorder replaces the controller's
// handler, so nothing is sent), and the chrome's widgets found on the table.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "eng/EventDispatcher.h"
#include "game/TableFixture.h"

namespace rarov::test {

namespace GC = GameConstants;

// A tap at a point of the window, and at the middle of a node.
inline void tapAt(eng::Vec2 at) {
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(at);
    events->dispatchTouchEnded(at);
}
inline void tapOn(const std::shared_ptr<eng::Node>& node) {
    ASSERT_TRUE(node);
    const eng::Size s = node->getContentSize();
    tapAt(node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2)));
}

class ChromeFixture : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // The new-player guide would lie over the table and take the taps.
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
    }
    void tap(eng::Vec2 at) { tapAt(at); }
    void tapNode(const std::shared_ptr<eng::Node>& node) { tapOn(node); }
    std::vector<DialogOpenParams>& watchDialogs() {
        rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) { dialogs.push_back(p); });
        return dialogs;
    }
    std::vector<std::string> dialogNames() const {
        std::vector<std::string> names;
        for (const auto& d : dialogs) names.push_back(d.name);
        return names;
    }

    // An entry push with me seated at seat 0 with `myStatus` and two others, so that I count as
    // playing while my status says so.
    void enterWithMe(int myStatus, const std::string& extra = "", int seats = 9) {
        enterPush(kRigUin, {{kRigUin, 0, "me", 1000, myStatus}, {1001, 1, "ann", 1000, GC::USER_STATE_INGAME},
                            {1002, 2, "bob", 1000, GC::USER_STATE_INGAME}},
                  seats, extra);
    }

    // An entry push of a hand under way: `next` is to act, `extra` may add the server's tags or
    // the desk's flags.
    void enterHand(std::int64_t op, const std::vector<Seated>& players, std::int64_t next, const std::string& extra = "",
                   int seats = 9) {
        pushMessage(ET::NET_INPUT_GAME_EVT, CMD::INPUT_GAME_EVT, "EvtDeskUserEnter",
                    "roomid: 7 deskid: 4521 status: 1 next_uin: " + std::to_string(next) +
                        " invite_code: '004521' seat_limit: " + std::to_string(seats) + " op_uin: " +
                        std::to_string(op) + " " + usersText(players) + "cm_data { name: 'Friday Game' remain_time: 3600 } " +
                        "conf { normal_room_conf { small_blind: 50 big_blind: 100 buyin_list: 1000 buyin_list: 2000 } } " +
                        extra);
    }

    std::vector<DialogOpenParams> dialogs;
};

}  // namespace rarov::test
