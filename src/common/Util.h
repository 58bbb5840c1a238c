// `Util`: the small rules that decide what the player reads (chip amounts with K, M, B and T,
// clock and date texts, UTF-8 measuring and cutting, short nicks, card pictures, the two rich-text
// mark-ups, the quick-raise option names) and the helpers that act on the scene (head pictures,
// files, delayed runs and timers, rich-text and chat nodes, touches and the back key).
//
// The number, time, text, card, mark-up and custom-bet members are pure: those that need the text
// or resource table take it as a parameter, and their overloads without one read the live
// runtime's tables. The scene members need a live runtime and the engine's director. Absent input
// is answered with a fixed value.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Math.h"

namespace eng {
class Action;
class Label;
class Node;
class Touch;
namespace ui {
class RichText;
}
}  // namespace eng

namespace rarov {

class GameTxt;
class GameRes;
class Platform;
// The table's chip and card widgets, which the flights below move (modules/game).
class Card;
class Chip;
class ChipSeat;

// Options of a head picture: see Util::updateUserHead.
struct UserHeadOptions {
    bool url = false;                                       // the portrait is a full URL, not a portrait id
    bool circle = false;                                    // cut to a circle; the round default picture
    bool add = false;                                       // into a new picture node inside the widget (tag kHeadTag)
    std::optional<float> scale;                             // target width in points
    std::optional<std::string> defaultPicture;              // a path replacing the default picture
    std::function<void(const std::string&)> scb, fcb, tcb;  // "success", "failed", "timeout"
};

// One piece of rich text: plain when `color` is absent, else a colour text such as "#FFD700".
struct RichRun {
    std::string txt;
    std::optional<std::string> color;
    bool operator==(const RichRun&) const = default;
};

// Bet chips flying into a seat's bet stack (`userFlyChipForBet`).
struct UserFlyChipForBetArgs {
    std::weak_ptr<ChipSeat> user;
    std::int64_t chips = 0;
    std::optional<int> size_blind{};  // 1 small blind, 2 big blind, else an ordinary bet
    float delay_time = 0.04f;
    float move_time = 0.08f;
    float max_delay_time = 0.24f;
    std::function<void()> callback_func{};
};
// Pot chips flying to a winning seat (`flyChipsToUser`).
struct FlyChipsToUserArgs {
    std::weak_ptr<ChipSeat> user;
    std::int64_t number = 0;
    float delay_time = 0;
    int z_order = 30;
    std::weak_ptr<Chip> heapUtil{};     // the pot's chip widget the chips leave from
    std::weak_ptr<eng::Node> parent{};  // carries the flying chip
    std::function<void()> callback_func{};
};
// Bet chips flying from a seat's bet stack back into the seat (`flyChipsToSelf`).
struct FlyChipsToSelfArgs {
    std::weak_ptr<ChipSeat> user;
    std::int64_t number = 0;
    std::function<void()> callback_func{};
};
// One card dealt to where another lies (`giveCardsAnimation`).
struct GiveCardsAnimationArgs {
    std::weak_ptr<Card> c1;  // the card whose place and scale the dealt card takes
    std::weak_ptr<Card> c2;  // the dealt card
    std::weak_ptr<eng::Node> parent{};
    eng::Vec2 dpoint;  // where the deal starts, in world space
    std::optional<int> value{};
    std::weak_ptr<eng::Node> first{};  // the stop on the way
    bool action = false;               // the caller moves the card itself
    int z = 0;
    float delay = 0;
    float atime = 0.5f;
};

class Util {
public:
    static constexpr const char* TAG = "Util";

    // Unit kinds of chip amounts.
    static constexpr int UNIT_TYPE_NONE = 0;
    static constexpr int UNIT_TYPE_K = 1;
    static constexpr int UNIT_TYPE_M = 2;
    static constexpr int UNIT_TYPE_B = 3;
    static constexpr int UNIT_TYPE_T = 4;

    Util();

    // The 32 powers of two, 2^31 first, used by the bit helpers.
    const std::array<std::uint32_t, 32>& data32() const { return _data32; }

    // ---- Numbers ---------------------------------------------------------------------------------

