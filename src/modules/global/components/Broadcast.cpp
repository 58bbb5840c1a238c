/*
 * Queues messages and moves them across a band one at a time. An enter call makes an entry,
 * addEntry places it, and startShowBroadcast takes the front one if nothing is showing. showEntry
 * then runs the pass as one action sequence on move_root, whose last step, onPassEnd, starts the
 * next entry. `_isShowing` is the gate between these steps.
 */
#include "modules/global/components/Broadcast.h"

#include "common/GameConstants.h"
#include "common/Util.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/RichText.h"
#include "framework/log/Log.h"
#include "modules/global/components/OverlayRes.h"

namespace rarov {

namespace {
// An entry without a level equals neither constant and so counts as an ordinary one.
bool isSystemLevel(const std::optional<int>& level) {
    return level == GameConstants::BROADCAST_LEVEL::SYSTEM || level == GameConstants::BROADCAST_LEVEL::AUTO;
}

// The first `chars` characters of the runs; the run where they end is cut with an ellipsis.
std::vector<RichRun> cutRuns(std::vector<RichRun> runs, std::size_t chars) {
    // With 6 characters and two runs of 4, the first passes whole and leaves 2, the second is cut
    // there, and later runs are dropped.
    std::size_t left = chars;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::string cut = Util::cutText(runs[i].txt, left);
        if (cut != runs[i].txt) {
            runs[i].txt = std::move(cut);
            runs.resize(i + 1);
            break;
        }
        std::size_t n = 0;
        // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) are skipped, so the
        // two bytes C3 A9 count as one.
        for (unsigned char c : runs[i].txt) n += (c & 0xC0) != 0x80;
        left -= n;
    }
    return runs;
}
}  // namespace

std::shared_ptr<Broadcast> Broadcast::create() { return std::shared_ptr<Broadcast>(new Broadcast()); }

Broadcast::Broadcast() { setVisible(false); }

bool Broadcast::build() {
    if (_layout) return true;
    auto file = overlay::res("broadcastJson");
    if (!file) return false;
    auto result = eng::ui::LayoutReader::getInstance()->load(*file);
    if (!result) {
        logw("the marquee's layout cannot be loaded: " + result.error().reason, TAG);
        return false;
    }
    _txtRoot = result->root->findDescendantByName("txt_root");
    _moveRoot = result->root->findDescendantByName("move_root");
    if (!_txtRoot || !_moveRoot) {
        logw("the marquee's layout lacks txt_root or move_root", TAG);
        _txtRoot = _moveRoot = nullptr;
        return false;
    }
    // Set last, so a non-null `_layout` means both roots were found. After a failure it stays null
    // and the next entry tries to build again.
    _layout = result->root;
    addChild(_layout);
    return true;
}

void Broadcast::enterBroadcast(const BroadcastArgs& record) {
    // The last field is the number of passes: two for an ordinary message, one for a system one.
    Entry e{record.model.nick, record.model.content, record.model.level, NORMAL, 2};
    if (isSystemLevel(e.level)) e.times = 1;
    addEntry(std::move(e));
}

// A fixed label takes the place of the nick, and the level does not lower the number of passes.
void Broadcast::enterClubBroadcast(const BroadcastArgs& record) {
    addEntry(Entry{overlay::text("club_broadcast"), record.model.content, record.model.level, CLUB, 2});
}

void Broadcast::addEntry(Entry entry) {
    if (entry.type == NORMAL) {
        // Ordinary messages keep their order and go before club and merged-table ones.
        auto at = _broadcast.begin();
        // With N1, N2, C1 waiting, a new N3 goes in after N2. With no ordinary entry waiting it
        // goes to the front.
        for (auto it = _broadcast.begin(); it != _broadcast.end(); ++it)
            if (it->type == NORMAL) at = it + 1;
        _broadcast.insert(at, std::move(entry));
    } else {
        _broadcast.push_back(std::move(entry));
    }
    // The entry being shown has already left the list, so it is neither counted nor dropped here.
    if (_broadcast.size() > kMaxWaiting) _broadcast.erase(_broadcast.begin());
    startShowBroadcast();
}

