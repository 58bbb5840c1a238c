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

#include "common/TableEventArgs.h"
#include "eng/Math.h"
#include "eng/Node.h"
#include "eng/WeakFactory.h"
#include "eng/ui/Widget.h"

namespace rarov {

class SeatHost;

class UserPlayTag {
public:
    static constexpr const char* TAG = "UserPlayTag";
    static constexpr int TAG_VOICE = 1002;
    static constexpr float kVoiceFrame = 0.4f;
    static constexpr float kVoiceFontSize = 24;
    // Under the head frame while I use bought time.
    static constexpr float kCallTimeDrop = 16;

    // The seat's tag images ("img_play_tag", "img_play_tag_0") and its status panel, which hosts
    // the voice bubble.
    UserPlayTag(std::weak_ptr<SeatHost> seat, std::shared_ptr<eng::ui::Widget> left,
                std::shared_ptr<eng::ui::Widget> right, std::shared_ptr<eng::ui::Widget> status);
    ~UserPlayTag();
    UserPlayTag(const UserPlayTag&) = delete;
    UserPlayTag& operator=(const UserPlayTag&) = delete;

    void setStatus(int tag);
    void removeStatus(const std::string& kind);
    void updatePlayTag();
    void onPlayingVoice(const PlayingVoiceArgs& voice);
    void removePlayingVoice() { removeVoice(); }

    // The tag kind of a server tag kind; none for a kind outside the mapping.
    static std::optional<int> getUpdatePlayTag(int serverKind);
    // The picture key of a tag kind; none for a kind without one.
    static std::optional<std::string> imageOf(int tag);
    // The left-hand tag centred on the seat at the name panel's height (my seat, on my turn).
    void adjustPlayTagPos();
    void addVoice(double duration, bool direction);
    void removeVoice();

private:
    std::weak_ptr<SeatHost> m_parent;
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