    // A chip amount shortened with K (from 10,000), M, B or T; decimals are truncated, and dropped
    // while more than maxDigits whole digits would show. Absent counts as 0. Whole amounts are
    // computed in integers, so no amount is off by a rounding error.
    static std::string getFormatNumber(const GameTxt& txt, std::optional<std::int64_t> amount, int maxDigits = 4,
                                       int decimals = 1);
    static std::string getFormatNumber(const GameTxt& txt, double amount, int maxDigits = 4, int decimals = 1);
    static std::string getFormatNumber(std::optional<std::int64_t> amount, int maxDigits = 4, int decimals = 1);
    static std::string getFormatNumber(double amount, int maxDigits = 4, int decimals = 1);
    // Any whole-number type takes the integer path, never a detour through double.
    template <std::integral T>
    requires(!std::same_as<T, bool>) static std::string
        getFormatNumber(const GameTxt& txt, T amount, int maxDigits = 4, int decimals = 1) {
        return getFormatNumber(txt, std::optional<std::int64_t>(static_cast<std::int64_t>(amount)), maxDigits,
                               decimals);
    }
    template <std::integral T>
    requires(!std::same_as<T, bool>) static std::string getFormatNumber(T amount, int maxDigits = 4, int decimals = 1) {
        return getFormatNumber(std::optional<std::int64_t>(static_cast<std::int64_t>(amount)), maxDigits, decimals);
    }

    // A number as a shown text: up to 14 significant digits, no trailing zeros, no trailing point.
    static std::string numberText(double value);

    struct DotNumber {
        // "-" for any negative value (also one that rounds to 0); decimals only when not 0.
        std::string text;
        double value = 0;  // the rounded absolute value
    };
    static DotNumber getDotNumber(double value, int decimals = 2);
    // n > 0: half up to a multiple of 10^(n-1); n < 0: to a multiple of 10^n; 0: unchanged.
    static double roundOff(double value, int n);
    static double keepDecimalRoundOff(double value, int n);
    static double fix2point(double value);
    static double getIntPart(double value);
    // The blind and bet amounts reported to the host: absent reads as 0.
    static double getRealValue(std::optional<double> value);
    // Digits grouped in threes from the right; 0, negatives and numbers below 1000 unchanged.
    static std::string matchStr(std::int64_t number, std::string_view separator);
    // The raise slider's step for a big blind.
    static int getLaGanFudu(double bigBlind);
    // The countdown colour after the fraction p of its time has gone: green, yellow, red.
    static eng::Color3B getGradualValue(double p);
    static double getLong(eng::Vec2 a, eng::Vec2 b);
    static double getAngle(eng::Vec2 a, eng::Vec2 b);
    // 32 bits, most significant first; negatives in two's complement.
    std::vector<int> int2binary(std::int64_t value) const;
    std::int64_t binary2int(const std::vector<int>& bits) const;
    std::int64_t binaryAnd(std::int64_t a, std::int64_t b) const;

    // ---- Time (local time zone; stamps are whole seconds since the epoch) ------------------------

    // "hh:mm:ss", hours with as many digits as they need. Absent, 0, negative or undefined (NaN)
    // gives "00:00:00"; counts above 2^53 seconds (infinity too) are taken as 2^53.
    static std::string getTimeStr(std::optional<double> seconds);
    // "hh:mm" of the stamp, or of now when absent.
    static std::string getDigitalTime(std::optional<std::int64_t> stamp = std::nullopt);
    // "yyyy-mm-dd hh:mm".
    static std::string getTimeDescription(std::optional<std::int64_t> stamp = std::nullopt);
    // "Mon dd,yyyy hh:mm" with the month name of `MonthFormatStr`; absent without that name.
    static std::optional<std::string> getTimeFormat(const GameTxt& txt, std::optional<std::int64_t> stamp);
    static std::optional<std::string> getTimeFormat(std::optional<std::int64_t> stamp = std::nullopt);
    // How long ago, in the largest unit of `TimerUnitStr` that fits; absent without its name.
    static std::optional<std::string> formatTimer(const GameTxt& txt, std::int64_t past, std::int64_t now);
    static std::optional<std::string> formatTimer(std::int64_t past);
    // Days, hours and minutes left, the seconds rounded up to minutes; empty for 0, a negative
    // count and NaN; counts above 2^53 seconds are taken as 2^53; absent when a unit name it needs
    // is missing.
    static std::optional<std::string> formatRemainTime(const GameTxt& txt, double seconds);
    static std::optional<std::string> formatRemainTime(double seconds);
    // The local offset from UTC in hours (5.5 for UTC+5:30), daylight saving left out.
    static double getTimezone(std::time_t now);
    static double getTimezone();

    // ---- Text ------------------------------------------------------------------------------------

