// The desktop build's stand-in for a person, for runs nobody watches (--autoplay, --street-shots).
//
// Playing, it taps through the new player's guide, taps the first free seat once the table is
// shown and answers each of its turns with check or call (all-in when the call is the whole stack;
// at a tournament it has bought back into, check or fold),
// tapping the module's own buttons where they are drawn, as a finger would. When its chips are
// gone and it stands, its seat tap opens the buy-in, and it buys the amount the dialog starts at
// (the room's carry minimum) with the dialog's OK, so a long run keeps playing.
//
// With a folder for pictures it saves the screen through the first hand it is dealt into:
// demo-preflop.png on its first turn (the action panel up), demo-flop.png, demo-turn.png and
// demo-river.png once each street has been dealt and turned, demo-result.png while the result
// shows; after the result's picture the run ends. A street the hand never reached has no picture.
//
// With a panel to open (--open-panel) it opens that side panel once it has something to show (the
// statistics once a hand it sat at has ended, the hand history once the latest page has come, the
// chat panel and the emoji picker once the table is up), as a person does where the table has a
// button for it, else by the event the table's own control raises; my turn hides every panel, so
// after each of its turns it opens the panel again. Asked to say a line, it sits down at the first
// free seat when it has none, opens the chat panel, taps its input line, types the line there and
// taps send; the chat panel then stays up.
//
// With a folder for the all-in decision's pictures it answers each decision as a person would: on
// the choice it takes insurance or runs, whichever it has not seen yet, buys at the break-even
// preset, proposes two runs, agrees to the runs others propose, and as a watcher
// taps the waiting notice once to see the leader's panel. It saves each layer the first time it has
// settled on the screen (risk-<layer>[-copy].png; the notices as risk-tip-<kind>.png), then, after
// a hand with a decision, opens the hand records and the hand's insurance detail
// (risk-detail.png); the run ends once it has every picture.
//
// With a folder for dialog pictures it saves each dialog the first time it has settled
// (dialog-<name>.png; a tournament's purchase window and result once in each of their looks).
// Playing, it answers a sit-and-go's or a tournament's result: it stays to watch the contest
// while it goes on, and confirms once it is over. At a tournament it buys in the first purchase
// window that opens by itself and lets later ones run out; with dialog pictures it also opens the
// window from the menu once, for its picture, and closes it without buying.
//
// At a tournament table it keeps playing across table moves: the module rebuilds the table (its
// controller, view and dialogs) on a move, so the player forgets what it noted of the old table
// (a turn's wait, taps due, the layers it tapped) and finds the new one.
//
// It reads the module only through what a person sees (the table view, its buttons) and what the
// table's model says is dealt; it sends nothing but taps, typing and the events the table's own
// controls raise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "eng/Math.h"

namespace rarov {
class DialogBase;
class GameController;
class MTTDialogPurchase;
class RiskLayer;
}  // namespace rarov

namespace rarov::desktop {

class HeadlessPlayer {
public:
    static constexpr const char* TAG = "HeadlessPlayer";
    // A street's picture waits this long after its cards lie face up, or at most kBoardWait
    // after they came.
    static constexpr double kBoardSettle = 0.3;
    static constexpr double kBoardWait = 5.0;
    // The result's picture: the winners' words are up from about 1.3 s to 2.8 s, the pots' chips
    // reach the winners at about 2 s.
    static constexpr double kResultSettle = 2.5;
    // A turn is answered once its panel has been up this long.
    static constexpr double kTurnSettle = 0.5;
    // A tap that changed nothing is tried again after this long.
    static constexpr double kRetry = 3.0;
    // A paced loop sleeps while the table is still; the player looks at it at least this often
    // (whatever changes on the table brings a frame at once).
    static constexpr double kLookEvery = 0.1;

    struct Options {
        bool play = false;
        std::string shotsDir;     // empty: no pictures
        std::string openPanel;    // empty: none
        std::string say;          // empty: nothing to say
        std::string riskShots;    // empty: all-in decisions left to their countdown
        std::string dialogShots;  // empty: no dialog pictures
    };
    using Save = std::function<bool(const std::string& path)>;

