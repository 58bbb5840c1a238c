// The ordinary table with the chrome around the hand: taps at points of the window, recorders of
// the events the chrome raises for the table controller (a recorder replaces the controller's
// handler, so nothing is sent), and the chrome's widgets found on the table.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "acts/ActsTouch.h"
#include "common/GameConstants.h"
#include "common/SK.h"
#include "eng/KeyValueStore.h"
#include "game/TableFixture.h"

namespace rarov::test {

namespace GC = GameConstants;

// A tap at the middle of a node the test expects to be there.
inline void tapOn(const std::shared_ptr<eng::Node>& node) {
    ASSERT_TRUE(node);
    tap(*node);
}

class ChromeFixture : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // The new-player guide would lie over the table and take the taps.
        rt->keyValueStore->setBoolForKey(SK::IS_GUIDED, true);
    }
    std::vector<DialogOpenParams>& watchDialogs() {
        rt->zt.event.on<ET::OPEN_VIEW_DIALOG>([this](const DialogOpenParams& p) { dialogs.push_back(p); });
        return dialogs;
    }

    // An entry push with me seated at seat 0 with `myStatus` and two others, so that I count as
    // playing while my status says so.
    void enterWithMe(int myStatus, const std::string& extra = "", int seats = 9) {
        enterPush(kRigUin,
                  {{kRigUin, 0, "me", 1000, myStatus},
                   {1001, 1, "ann", 1000, GC::USER_STATE_INGAME},
                   {1002, 2, "bob", 1000, GC::USER_STATE_INGAME}},
                  seats, extra);
    }

    std::vector<DialogOpenParams> dialogs;
};

}  // namespace rarov::test