    // The UTF-8 characters of a text. A byte that cannot lead a sequence is skipped; a sequence
    // cut short by the end of the text keeps the bytes that remain.
    static std::vector<std::string> StringToTable(std::string_view text);
    // One per one-byte character, and half (rounded up) of each run of bytes >= 0x80.
    static int UTF8length(std::string_view text);
    // At most n bytes without splitting a character; an all one-byte text keeps n/2 of them.
    static std::string subStringUTF8(std::string_view text, int n);
    // subStringUTF8 of the name; "0" when the name is absent (the host record then holds 0).
    static std::string getFixName(const std::optional<std::string>& name, int n = 12);
    // Characters from..to, 1-based and both included; `to` absent means to the end.
    static std::string getSubString(std::string_view text, int from, std::optional<int> to = std::nullopt);
    // The same with characters sized by getByteCount of their lead byte; the whole text when
    // either position lies beyond it.
    static std::string getMySubStr(std::string_view text, int from, int to);
    // The longest leading run whose input width (1 narrow, 2 wide) stays within maximum.
    static std::string getMyInputStr(std::string_view text, int maximum);
    // The nick cut to a width of fontSize x count, ".." added when the whole nick is wider.
    static std::string getShortNick(const std::optional<std::string>& nick, double fontSize = 24, int count = 5);
    // A text from outside (the server's, a player's) cut to its first `chars` UTF-8 characters,
    // with an ellipsis when something was cut, so that it makes a small texture.
    static std::string cutText(std::string_view text, std::size_t chars);
    // The remark the player gave openid (through remarkOf), else the default.
    using RemarkLookup = std::function<std::optional<std::string>(const std::string& openid)>;
    static std::string getFriendRemark(const std::optional<std::string>& openid, const RemarkLookup& remarkOf,
                                       const std::string& fallback = "");
    static std::optional<std::string> stringTrim(const std::optional<std::string>& text);
    static bool isAllSpaceStr(std::string_view text);
    // The length of the sequence that a lead byte opens; 0 for a byte that opens none.
    static int getByteCount(unsigned char lead);
    // Drops the U+1F000..U+1FFFF symbols, except on iOS where the text stays as it is.
    static std::string filterEmoji(std::string_view text, std::string_view platformName);
    // The same on the live runtime's device.
    static std::string filterEmoji(std::string_view text);
    // Every match of the pattern (an ECMAScript regular expression) replaced by the replacement,
    // put in as it stands; unchanged without text, pattern or replacement. A pattern that is not
    // a regular expression is a programming error (std::regex_error).
    static std::string swapString(std::string_view text, std::string_view pattern,
                                  const std::optional<std::string>& replacement);
    // 1st, 2nd, 3rd, 4th ..., 11th, 12th, 13th, 21st ...
    static std::string getEnglishRankString(std::int64_t place);
    // A text is returned as it is; absent stays absent.
    static std::optional<std::string> getEnglishRankString(const std::optional<std::string>& place);

    // ---- Cards and the host ----------------------------------------------------------------------

    // The `GameRes` key of a card's picture in card style `pokerStyle`; absent for a face-down
    // card (-1 or absent) and any value outside 0..55.
    static std::optional<std::string> getCardKey(std::optional<int> value, int pokerStyle);
    static std::optional<std::string> getCardFileName(const GameRes& res, std::optional<int> value, int pokerStyle);
    static std::optional<std::string> getCardFileName(std::optional<int> value, int pokerStyle);
    // Suit word and rank for the self-check reports ("红桃A"); absent outside 0..55.
    static std::optional<std::string> getCardDescription(std::optional<int> value);
    // False only when the host opened the module to enter a room with another invite code.
    static bool judgeInviteCode(int vokMethod, std::string_view hostInviteCode, std::string_view inviteCode);
    static bool judgeInviteCode(Platform& platform, std::string_view inviteCode);
    static bool judgeInviteCode(std::string_view inviteCode);

    // ---- Rich text -------------------------------------------------------------------------------

    // Runs of a colour-run text: "$text@#RRGGBB@$" is a coloured run, the rest plain. A "$" that
    // closes no such run is plain text. "\$", "\@" and "\\" stand for the character itself.
    static std::vector<RichRun> produceRichTxt(std::string_view text);
    // Player text for a colour-run template: its "$", "@" and "\" cannot open or end a run.
    static std::string escapeColorRun(std::string_view text);
    // Runs of a font-tag text: "<font color=#RRGGBB>text</font>" is a coloured run. A "<" that
    // opens no complete tag is plain text. "&lt;", "&gt;" and "&amp;" stand for "<", ">", "&".
    static std::vector<RichRun> parseString(std::string_view text);
    // Player text for a font-tag template.
    static std::string escapeFontTag(std::string_view text);
    // The hexadecimal pairs of a colour text after its first character.
    static std::vector<int> formatRichColor(std::string_view color);
    // The colour of a colour text (missing components 0), or the default for absent.
    static eng::Color3B produceRichColor(const std::optional<std::string>& color,
                                         eng::Color3B fallback = eng::Color3B(255, 255, 255));
    // All run texts joined: what a font-tag text reads as without its colours.
    static std::string plainText(const std::vector<RichRun>& runs);