    HeadlessPlayer(Options options, Save save);

    // After every frame, with its time step; false once the run is to end (the result's picture
    // is saved, or a picture could not be written).
    bool frame(float dt);
    bool failed() const { return _failed; }

private:
    enum class Street { None = -1, Preflop = 0, Flop = 1, Turn = 2, River = 3 };

    void tap(eng::Vec2 at);
    bool shot(const char* name);
    bool saveIn(const std::string& dir, const std::string& name);
    // The all-in decision: false once every picture is saved.
    bool answerRisk();
    void actOnRiskLayer(const std::string& name, RiskLayer& layer, bool copy);
    bool riskDetail();
    // Saves each dialog once it has settled and answers the contest's result; false when a picture
    // could not be written.
    bool answerDialogs();
    void answerResult(DialogBase& dialog);
    void answerPurchase(MTTDialogPurchase& window);
    // Opens the table menu now and then and taps its purchase row once it is offered.
    void openPurchaseByHand(bool noDialog);
    bool tapThroughGuide();
    void sitDown();
    // False when no buy-in is open.
    bool buyIn();
    void answerTurn();
    bool pictures();
    // Opens the panel of the name when the time has come and it is not shown.
    void openPanel(const std::string& name);
    void sayLine();
    // A table other than the last one seen: what was noted of the old one is dropped.
    void followTable(const std::shared_ptr<GameController>& game);

public:
    // The names --open-panel takes.
    static std::vector<std::string> panelNames();
    static bool knowsPanel(const std::string& name);
    // Whether a run needs the player at all.
    static bool wanted(const Options& o) {
        return o.play || !o.shotsDir.empty() || !o.openPanel.empty() || !o.say.empty() || !o.riskShots.empty() ||
               !o.dialogShots.empty();
    }
    // When the panels may open: hands that ended while I sat, and the hand history's latest page
    // stored (or waited for long enough).
    int handsSeated() const { return _handsSeated; }
    bool recordPageShown();

private:
    static constexpr double kPageWait = 2.0;
    // The chat panel's line is typed this long after the panel was asked for (its slide is over).
    static constexpr double kPanelSettle = 0.5;

    Options _o;
    Save _save;
    // The table last played, to notice a new one (a tournament's table move).
    std::weak_ptr<GameController> _table;
    int _tablesSeen = 0;
    double _now = 0;
    double _nextTry = 0;
    std::optional<double> _turnSince;
    std::optional<double> _buyInSince;
    double _nextBuyIn = 0;
    bool _cannotBuy = false;

    // The first hand I am dealt into.
    bool _inHand = false;
    bool _done = false;
    bool _failed = false;
    Street _street = Street::None;
    double _streetAt = 0;
    std::optional<double> _boardUpAt;
    bool _streetShot = false;
    std::optional<double> _resultAt;

    // The panel to open: results seen while seated, and whether it has been opened.
    int _handsSeated = 0;
    bool _settlingSeen = false;
    bool _panelOpened = false;
    double _nextPanel = 0;
    std::optional<double> _recordSince;
    // The all-in decision: when each open layer (by name and kind) first showed, the pictures
    // saved, the taps each layer has had, and the hand records' detail.
    std::map<std::string, double> _riskSeen;
    std::set<std::string> _riskShot;
    std::map<const void*, int> _riskTaps;
    double _nextRiskTap = 0;
    int _decisions = 0;
    enum class Detail { Waiting, Opened, Expanded, Shot };
    Detail _detail = Detail::Waiting;
    double _detailAt = 0;
    std::map<std::string, double> _dialogSeen;
    std::set<std::string> _dialogShot;
    double _nextDialogTap = 0;
    // The tournament whose purchase window was answered with OK.
    std::optional<std::int64_t> _purchaseEvent;
    enum class ManualShot { Waiting, MenuOpened, Done };
    ManualShot _manualShot = ManualShot::Waiting;
    double _nextMenuTry = 0;
    enum class Saying { Waiting, Opening, Said };
    Saying _saying = Saying::Waiting;
    double _sayAskedAt = 0;
};

}  // namespace rarov::desktop