void Broadcast::startShowBroadcast() {
    if (_isShowing || _broadcast.empty()) return;
    Entry entry = std::move(_broadcast.front());
    _broadcast.erase(_broadcast.begin());
    // Must come before showEntry, which clears it again when the layout cannot be built.
    _isShowing = true;
    showEntry(entry);
}

// The stopped entry is not put back, and the next one waits for a call to startShowBroadcast.
void Broadcast::stopCurBroadcast() {
    setVisible(false);
    _isShowing = false;
}

std::string Broadcast::entryText(const Entry& entry, const GameTxt* txt) {
    // System content is returned unescaped and without the nick; the nick and content of other
    // entries are escaped.
    if (isSystemLevel(entry.level)) return entry.content.value_or("");
    const std::string nick = Util::escapeColorRun(Util::cutText(entry.nick.value_or(""), kMaxNickChars)) + ":";
    const std::string content = Util::escapeColorRun(entry.content.value_or(""));
    if (txt) {
        if (auto t = txt->format("broad_cast_not_level_701_html5_txt", {nick, content})) return *t;
    }
    return nick + " " + content;
}

void Broadcast::showEntry(const Entry& entry) {
    _curType = entry.type;
    if (!build()) {
        // Nothing to cross: the entry counts as shown, so the queue is not stuck behind it.
        _isShowing = false;
        return;
    }
    // A pass stopped on return from the background may still be running: it must not reach its
    // end and start a second entry.
    if (_pass) _moveRoot->stopAction(_pass);
    _pass = nullptr;

    // A server text can be of any length: only what a pass can show is drawn.
    Entry shown = entry;
    if (shown.content) shown.content = Util::cutText(*shown.content, kMaxLineChars);
    const std::string text = entryText(shown, overlay::txt());
    const std::string font = overlay::font("font2");
    // The nick and the format add characters to the content cut above, so the finished line is cut
    // once more.
    const auto runs = cutRuns(Util::produceRichTxt(text), kMaxLineChars);
    _shownText = Util::plainText(runs);
    if (_text) _text->removeFromParent(true);
    auto rich = Util::richTextOfRuns(runs, kFontSize, font);
    const float w = eng::Label::createWithTTF(_shownText, font, kFontSize)->getContentSize().width;

    const eng::Size band = _txtRoot->getContentSize();
    rich->setAnchorPoint({0.5f, 0.5f});
    rich->setPosition(w / 2, band.height / 2);
    _moveRoot->addChild(rich);
    _text = rich;
    setVisible(true);

    // A band of 600 and a text of 400 give a way of 1000: the text's left edge goes from 600 to
    // -400, just out of the band. Dividing by the speed keeps long and short texts equally fast.
    const float d = band.width + w;
    const float passTime = d / kSpeed;
    const eng::Vec2 start(band.width, _moveRoot->getPositionY());
    _moveRoot->setPosition(start);
    std::vector<eng::FiniteActionPtr> steps{eng::Show::create(), eng::MoveBy::create(passTime, {-d, 0}),
                                            eng::Hide::create(), eng::DelayTime::create(kPassGap),
                                            eng::Place::create(start)};
    // Place has already put move_root back at the start while hidden, so the second pass repeats
    // the first.
    if (entry.times >= 2) {
        steps.push_back(eng::Show::create());
        steps.push_back(eng::MoveBy::create(passTime, {-d, 0}));
        steps.push_back(eng::Hide::create());
    }
    // The sequence runs on a node below this one, so a strong pointer in it would make an
    // ownership cycle.
    std::weak_ptr<Broadcast> weak = self<Broadcast>();
    steps.push_back(eng::CallFunc::create([weak] {
        if (auto b = weak.lock()) b->onPassEnd();
    }));
    _pass = _moveRoot->runAction(eng::Sequence::create(std::move(steps)));
}

void Broadcast::onPassEnd() {
    // Cleared first, because startShowBroadcast may enter showEntry, which would otherwise stop
    // the very action this call comes from.
    _pass = nullptr;
    setVisible(false);
    _isShowing = false;
    startShowBroadcast();
}

}  // namespace rarov