    // ---- Custom bets -----------------------------------------------------------------------------

    // The nine quick-raise options in panel order, and the four default buttons in button order.
    struct CustomBetOption {
        const char* panelName;   // `GameTxt` key of the panel entry
        const char* buttonName;  // `GameTxt` key of the button label
        const char* value;       // `CUSTOM_ADD_BET_VALUE`
    };
    static const std::array<CustomBetOption, 9>& customBetOptions();
    struct DefaultBetButton {
        const char* name;
        const char* value;
    };
    static const std::array<DefaultBetButton, 4>& defaultBetButtons();

    // Panel text of option 1..9; empty for any other number.
    static std::string get_bet_panel_layout_name_list(const GameTxt& txt, int option);
    static std::vector<std::string> get_add_bet_name_list(const GameTxt& txt);
    static std::vector<std::string> get_bet_panel_layout_value_list();
    // The button label of the option with that value; "default" for DEFAULT; otherwise the typed
    // percentage followed by `custom_slider_str`.
    static std::string getCustomBetStringByValue(const GameTxt& txt, std::string_view value);
    static std::string getCustomBetStringByValue(std::string_view value);
    static std::vector<std::string> getDefaultCustomAddBetNameList(const GameTxt& txt);
    // The default value of button 1..4; DEFAULT for any other number.
    static std::string getDefaultCustomAddBetValue(int button);
    // Present, not empty, ASCII digits only.
    static bool checkCustomInputString(const std::optional<std::string>& text);

    // ---- Head pictures and files -------------------------------------------------------------------

    static constexpr int kHeadTag = 10001;
    static constexpr double kDownloadTimeout = 30;

    // Shows the default picture at once, then the cached or downloaded portrait. The widget is a
    // sprite or an image widget. A default picture that does not load is logged and leaves the
    // head empty until the portrait comes. Returns the download task id when a download was started.
    static std::optional<int> updateUserHead(eng::Node* widget, const std::optional<std::string>& portrait,
                                             std::optional<int> sex, const UserHeadOptions& options);
    // The portrait URL of an id on the game server; empty for an absent or empty id.
    static std::string getHURLByUin(const std::optional<std::string>& portraitId);
    // "head_<uin>.jpg" in the picture cache when it exists, else the default picture of the sex.
    static std::string getCacheIcon(std::int64_t uin, std::optional<int> sex);
    // A voice clip or other file through the voice cache, 30 s time-out; an empty URL does nothing.
    static std::optional<int> downloadFile(const std::string& url, std::function<void(const std::string&)> onDone,
                                           std::function<void()> onFail, std::function<void()> onTimeout,
                                           const std::string& ext = "");
    // Copies the resource found through the search paths byte for byte into `target` (replacing
    // it); the reason when the resource cannot be read or the target cannot be written.
    static eng::ErrorOr<void> copyFile(const std::string& resource, const std::string& target);
    // The host's share kind for a picture file.
    static constexpr int SHARE_TYPE_PICTURE = 1;
    // Captures the screen into "vudava_snap_<seconds since the epoch>.jpg" in the writable folder
    // and hands the file to the host to share; cb then gets the file. A failed capture is only
    // logged. The file, or absent when nothing was captured.
    static std::optional<std::string> sharePic(std::function<void(const std::string& file)> cb = {});

    // ---- Rich-text and chat nodes --------------------------------------------------------------------

    // Absent for absent text; one text element per run, tagged from 1.
    static std::shared_ptr<eng::ui::RichText> createRichText(const std::optional<std::string>& text,
                                                             float fontSize = 24,
                                                             const std::optional<std::string>& font = std::nullopt);
    // The same for a font-tag text; second: the plain text.
    static std::pair<std::shared_ptr<eng::ui::RichText>, std::string> createRichTextByHtml(
        const std::optional<std::string>& text, float fontSize = 24,
        const std::optional<std::string>& font = std::nullopt);
    static std::shared_ptr<eng::ui::RichText> richTextOfRuns(const std::vector<RichRun>& runs, float fontSize,
                                                             const std::string& font);
    // A one-line clipping window in the parent with the text scrolling up a line a second; the
    // window and the number of lines.
    static std::pair<std::shared_ptr<eng::Node>, int> getChatLayoutEx(eng::Node* parent, const std::string& text,
                                                                      float fontSize, float offsetX, float offsetY,
                                                                      float lineWidth, bool leftAligned);
    static std::shared_ptr<eng::Label> getMyChatLbl(const std::string& text, float fontSize, float width);

