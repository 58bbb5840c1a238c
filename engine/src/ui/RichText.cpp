/*
 * Flows text, pictures and forced breaks into lines and places them as protected children of the
 * widget. Changing the elements or settings only marks the layout dirty; visit(), getLineCount()
 * and getRealSize() bring it up to date through formatIfNeeded(), so several changes cost one
 * layout. formatText() feeds the elements in order to a Builder, which measures, wraps and creates
 * the nodes, and then sizes the box and positions the finished lines. Elements are shared and
 * treated as fixed, and the nodes are made anew each time.
 */
#include "eng/ui/RichText.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "eng/Director.h"
#include "eng/FontRegistry.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "eng/TextInput.h"

namespace eng::ui {

// ---- elements ----------------------------------------------------------------------------------

RichElementText::RichElementText(int tag, Color3B color, uint8_t opacity, std::string text, std::string fontName,
                                 float fontSize)
    : RichElement(Type::Text, tag, color, opacity),
      _text(std::move(text)),
      _fontName(std::move(fontName)),
      _fontSize(fontSize) {}

std::shared_ptr<RichElementText> RichElementText::create(int tag, Color3B color, uint8_t opacity,
                                                         const std::string& text, const std::string& fontName,
                                                         float fontSize) {
    return std::make_shared<RichElementText>(tag, color, opacity, text, fontName, fontSize);
}

RichElementImage::RichElementImage(int tag, Color3B color, uint8_t opacity, std::string file)
    : RichElement(Type::Image, tag, color, opacity), _file(std::move(file)) {}

std::shared_ptr<RichElementImage> RichElementImage::create(int tag, Color3B color, uint8_t opacity,
                                                           const std::string& file) {
    return std::make_shared<RichElementImage>(tag, color, opacity, file);
}

RichElementNewLine::RichElementNewLine(int tag, Color3B color, uint8_t opacity)
    : RichElement(Type::NewLine, tag, color, opacity) {}

std::shared_ptr<RichElementNewLine> RichElementNewLine::create(int tag, Color3B color, uint8_t opacity) {
    return std::make_shared<RichElementNewLine>(tag, color, opacity);
}

// ---- layout ------------------------------------------------------------------------------------

namespace {

// One node with the size it had when it was put on its line.
struct Piece {
    std::shared_ptr<Node> node;
    Size size;
};

// Width is the sum of the pieces' widths, height that of the tallest piece.
struct Line {
    std::vector<Piece> pieces;
    float width = 0;
    float height = 0;
};

// Measures the way Label renders: the same font at the same whole pixel size.
class Measure {
public:
    Measure(const std::string& font, float size)
        : _font(FontRegistry::getInstance()->openFont(font, static_cast<int>(std::lround(size)))) {}
    bool ok() const { return _font != nullptr; }
    // Sizes a whole string in one call instead of adding up characters, so kerning counts. If
    // measuring fails, the width stays 0.
    float width(const std::string& s) const {
        if (s.empty() || !_font) return 0;
        int w = 0, h = 0;
        TTF_SizeUTF8(_font, s.c_str(), &w, &h);
        return static_cast<float>(w);
    }
    float lineHeight() const { return _font ? static_cast<float>(TTF_FontLineSkip(_font)) : 0; }

private:
    TTF_Font* _font;
};

// Byte offsets just after each character.
std::vector<size_t> charEnds(const std::string& s) {
    std::vector<size_t> ends;
    for (size_t pos = 0; pos < s.size();) {
        // Steps by decoded characters, so a break never falls inside a multi-byte one: a one-byte
        // character followed by a three-byte one gives the ends 1 and 4.
        pos += decodeUtf8(s, pos).length;
        ends.push_back(pos);
    }
    return ends;
}

std::string trimRightSpaces(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Collects lines from left to right. _lines is never empty until finish(), as cur() relies on a
// last line being there.
class Builder {
public:
    // width <= 0: no wrapping.
    explicit Builder(float width) : _width(width) { _lines.emplace_back(); }

    void newLine() { _lines.emplace_back(); }

    void addText(const RichElementText& e) {
        Measure m(e.getFontName(), e.getFontSize());
        // Text whose font can't be opened is skipped whole, including the line breaks inside it.
        if (!m.ok()) return;
        // Kept for finish(), which gives blank lines the height of the last text laid out; with
        // pictures alone it stays 0.
        _lastLineHeight = m.lineHeight();
        const std::string& text = e.getText();
        size_t start = 0;
        while (true) {
            size_t nl = text.find('\n', start);
            std::string part = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // Text with Windows line ends would otherwise draw the carriage return as a character.
            if (!part.empty() && part.back() == '\r') part.pop_back();
            addRun(e, m, part);
            if (nl == std::string::npos) break;
            newLine();
            start = nl + 1;
        }
    }

    void addImage(const RichElementImage& e) {
        auto sprite = Sprite::create(e.getFilePath());
        if (!sprite) return;
        sprite->setColor(e.getColor());
        sprite->setOpacity(e.getOpacity());
        Size s = sprite->getContentSize();
        // A picture wider than the line still goes on an empty one, as moving it again wouldn't
        // help.
        if (wraps() && !cur().pieces.empty() && cur().width + s.width > _width) newLine();
        put(sprite, s);
    }

    std::vector<Line> finish() {
        // A line that nothing was put on (after a forced break) still takes a line's height.
        for (auto& l : _lines)
            if (l.pieces.empty()) l.height = _lastLineHeight;
        // Moves the lines out, so a Builder serves for one layout.
        return std::move(_lines);
    }

private:
    bool wraps() const { return _width > 0; }
    Line& cur() { return _lines.back(); }
    // Can be negative after a picture or character wider than the line; then nothing more fits and
    // addRun() starts a new line.
    float room() const { return _width - _lines.back().width; }

    void put(std::shared_ptr<Node> node, Size size) {
        // formatText() positions pieces by their lower left corner, whatever anchor the node came
        // with.
        node->setAnchorPoint({0, 0});
        cur().pieces.push_back({node, size});
        cur().width += size.width;
        cur().height = std::max(cur().height, size.height);
    }

    void putText(const RichElementText& e, const std::string& s) {
        auto label = Label::createWithTTF(s, e.getFontName(), e.getFontSize());
        // The text colour is kept opaque and the element's opacity set on the node, so it isn't
        // applied twice.
        label->setTextColor(Color4B(e.getColor(), 255));
        label->setOpacity(e.getOpacity());
        put(label, label->getContentSize());
    }

    // Takes text without line breaks and cuts pieces off its front until nothing is left. Each
    // round either finishes, moves to an empty line or removes at least one character, which is
    // what ends the loop.
    void addRun(const RichElementText& e, const Measure& m, std::string rest) {
        if (!wraps()) {
            if (!rest.empty()) putText(e, rest);
            return;
        }
        while (!rest.empty()) {
            if (m.width(rest) <= room()) {
                putText(e, rest);
                return;
            }
            // The longest run of whole words that fits, breaking after a space.
            size_t best = 0;
            for (size_t i = 0; i < rest.size(); ++i) {
                // Only the first space of a run is a candidate, so the spaces after a word need no
                // room. For "the quick fox" the candidates are 3 and 9; the full string needs no
                // test here, as it has already failed to fit.
                if (rest[i] != ' ' || (i > 0 && rest[i - 1] == ' ')) continue;
                if (m.width(rest.substr(0, i)) > room()) break;
                best = i;
            }
            if (best == 0 && !cur().pieces.empty()) {
                // Nothing fits after what the line holds: the word starts the next line.
                newLine();
                // Spaces at the break are dropped, so the new line doesn't begin indented.
                rest.erase(
                    0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
                continue;
            }
            if (best == 0) {
                // A word longer than a whole line: break it at the last character that fits,
                // always taking at least one so the layout moves on.
                std::vector<size_t> ends = charEnds(rest);
                size_t lo = 0, hi = ends.size();  // ends[0..lo) known to fit
                // A binary search, which works because a longer prefix is wider. With five
                // characters of which three fit, mid goes 2, 4, 3 and lo ends at 3, the number
                // that fit.
                while (lo < hi) {
                    size_t mid = (lo + hi) / 2;
                    if (m.width(rest.substr(0, ends[mid])) <= room()) {
                        lo = mid + 1;
                    } else {
                        hi = mid;
                    }
                }
                // lo is a count, so the last fitting end is at lo - 1; if none fits, the first
                // character is taken all the same.
                best = ends[std::max<size_t>(lo, 1) - 1];
            }
            // Spaces before the break are not drawn and don't widen the line.
            std::string head = trimRightSpaces(rest.substr(0, best));
            if (!head.empty()) putText(e, head);
            size_t next = rest.find_first_not_of(' ', best);
            rest.erase(0, next == std::string::npos ? rest.size() : next);
            // Breaking only when something follows; what comes next wraps by itself if the
            // line is full, and no empty line is left at the end.
            if (!rest.empty()) newLine();
        }
    }

    float _width;
    std::vector<Line> _lines;
    float _lastLineHeight = 0;
};

}  // namespace

// ---- widget ------------------------------------------------------------------------------------

std::shared_ptr<RichText> RichText::create() { return std::shared_ptr<RichText>(new RichText()); }

RichText::RichText() {
    setWidgetKind("RichText");
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

std::shared_ptr<Widget> RichText::createCloneInstance() const { return create(); }

void RichText::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const RichText*>(model);
    if (!m) return;
    // Elements do not change once made, so sharing them is safe.
    _elements = m->_elements;
    // A change made to the copy's list later doesn't reach the model, since only the elements are
    // shared.
    _ignoreSize = m->_ignoreSize;
    _fixedWidth = m->_fixedWidth;
    _verticalSpace = m->_verticalSpace;
    markDirty();
}

void RichText::pushBackElement(std::shared_ptr<RichElement> element) {
    if (!element) return;
    _elements.push_back(std::move(element));
    markDirty();
}

void RichText::insertElement(std::shared_ptr<RichElement> element, int index) {
    if (!element) return;
    // Out-of-range positions are pulled in, negative to the front and too large to the end, while
    // removeElement() ignores them.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), _elements.size());
    _elements.insert(_elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
    markDirty();
}

void RichText::removeElement(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _elements.size()) return;
    _elements.erase(_elements.begin() + index);
    markDirty();
}

void RichText::removeElement(const std::shared_ptr<RichElement>& element) {
    auto it = std::find(_elements.begin(), _elements.end(), element);
    if (it == _elements.end()) return;
    _elements.erase(it);
    markDirty();
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    if (ignore == _ignoreSize) return;
    _ignoreSize = ignore;
    markDirty();
}

// Records the size asked for. It is kept apart from the actual size because formatText() may make
// the box taller.
void RichText::setContentSize(Size s) {
    Widget::setContentSize(s);
    if (s.width == _fixedWidth && s.height == _fixedHeight) return;
    _fixedWidth = s.width;
    _fixedHeight = s.height;
    markDirty();
}

void RichText::setVerticalSpace(float space) {
    if (space == _verticalSpace) return;
    _verticalSpace = space;
    markDirty();
}

void RichText::formatIfNeeded() {
    if (_formatDirty) formatText();
}

int RichText::getLineCount() {
    formatIfNeeded();
    return _lineCount;
}

Size RichText::getRealSize() {
    formatIfNeeded();
    return _realSize;
}

void RichText::formatText() {
    _formatDirty = false;
    // The nodes of the previous layout go first, or old and new text would be drawn over each
    // other.
    removeAllProtectedChildren();
    bool fixed = !_ignoreSize && _fixedWidth > 0;
    // A width of 0 turns wrapping off, so lines then end only at forced breaks.
    Builder b(fixed ? _fixedWidth : 0);
    for (const auto& e : _elements) {
        switch (e->getType()) {
        case RichElement::Type::Text: b.addText(static_cast<const RichElementText&>(*e)); break;
        case RichElement::Type::Image: b.addImage(static_cast<const RichElementImage&>(*e)); break;
        case RichElement::Type::NewLine: b.newLine(); break;
        }
    }
    // A Builder starts with one open line, so without elements it would report one line instead of
    // none.
    std::vector<Line> lines = _elements.empty() ? std::vector<Line>{} : b.finish();

    float width = 0, height = 0;
    for (const auto& l : lines) {
        width = std::max(width, l.width);
        height += l.height;
    }
    if (lines.size() > 1) height += _verticalSpace * static_cast<float>(lines.size() - 1);
    _lineCount = static_cast<int>(lines.size());
    _realSize = Size(width, height);

    // With a fixed width the height can grow but not shrink: a request of 300 by 50 with 80 of
    // text becomes 300 by 80.
    Size box = fixed ? Size(_fixedWidth, std::max(_fixedHeight, height)) : _realSize;
    // Calls the base directly, because this class's own version would record the result as a new
    // request and mark the layout dirty again.
    Widget::setContentSize(box);

    // Lines from the top of the box down; the pieces of a line share its bottom.
    float top = box.height;
    for (const auto& l : lines) {
        float bottom = top - l.height;
        float x = 0;
        for (const auto& p : l.pieces) {
            p.node->setPosition(x, bottom);
            addProtectedChild(p.node);
            x += p.size.width;
        }
        top = bottom - _verticalSpace;
    }
}

void RichText::visit(Renderer& renderer, const AffineTransform& parentTransform, const DrawInherit& inherit) {
    // Must run before the base draws, as it replaces the children that are about to be visited.
    formatIfNeeded();
    Widget::visit(renderer, parentTransform, inherit);
}

}  // namespace eng::ui
