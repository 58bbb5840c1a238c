// The action tag beside a seat (what the player did last in the hand) and the voice bubble while
// the player's voice message plays. Both tag images ("img_play_tag" on the seat's left,
// "img_play_tag_0" on its right) show the same picture, at most one of them at a time: the one on
// the side that faces the table's centre line.
//
// A seat whose cards were shown is locked: its tag then ignores every change until released.
// While the desk shows hands in reverse order only the show, showdown and bury tags replace
// what is shown.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "eng/Math.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"
#include "modules/game/normalgame/neighbours/SeatParts.h"

namespace rarov {

class User;

class UserPlayTag : public SeatActionTag {
public:
    static constexpr const char* TAG = "UserPlayTag";
    static constexpr int TAG_VOICE = 1002;
    static constexpr float kVoiceFrame = 0.4f;
    static constexpr float kVoiceFontSize = 24;
    // Under the head frame while I use bought time.
    static constexpr float kCallTimeDrop = 16;

    explicit UserPlayTag(User& seat);
    ~UserPlayTag() override;

    void setStatus(int tag) override;
    void removeStatus(const std::string& kind) override;
    void updatePlayTag() override;
    void onPlayingVoice(const PlayingVoiceArgs& voice) override;
    void removePlayingVoice() override { removeVoice(); }

    // The tag kind of a server tag kind; none for a kind outside the mapping.
    static std::optional<int> getUpdatePlayTag(int serverKind);
    // The picture key of a tag kind; none for a kind without one.
    static std::optional<std::string> imageOf(int tag);
    void adjustPlayTagPos() override;
    void addVoice(double duration, bool direction);
    void removeVoice();

private:
    User& m_parent;  // owns this component and outlives it
    std::shared_ptr<eng::ui::Widget> imgPlayTagLeft;
    std::shared_ptr<eng::ui::Widget> imgPlayTagRight;
    eng::Vec2 imgPlayTagLeftPos;
    eng::Vec2 imgPlayTagRightPos;
    std::shared_ptr<eng::ui::Widget> panelStatus;
    eng::Vec2 voicePos;
    std::shared_ptr<eng::Node> nodeVoice;
    eng::WeakFactory<UserPlayTag> _weak{this};
};

}  // namespace rarov