    // ---- Table helpers -----------------------------------------------------------------------------

    // The purchase toast of an exchange result; nothing for other results.
    static void floatTxt(int result, int authorityType);
    // Cards to show placed into `card<slot>` entries: a card already shown in a slot stays there,
    // the rest fill the free slots in order; each card is placed once.
    static std::map<std::string, int> sortShowCardsData(std::vector<int> freeSlots, std::vector<int> toShow,
                                                        const std::map<int, int>& shownBySlot);
    static bool isAtlasText(const eng::Node* node);
    static int getChipsTypeByBlind(std::optional<int> sizeBlind);
    static constexpr double getFlyChipsToSelfTime() { return 0.7; }

    // ---- Chip flights and the card deal ------------------------------------------------------------
    // Defined beside the chip widget (modules/game/normalgame/components/chip/UtilChips.cpp), whose
    // types they move and whose sounds they play. Every landing checks that its seat, chip and
    // parent still exist.

    // Plays "ADD_CHIPS"; a chip of the blind's look flies from a third of the seat's height into
    // its bet stack, which then grows by the chips. Returns the larger of delay + move time and
    // the maximum delay: what the caller waits before its next step.
    static float userFlyChipForBet(const UserFlyChipForBetArgs& args);
    // Clears the desk's collect flag; plays "CHIP_TO_PLAYRE" and flies a chip of the amount from
    // the pot widget's top centre to the seat's centre, where the seat's win burst starts. The
    // pot widget's own amount is left to the caller.
    static void flyChipsToUser(const FlyChipsToUserArgs& args);
    // Plays "CHIP_TO_PLAYRE"; lowers the bet stack at once and flies a chip of the amount from it
    // into the seat in 0.3 s (callers reserve getFlyChipsToSelfTime()).
    static void flyChipsToSelf(const FlyChipsToSelfArgs& args);
    // Deals `c2` from `dpoint` by way of `first` to where `c1` lies, then turns it to the value.
    static void giveCardsAnimation(const GiveCardsAnimationArgs& args);

    // ---- Later work ------------------------------------------------------------------------------

    // Runs fn once after `delay` seconds as an action on the node (0 = next frame), so removing the
    // node cancels it. Absent for an absent node. The action gets `tag` when one is given.
    static std::shared_ptr<eng::Action> targetDelayRun(eng::Node* node, float delay, std::function<void()> fn,
                                                       std::optional<int> tag = std::nullopt);
    static void targetStopDelayRun(eng::Node* node, int tag);
    // A scheduler entry that fires once: it removes itself, then calls fn. The timers here belong
    // to the live load and go when it is torn down; they fire only while `guard` (a weak handle
    // of whoever the callback reaches into) is alive.
    static std::uint64_t runOnce(float delay, std::function<void()> fn, std::weak_ptr<void> guard);
    // Every `interval` seconds the count drops by one; onTick(interval, left) while it is not 0,
    // then onEnd() and the entry removes itself. Only while `guard` is alive.
    static std::uint64_t newTimer(float interval, int count, std::function<void(float, int)> onTick,
                                  std::function<void()> onEnd, std::weak_ptr<void> guard);
    static void removeTimer(std::uint64_t id);

    // A back-key listener bound to the node: a release calls cb unless another release was taken
    // in the last 0.2 s (the debounce is the load's, in Runtime::helpers, so it is one for all
    // listeners).
    struct KeyReleasedArgs {
        eng::Node* self = nullptr;
        std::function<void()> cb;
    };
    static void registerKeyReleased(const KeyReleasedArgs& args);
    static constexpr float kBackKeyDebounce = 0.2f;

    // A swallowing one-touch listener bound to the node: it refuses a touch while the node or an
    // ancestor is hidden, and otherwise claims it when cb("began") returns true.
    using TouchPhaseFn = std::function<bool(const std::string& phase, eng::Touch& touch)>;
    static void addNormalTouchEvent(eng::Node* node, TouchPhaseFn cb);

private:
    std::array<std::uint32_t, 32> _data32{};
};

}  // namespace rarov
