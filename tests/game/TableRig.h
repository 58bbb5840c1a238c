// The ordinary table against the test server: the whole module logs in, enters a friend room and
// shows the table; the test pushes what the server would and reads what a player sees (the node
// tree of the table, its dump), what the server received and what the host was told.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cache/desk/Desk.h"
#include "eng/SdlRenderer.h"
#include "modules/game/normalgame/GameController.h"
#include "modules/game/normalgame/GameView.h"
#include "modules/game/normalgame/components/UserInviteBtn.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/components/user/User.h"
#include "modules/game/normalgame/components/user/usercomponents/UserNickNameAndCountry.h"
#include "support/ModuleRig.h"
#include "support/SceneDump.h"

namespace rarov::test {

class TableRig : public ModuleRig {
protected:
    // Serves the scenario of the harness's enterTable, loads, starts and waits for the table.
    void enterTable(const std::vector<Seated>& players, int seats = 9,
                    const nlohmann::json& extra = nlohmann::json::object(),
                    std::optional<nlohmann::json> queryReply = std::nullopt,
                    const nlohmann::json& moreCommands = nlohmann::json::object()) {
        auto entered = ModuleHarness::enterTable(players, seats, extra, std::move(queryReply), moreCommands);
        ASSERT_TRUE(entered) << entered.error().reason << dump();
    }

    // The seat widget at a place, and what it shows.
    std::shared_ptr<User> place(int p) const { return view()->rightUser(SeatPlace(p)); }
    std::string nameAt(const std::shared_ptr<User>& seat) const {
        return seat && seat->userNickAndCountry ? seat->userNickAndCountry->label()->getString() : "";
    }
    std::string chipsAt(const std::shared_ptr<User>& seat) const { return seat ? seat->lblMoney->getString() : ""; }
    // The places whose seat widgets show a player (place 1 counts when my own seat shows me).
    std::vector<int> shownPlaces() const {
        std::vector<int> out;
        for (const auto& seat : view()->rightUsers())
            if (seat->isVisible()) out.push_back(seat->index.value);
        return out;
    }
    std::vector<int> seatButtonPlaces() const {
        std::vector<int> out;
        for (const auto& b : view()->seatButtons())
            if (b->isVisible()) out.push_back(b->index.value);
        return out;
    }

    std::vector<nlohmann::json> hostNoticesNamed(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& n : platform->notices())
            if (n.name == name) out.push_back(n.args);
        return out;
    }

    // With RAROV_SNAPSHOT_DIR set, the screen as drawn goes there as `name`.png, for a person
    // to look at.
    void snapshot(const std::string& name) {
        const char* dirName = std::getenv("RAROV_SNAPSHOT_DIR");
        if (!dirName || !*dirName) return;
        if (!renderer) {
            renderer = eng::SdlRenderer::createOffscreen(750, 1334);
            ASSERT_NE(renderer, nullptr);
            director->setRenderer(renderer.get());
        }
        director->drawScene();
        std::filesystem::create_directories(dirName);
        EXPECT_TRUE(renderer->saveScreenshot((std::filesystem::path(dirName) / (name + ".png")).string()));
    }
    void TearDown() override {
        if (renderer) director->setRenderer(nullptr);
        ModuleRig::TearDown();
        renderer.reset();
    }

    // What the player sees of the table, for failure messages.
    std::string dump() const {
        auto v = view();
        return v ? "\n" + dumpScene(*v) : std::string("\n(no table view)");
    }

    std::unique_ptr<eng::SdlRenderer> renderer;
};

}  // namespace rarov::test
