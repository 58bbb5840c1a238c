// The broadcast marquee of the global layer: queued messages cross a band near the top of the
// screen from right to left, one after another, at 150 units a second. System messages cross
// once and show their content alone; others cross twice with the sender's nick in front.
//
// Senders' nicks and texts are player input: they are escaped before they enter the colour-run
// mark-up, so a player cannot colour or break the line. System texts keep their mark-up.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/EventArgs.h"
#include "eng/Action.h"
#include "eng/Node.h"

namespace rarov {

class GameTxt;

class Broadcast : public eng::Node {
public:
    static constexpr const char* TAG = "Broadcast";

    enum BROADCAST_TYPE { NONE = 0, NORMAL = 1, CLUB = 2, MERGEDESK = 3 };

    static constexpr size_t kMaxWaiting = 20;
    static constexpr float kSpeed = 150;
    static constexpr float kFontSize = 35;
    static constexpr float kPassGap = 0.5f;
    // What one entry shows at most, in characters: a sender's nick, and the whole line (a pass of
    // the full line takes about half a minute). Longer texts are cut before they are drawn.
    static constexpr std::size_t kMaxNickChars = 24;
    static constexpr std::size_t kMaxLineChars = 240;

    struct Entry {
        std::optional<std::string> nick;
        std::optional<std::string> content;
        std::optional<int> level;
        int type = NORMAL;
        int times = 2;
    };

    static std::shared_ptr<Broadcast> create();

    // A server (or table prompt) message: 2 passes, 1 for the system levels.
    void enterBroadcast(const BroadcastArgs& record);
    // A club message, under the club's name.
    void enterClubBroadcast(const BroadcastArgs& record);
    // Shows the first waiting entry unless one is being shown.
    void startShowBroadcast();
    // Hides the marquee and marks it idle; the hidden pass runs on and the queue stays.
    void stopCurBroadcast();

    bool isBroadcastVisibe() const { return isVisible(); }
    int getCurBroadcastType() const { return _curType; }
    bool isShowing() const { return _isShowing; }
    const std::vector<Entry>& getWaiting() const { return _broadcast; }
    // The text of the entry shown last, without its mark-up; empty before the first.
    const std::string& getShownText() const { return _shownText; }
    // The band the text crosses and the holder that moves it; null before the first use.
    eng::Node* getTxtRoot() const { return _txtRoot.get(); }
    eng::Node* getMoveRoot() const { return _moveRoot.get(); }

    // The mark-up text of an entry as it crosses the band.
    static std::string entryText(const Entry& entry, const GameTxt* txt);

protected:
    Broadcast();

private:
    // Loads the layout; false when it cannot be had (the marquee then shows nothing).
    bool build();
    void addEntry(Entry entry);
    void showEntry(const Entry& entry);
    void onPassEnd();

    std::vector<Entry> _broadcast;
    bool _isShowing = false;
    int _curType = NONE;
    std::string _shownText;
    std::shared_ptr<eng::Node> _layout;
    std::shared_ptr<eng::Node> _txtRoot;
    std::shared_ptr<eng::Node> _moveRoot;
    std::shared_ptr<eng::Node> _text;
    std::shared_ptr<eng::Action> _pass;
};

}  // namespace rarov
