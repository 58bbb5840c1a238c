/*
 * Checks the RichText, TextField, TextAtlas and TextBMFont widgets, and how SDL text and key
 * events reach a TextField that has the focus. One fixture resets the shared engine singletons
 * around a test and puts a throwaway folder on the search path, so pictures and font files written
 * there load by short names. Layout tests build a widget, let it format, then compare its
 * protected children with sizes measured from real labels or worked out by hand. Input tests
 * attach a field, feed text through TextInput or handleSdlEvent, and compare a log of events with
 * the expected order.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/EventDispatcher.h"
#include "eng/FileUtils.h"
#include "eng/FontRegistry.h"
#include "eng/Label.h"
#include "eng/SdlInput.h"
#include "eng/Sprite.h"
#include "eng/TextInput.h"
#include "eng/Texture.h"
#include "eng/ui/RichText.h"
#include "eng/ui/TextAtlas.h"
#include "eng/ui/TextBMFont.h"
#include "eng/ui/TextField.h"

namespace {

using namespace eng;
using namespace eng::ui;
namespace fs = std::filesystem;

// Used for the widgets under test and for the labels that measure them; the size expectations hold
// because both sides use the same font.
const char* const kFont = "fonts/DejaVuSans.ttf";

// Shared fixture. The aliases further down (RichTextTest, TextFieldTest and so on) are this same
// class, but since TEST_F takes the suite name from the name it is given, the tests are reported
// and can be filtered per widget.
class TextWidgetsTest : public ::testing::Test {
protected:
    // Runs before a test body. The singletons are reset first and the file settings made
    // afterwards, so the resource root and search path are set on the state the test will use.
    void SetUp() override {
        Director::getInstance()->reset();
        TextInput::getInstance()->reset();
        FontRegistry::getInstance()->reset();
        std::random_device rd;
        // The random suffix keeps test processes that run side by side from sharing a folder.
        dir_ = fs::temp_directory_path() / ("eng-textwidgets-" + std::to_string(rd()));
        fs::create_directories(dir_);
        files()->setDefaultResourceRoot(ENG_TEST_RES_DIR);
        // Lets a test write "pic.png" into the folder and then load it by that bare name.
        files()->addSearchPath(dir_.string());
    }
    void TearDown() override {
        TextInput::getInstance()->reset();
        Director::getInstance()->reset();
        FontRegistry::getInstance()->reset();
        // With an error code, remove_all reports a failure instead of throwing, so a folder that
        // can't be deleted doesn't fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static FileUtils* files() { return Director::getInstance()->getFileUtils(); }

    // An opaque picture in the temp folder.
    void writePng(const std::string& name, int w, int h) {
        // The name may hold a subfolder, as in "fonts/score.png", which has to exist before the
        // file is saved.
        fs::create_directories((dir_ / name).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // ASSERT macros return from the enclosing function, so the helper has to be void. A
        // failure here marks the test as failed but ends only the helper, not the test body that
        // called it.
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / name).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // Writes through the engine's own FileUtils, with a full path, so the file lands in the temp
    // folder whatever the search paths are.
    void writeText(const std::string& name, const std::string& text) {
        fs::create_directories((dir_ / name).parent_path());
        ASSERT_TRUE(files()->writeStringToFile(text, (dir_ / name).string()));
    }

    // Returns the running scene so that a test can add widgets to it; touch and key listeners are
    // tested with their nodes inside a running scene.
    std::shared_ptr<Scene> runScene() {
        auto scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        return scene;
    }

    fs::path dir_;
};

// ---- RichText ----------------------------------------------------------------------------------

using RichTextTest = TextWidgetsTest;

// Measures text with a real label. Wrap widths are built from this, such as the width of "aaaa
// aaaa" plus 1, so the cases don't depend on pixel numbers of the font.
float labelWidth(const std::string& text, float size = 20) {
    return Label::createWithTTF(text, kFont, size)->getContentSize().width;
}

// The default size of 20 matches labelWidth, which is what makes measured widths valid for these
// runs.
std::shared_ptr<RichElementText> run(const std::string& text, float size = 20, int tag = 0) {
    return RichElementText::create(tag, Color3B::WHITE, 255, text, kFont, size);
}

// A RichText that wraps at the given width. Turning the adapt flag off is what keeps the set
// width; otherwise the widget takes the size of its content. The height is 0 because the tests
// read the laid out height from getRealSize.
std::shared_ptr<RichText> fixedWidth(float width) {
    auto r = RichText::create();
    r->ignoreContentAdaptWithSize(false);
    r->setContentSize(Size(width, 0));
    return r;
}

// The texts of the label pieces, line by line from the top (pieces of a line joined by "|").
std::vector<std::string> pieceLines(RichText& r) {
    // Brings the children up to date with the elements before they are read.
    r.formatText();
    std::vector<std::pair<float, std::vector<std::pair<float, std::string>>>> rows;
    for (const auto& child : r.getProtectedChildren()) {
        auto* label = dynamic_cast<Label*>(child.get());
        // A child that isn't a Label counts as a picture and shows up as "[img]".
        std::string text = label ? label->getString() : "[img]";
        float y = child->getPositionY();
        // Exact comparison of floats is enough here because the pieces of one line are given the
        // very same y, even when their font sizes differ. An empty line has no pieces and so makes
        // no row.
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == y; });
        // The insert may move the vector's storage, so the iterator is taken from its result.
        if (it == rows.end()) it = rows.insert(rows.end(), {y, {}});
        it->second.push_back({child->getPositionX(), text});
    }
    // y grows upwards, so the largest y is the top line.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& [y, pieces] : rows) {
        // Pairs compare by x first, which gives the order from left to right.
        std::sort(pieces.begin(), pieces.end());
        std::string line;
        for (const auto& [x, t] : pieces) line += (line.empty() ? "" : "|") + t;
        out.push_back(line);
    }
    return out;
}

// Takes the wrap width from measured text and adds 1 where the fit should have slack. The exact
// fit case has none, so a line as wide as the box must not break. The last case has a width of 1,
// less than a character: one still goes on each line, or the layout could never move forward.
TEST_F(RichTextTest, WrapsAtSpacesAndInsideOverlongWords) {
    const std::string two = "aaaa aaaa", three = "aaaa aaaa aaaa";
    struct Case {
        const char* label;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"two words a line", "aaaa aaaa aaaa aaaa aaaa", labelWidth(two) + 1, {two, two, "aaaa"}},
        {"three words a line", "aaaa aaaa aaaa aaaa aaaa", labelWidth(three) + 1, {three, "aaaa aaaa"}},
        {"exact fit stays on the line", "aaaa aaaa", labelWidth(two), {two}},
        {"runs of spaces at a break vanish", "aaaa aaaa    aaaa", labelWidth(two) + 1, {two, "aaaa"}},
        {"a word longer than the width is cut", "abcdefgh", labelWidth("abcd") + 1, {"abcd", "efgh"}},
        {"a narrow width still takes one character a line", "abc", 1, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = fixedWidth(c.width);
        r->pushBackElement(run(c.text));
        EXPECT_EQ(pieceLines(*r), c.lines);
        // Checks the widget's own count against the rows rebuilt from the children, so the two
        // ways of counting must agree.
        EXPECT_EQ(r->getLineCount(), static_cast<int>(c.lines.size()));
    }
}

TEST_F(RichTextTest, NarrowerWidthMeansMoreLinesAndNothingPastTheWidth) {
    const std::string text =
        "The dealer shuffles the deck and deals two cards to every player at the table, "
        "then the first round of betting starts with the player left of the big blind.";
    // Starts at 0 so that the first width only has to give at least one line; after that the count
    // must grow strictly at 300 and again at 150.
    int previous = 0;
    for (float width : {600.0f, 300.0f, 150.0f}) {
        SCOPED_TRACE(width);
        auto r = fixedWidth(width);
        r->pushBackElement(run(text, 20));
        // A second run in a larger font makes the wrap continue across elements of different
        // sizes.
        r->pushBackElement(run(" and a bigger tail", 32));
        int lines = r->getLineCount();
        EXPECT_GT(lines, previous);
        previous = lines;
        // The real size is what the lines take up and may be less than the box, while the content
        // size stays at the width that was set.
        EXPECT_LE(r->getRealSize().width, width);
        EXPECT_EQ(r->getContentSize().width, width);
        for (const auto& child : r->getProtectedChildren())
            EXPECT_LE(child->getPositionX() + child->getContentSize().width, width);
    }
    // After the loop this is the line count at the narrowest width, 150.
    EXPECT_GE(previous, 5);
}

// A break can come from an element or from a newline inside a run, and both must lay out alike.
// Line count and pieces are checked apart because an empty line has no piece: "a" followed by a
// break gives the single row "a" but a count of 2, while no elements at all give 0.
TEST_F(RichTextTest, ForcedBreaks) {
    struct Case {
        const char* label;
        bool fixed;
        std::vector<std::shared_ptr<RichElement>> elements;
        std::vector<std::string> pieces;
        int lineCount;
    };
    auto nl = [] { return RichElementNewLine::create(0, Color3B::WHITE, 255); };
    const Case cases[] = {
        {"element between runs", false, {run("a"), nl(), run("b")}, {"a", "b"}, 2},
        {"element at a fixed width", true, {run("a"), nl(), run("b")}, {"a", "b"}, 2},
        {"newline inside a run", false, {run("a\nb")}, {"a", "b"}, 2},
        {"runs side by side", false, {run("a"), run("b")}, {"a|b"}, 1},
        {"trailing element opens an empty line", false, {run("a"), nl()}, {"a"}, 2},
        {"nothing at all", false, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = c.fixed ? fixedWidth(400) : RichText::create();
        for (const auto& e : c.elements) r->pushBackElement(e);
        EXPECT_EQ(pieceLines(*r), c.pieces);
        EXPECT_EQ(r->getLineCount(), c.lineCount);
    }
}

TEST_F(RichTextTest, MixedSizesShareABaseLineAndTheTallerHeight) {
    float small = Label::createWithTTF("x", kFont, 12)->getContentSize().height;
    float big = Label::createWithTTF("x", kFont, 40)->getContentSize().height;
    // Guards the test itself: if both sizes gave the same height, the check for the taller one
    // would prove nothing.
    ASSERT_GT(big, small);
    auto r = RichText::create();
    r->pushBackElement(run("small ", 12));
    r->pushBackElement(run("BIG", 40));
    EXPECT_EQ(r->getLineCount(), 1);
    // The line takes the height of its tallest piece, not a sum or an average.
    EXPECT_EQ(r->getRealSize().height, big);
    EXPECT_EQ(r->getContentSize(), r->getRealSize());
    const auto& pieces = r->getProtectedChildren();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->getPositionY(), pieces[1]->getPositionY());
    // The second piece starts where the first one ends, and the trailing space of "small " counts
    // in that width.
    EXPECT_EQ(pieces[1]->getPositionX(), pieces[0]->getContentSize().width);
}

// Uses two heights, so a layout that took one line height for both would fail. The vertical space
// goes between the lines only: for two lines it is added once, giving h1 + h2 + 10.
TEST_F(RichTextTest, LinesStackFromTheTopWithVerticalSpace) {
    auto r = RichText::create();
    r->pushBackElement(run("top", 30));
    r->pushBackElement(RichElementNewLine::create(0, Color3B::WHITE, 255));
    r->pushBackElement(run("bottom", 14));
    r->setVerticalSpace(10);
    float h1 = Label::createWithTTF("top", kFont, 30)->getContentSize().height;
    float h2 = Label::createWithTTF("bottom", kFont, 14)->getContentSize().height;
    EXPECT_EQ(r->getRealSize().height, h1 + h2 + 10);
    const auto& pieces = r->getProtectedChildren();
    ASSERT_EQ(pieces.size(), 2u);
    // Positions count up from the bottom, so the last line sits at 0 and the first one above it by
    // that line's height plus the gap.
    EXPECT_EQ(pieces[0]->getPositionY(), h2 + 10);
    EXPECT_EQ(pieces[1]->getPositionY(), 0);
}

// Follows one widget through a chain of edits, with queries in between to show that an earlier
// layout isn't kept. The tags identify the elements, whose order goes from 1,2 to 3,1,2 and then,
// with two inserts past the end, to 3,1,2,4,5.
TEST_F(RichTextTest, ElementsEditedInPlaceReformatOnTheNextQuery) {
    auto r = RichText::create();
    r->pushBackElement(run("A", 20, 1));
    r->pushBackElement(run("B", 20, 2));
    EXPECT_EQ(pieceLines(*r), std::vector<std::string>{"A|B"});
    r->insertElement(run("C", 20, 3), 0);
    r->insertElement(RichElementNewLine::create(4, Color3B::WHITE, 255), 99);  // clamped to the end
    r->insertElement(run("D", 20, 5), 99);
    EXPECT_EQ(r->getLineCount(), 2);
    EXPECT_EQ(pieceLines(*r), (std::vector<std::string>{"C|A|B", "D"}));
    // Removes the element at index 1, which is "A" with tag 1. The indexes -1 and 42 are out of
    // range and change nothing, and the last call removes "D" by pointer, leaving 3,2,4.
    r->removeElement(1);
    r->removeElement(-1);
    r->removeElement(42);
    r->removeElement(r->getElements().back());
    std::vector<int> tags;
    for (const auto& e : r->getElements()) tags.push_back(e->getTag());
    EXPECT_EQ(tags, (std::vector<int>{3, 2, 4}));
    // The line break with tag 4 is now last, so it opens an empty second line: the count is 2
    // although the pieces form one row.
    EXPECT_EQ(r->getLineCount(), 2);
    EXPECT_EQ(pieceLines(*r), std::vector<std::string>{"C|B"});
}

TEST_F(RichTextTest, ImagesFlowWithTextAndStyleIsApplied) {
    writePng("pic.png", 30, 40);
    float wordWidth = labelWidth("word");
    // The box is the word plus 20 wide and the picture is 30 wide, so the picture must wrap to a
    // second line.
    auto r = fixedWidth(wordWidth + 20);  // room for the word, not for the picture after it
    r->pushBackElement(RichElementText::create(0, Color3B::RED, 128, "word", kFont, 20));
    r->pushBackElement(RichElementImage::create(0, Color3B::GREEN, 200, "pic.png"));
    // A picture that can't be loaded must add no piece, so two pieces are expected from three
    // elements.
    r->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, "missing.png"));
    EXPECT_EQ(pieceLines(*r), (std::vector<std::string>{"word", "[img]"}));
    const auto& pieces = r->getProtectedChildren();
    ASSERT_EQ(pieces.size(), 2u);
    auto* label = dynamic_cast<Label*>(pieces[0].get());
    ASSERT_NE(label, nullptr);
    // The element's opacity goes to the node, not to the alpha of the text colour: the colour
    // stays at 255 and getOpacity gives 128.
    EXPECT_EQ(label->getTextColor(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(label->getOpacity(), 128);
    EXPECT_EQ(pieces[1]->getColor(), Color3B::GREEN);
    EXPECT_EQ(pieces[1]->getOpacity(), 200);
    EXPECT_EQ(pieces[1]->getContentSize(), Size(30, 40));
    // Two lines stacked: the label's height, then the 40 of the picture.
    EXPECT_EQ(r->getRealSize().height, label->getContentSize().height + 40);
}

// The clone must carry the wrap width, the elements and the vertical space. If one were lost,
// either the rows or the real size would differ.
TEST_F(RichTextTest, CloneLaysOutTheSameElements) {
    auto r = fixedWidth(100);
    r->pushBackElement(run("aaaa aaaa aaaa aaaa"));
    r->setVerticalSpace(4);
    auto copy = std::dynamic_pointer_cast<RichText>(r->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidgetKind(), "RichText");
    EXPECT_EQ(pieceLines(*copy), pieceLines(*r));
    EXPECT_EQ(copy->getRealSize(), r->getRealSize());
}

// ---- TextField ---------------------------------------------------------------------------------

using TextFieldTest = TextWidgetsTest;

// Gives the events short names, so a mismatch in a log can be read in the test output.
std::string eventName(TextFieldEventType t) {
    switch (t) {
    case TextFieldEventType::AttachWithIME: return "attach";
    case TextFieldEventType::DetachWithIME: return "detach";
    case TextFieldEventType::InsertText: return "insert";
    case TextFieldEventType::DeleteBackward: return "delete";
    case TextFieldEventType::Return: return "return";
    }
    return "?";
}

// Typed text is cleaned first and then cut, and the limit counts characters, not UTF-8 bytes. With
// a limit of 5, "héllo wörld" becomes "héllo", which is 5 characters but 6 bytes. In the last case
// three newlines and a tab are dropped before counting, so "abc" still fits a limit of 3.
TEST_F(TextFieldTest, TypedTextIsCleanedAndCutToTheMaxLength) {
    struct Case {
        const char* label;
        int maxLength;  // 0: no limit
        std::string before;
        std::vector<std::string> typed;
        std::string after;
    };
    // Some literals are split because a hex escape takes in all hex digits that follow: "\xA9"
    // directly followed by "abc" would be read as one escape. Keep the split when editing a case.
    const Case cases[] = {
        {"cut in characters, not bytes", 5, "", {"h\xC3\xA9llo w\xC3\xB6rld"}, "h\xC3\xA9llo"},
        {"what is already there counts",
         5,
         "\xC3\xA9\xC3\xA9",
         {"abcdef"},
         "\xC3\xA9\xC3\xA9"
         "abc"},
        {"never splits a wide character",
         2,
         "",
         {"\xC3\xB6\xE2\x82\xAC"
          "x"},
         "\xC3\xB6\xE2\x82\xAC"},
        {"full field takes nothing more", 3, "", {"ab", "cd", "ef"}, "abc"},
        {"control characters dropped",
         0,
         "",
         {"a\nb\r\tc\x7F"
          "d\xC2\x85"
          "e"},
         "abcde"},
        {"malformed bytes dropped",
         0,
         "",
         {"a\xFF"
          "b\xC3",
          "\xE2\x82"
          "c"},
         "abc"},
        {"dropped characters take no room", 3, "", {"\n\n\na\tbc"}, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto f = TextField::create();
        // A limit of 0 in the table turns the limit off rather than allowing no text.
        f->setMaxLengthEnabled(c.maxLength > 0);
        f->setMaxLength(c.maxLength);
        f->setString(c.before);
        f->attachWithIME();
        // The result says that a focused field took the input, not that characters were added:
        // with "abc" in a field limited to 3, typing "ef" changes nothing and still returns true.
        for (const auto& t : c.typed) EXPECT_TRUE(TextInput::getInstance()->insertText(t));
        EXPECT_EQ(f->getString(), c.after);
        f->detachWithIME();
    }
}

// Text set by code goes through the same cleaning and cutting as typed text. The limit has a value
// and a switch: setting 4 while it is off changes nothing, and switching it on cuts the text
// already there to "line".
TEST_F(TextFieldTest, SetStringFollowsTheSameRules) {
    auto f = TextField::create();
    f->setString("line one\nline two");
    EXPECT_EQ(f->getString(), "line oneline two");
    f->setMaxLength(4);
    EXPECT_EQ(f->getString(), "line oneline two") << "the limit is off";
    f->setMaxLengthEnabled(true);
    EXPECT_EQ(f->getString(), "line");
    // Five euro signs of three bytes each; the limit keeps four whole characters, and
    // getStringLength counts those rather than the 12 bytes.
    f->setString("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(f->getStringLength(), 4);
}

// The four characters take 1, 2, 3 and 4 bytes in UTF-8, so each length is deleted once, starting
// with the longest. The listener is added before setString, yet the log begins with "attach":
// setting text from code raises no insert event.
TEST_F(TextFieldTest, DeleteBackwardRemovesOneWholeCharacter) {
    auto f = TextField::create();
    std::vector<std::string> log;
    f->addEventListener(
        [&](TextField* tf, TextFieldEventType t) { log.push_back(eventName(t) + ":" + tf->getString()); });
    f->setString("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1");  // a é € 🂡
    f->attachWithIME();
    // One more delete than there are characters, to show that the fifth raises no event.
    for (int i = 0; i < 5; ++i) TextInput::getInstance()->deleteBackward();
    EXPECT_EQ(log,
              (std::vector<std::string>{"attach:a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1", "delete:a\xC3\xA9\xE2\x82\xAC",
                                        "delete:a\xC3\xA9", "delete:a", "delete:"}))
        << "deleting in an empty field is no event";
}

TEST_F(TextFieldTest, ShowsPlaceHolderPasswordOrText) {
    const Color4B grey{120, 120, 120, 255}, ink{10, 20, 30, 255};
    auto f = TextField::create("Your name", kFont, 20);
    f->setPlaceHolderColor(grey);
    f->setTextColor(ink);
    struct Step {
        const char* label;
        std::function<void()> act;
        std::string shown;
        Color4B color;
    };
    // The steps run in order on one field, and each starts from the state the last one left. The
    // step that changes the password style sets no text, so its four bullets stand for the "päss"
    // of the step before.
    const Step steps[] = {
        {"empty shows the placeholder", [] {}, "Your name", grey},
        {"text", [&] { f->setString("Ann"); }, "Ann", ink},
        {"password hides each character",
         [&] {
             f->setPasswordEnabled(true);
             f->setString("p\xC3\xA4ss");
         },
         "****", ink},
        {"own password style", [&] { f->setPasswordStyleText("\xE2\x80\xA2"); },
         "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", ink},
        {"empty password field shows the placeholder", [&] { f->setString(""); }, "Your name", grey},
        {"password off",
         [&] {
             f->setPasswordEnabled(false);
             f->setString("x");
         },
         "x", ink},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        s.act();
        // Checks both the string the field says it shows and the label that draws it, since a
        // change of text, style or colour has to reach the label too.
        EXPECT_EQ(f->getDisplayedString(), s.shown);
        ASSERT_NE(f->getRenderer(), nullptr);
        EXPECT_EQ(f->getRenderer()->getString(), s.shown);
        EXPECT_EQ(f->getRenderer()->getTextColor(), s.color);
        EXPECT_EQ(f->getContentSize(), f->getRenderer()->getContentSize()) << "the size follows what is shown";
    }
    // The font size given at creation must survive all the changes of text and mode.
    EXPECT_EQ(f->getRenderer()->getFontSize(), 20);
}

// With the adapt flag off the box keeps its size and the text is placed in it: at the left edge,
// centred vertically and rounded to whole pixels. A label 23 high in the box of 80 gives 28.5, so
// y is 29.
TEST_F(TextFieldTest, FixedSizeHoldsAndCentresTheText) {
    auto f = TextField::create("name", kFont, 20);
    f->ignoreContentAdaptWithSize(false);
    f->setContentSize(Size(300, 80));
    f->setString("a long enough name");
    EXPECT_EQ(f->getContentSize(), Size(300, 80));
    float h = f->getRenderer()->getContentSize().height;
    EXPECT_EQ(f->getRenderer()->getPosition(), Vec2(0, std::round((80 - h) / 2)));
    // The clone is taken after the size and text were set, so it must copy those as well as the
    // placeholder.
    auto copy = std::dynamic_pointer_cast<TextField>(f->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(300, 80));
    EXPECT_EQ(copy->getString(), "a long enough name");
    EXPECT_EQ(copy->getPlaceHolder(), "name");
    EXPECT_EQ(copy->getWidgetKind(), "TextField");
}

// The focus belongs to one field at a time. Attaching b while a has it makes a detach first, so
// the log shows "a:detach" before "b:attach". Calls that change nothing, such as a second attach
// or detach, or typing a lone newline, leave no entry.
TEST_F(TextFieldTest, EventsInOrderAndFocusMovesBetweenFields) {
    auto a = TextField::create(), b = TextField::create();
    std::vector<std::string> log;
    a->addEventListener([&](TextField*, TextFieldEventType t) { log.push_back("a:" + eventName(t)); });
    b->addEventListener([&](TextField*, TextFieldEventType t) { log.push_back("b:" + eventName(t)); });
    TextInput* input = TextInput::getInstance();

    a->attachWithIME();
    a->attachWithIME();  // already attached: no second event
    input->insertText("x");
    input->insertText("\n");  // nothing inserted: no event
    input->deleteBackward();
    input->returnKey();
    b->attachWithIME();
    input->insertText("y");
    b->detachWithIME();
    b->detachWithIME();
    EXPECT_EQ(log, (std::vector<std::string>{"a:attach", "a:insert", "a:delete", "a:return", "a:detach", "b:attach",
                                             "b:insert", "b:detach"}));
    EXPECT_EQ(a->getString(), "");
    EXPECT_EQ(b->getString(), "y");
    EXPECT_EQ(input->getFocus(), nullptr);
    EXPECT_FALSE(input->insertText("z")) << "no focus, nobody types";
}

TEST_F(TextFieldTest, TapAttachesAndLeavingTheSceneDetaches) {
    auto scene = runScene();
    auto f = TextField::create("tap me", kFont, 24);
    // With the anchor at the bottom-left corner the field covers the area up and to the right of
    // (100, 100), so the touch at (105, 105) lands just inside it.
    f->setAnchorPoint({0, 0});
    f->setPosition(100, 100);
    scene->addChild(f);
    std::vector<std::string> log;
    f->addEventListener([&](TextField*, TextFieldEventType t) { log.push_back(eventName(t)); });
    EXPECT_TRUE(f->isTouchEnabled());

    auto* ed = Director::getInstance()->getEventDispatcher();
    ed->dispatchTouchBegan({105, 105});
    ed->dispatchTouchEnded({105, 105});
    EXPECT_TRUE(f->isAttachedWithIME());
    // Leaving the scene must give up the focus without a call to detachWithIME, and the listener
    // must still hear of it.
    f->removeFromParent();
    EXPECT_FALSE(f->isAttachedWithIME());
    EXPECT_EQ(log, (std::vector<std::string>{"attach", "detach"}));
}

// The inner block destroys the field while it has the focus. TextInput must then report no focus
// and refuse text, rather than go on using a field that is gone.
TEST_F(TextFieldTest, DestroyedFieldLeavesNoFocusBehind) {
    {
        auto f = TextField::create();
        f->attachWithIME();
        EXPECT_TRUE(TextInput::getInstance()->hasFocus());
    }
    EXPECT_FALSE(TextInput::getInstance()->hasFocus());
    EXPECT_FALSE(TextInput::getInstance()->insertText("a"));
}

// ---- SDL events --------------------------------------------------------------------------------

using SdlTextInputTest = TextWidgetsTest;

// Builds an SDL text event. The union is zeroed first so that unset members have known values, and
// SDL_strlcpy cuts the text to the event's fixed buffer and ends it with a null.
SDL_Event textEvent(const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

// Builds a key press or release. A repeat other than 0 marks a press that the system generates
// while the key is held down.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Plays SDL events through handleSdlEvent and checks two things for each: whether it was consumed,
// and who heard it. The field and the keyboard listener write to the same log, so the prefix tells
// where an event went: "key:" and "up:" for the listener, "insert:", "delete:" and "return:" for
// the field.
TEST_F(SdlTextInputTest, TextAndEditingKeysReachTheFocusedField) {
    auto scene = runScene();
    auto f = TextField::create();
    scene->addChild(f);
    std::vector<std::string> log;
    f->addEventListener([&](TextField* tf, TextFieldEventType t) {
        if (t != TextFieldEventType::AttachWithIME) log.push_back(eventName(t) + ":" + tf->getString());
    });
    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode k) { log.push_back("key:" + std::to_string(static_cast<int>(k))); };
    keys->onKeyReleased = [&](KeyCode k) { log.push_back("up:" + std::to_string(static_cast<int>(k))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene.get());
    // Key codes are turned into text from the enum itself, so the expected log doesn't depend on
    // their numeric values.
    const std::string back = std::to_string(static_cast<int>(KeyCode::Back));
    const std::string bksp = std::to_string(static_cast<int>(KeyCode::Backspace));
    const std::string enter = std::to_string(static_cast<int>(KeyCode::Enter));
    Director& d = *Director::getInstance();

    struct Step {
        SDL_Event event;
        bool consumed;
        std::vector<std::string> heard;
    };
    auto play = [&](const char* label, const std::vector<Step>& steps) {
        SCOPED_TRACE(label);
        for (size_t i = 0; i < steps.size(); ++i) {
            // Clearing before the event gives each step its own log, and also drops what attaching
            // or detaching between two calls has logged.
            log.clear();
            EXPECT_EQ(handleSdlEvent(steps[i].event, d), steps[i].consumed) << "event " << i;
            EXPECT_EQ(log, steps[i].heard) << "event " << i;
        }
    };

    // Without a focused field a text event isn't consumed and nobody hears it, while key presses
    // and releases go to the listener.
    play("without focus keys go to the listeners and text nowhere",
         {{textEvent("a"), false, {}},
          {keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE), true, {"key:" + bksp}},
          {keyEvent(SDL_KEYUP, SDLK_BACKSPACE), true, {"up:" + bksp}}});

    f->attachWithIME();
    // With the focus, Backspace and both Enter keys belong to the field and the listener hears
    // neither press nor release. A held Backspace goes on deleting, but a held Return is consumed
    // without a second event. Escape still goes to the listener, as Back. The "\r" text event is
    // consumed and inserts nothing.
    play("with focus", {{textEvent("h\xC3\xA9"), true, {"insert:h\xC3\xA9"}},
                        {textEvent("\r"), true, {}},
                        {keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE), true, {"delete:h"}},
                        {keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 1), true, {"delete:"}},
                        {keyEvent(SDL_KEYUP, SDLK_BACKSPACE), true, {}},
                        {keyEvent(SDL_KEYDOWN, SDLK_RETURN), true, {"return:"}},
                        {keyEvent(SDL_KEYDOWN, SDLK_RETURN, 1), true, {}},
                        {keyEvent(SDL_KEYUP, SDLK_RETURN), true, {}},
                        {keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), true, {"return:"}},
                        {keyEvent(SDL_KEYUP, SDLK_KP_ENTER), true, {}},
                        {keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), true, {"key:" + back}},
                        {keyEvent(SDL_KEYUP, SDLK_ESCAPE), true, {"up:" + back}}});

    // The press and its release are split over two calls, with the detach between them.
    play("a press that went to the field keeps its release there",
         {{keyEvent(SDL_KEYDOWN, SDLK_RETURN), true, {"return:"}}});
    f->detachWithIME();
    // The first release belongs to the press the field took, so it is consumed and the listener
    // hears nothing, even though the field has lost the focus. Otherwise the listener would get a
    // release with no press. The next press and release go to the listener as usual.
    play("", {{keyEvent(SDL_KEYUP, SDLK_RETURN), true, {}},
              {keyEvent(SDL_KEYDOWN, SDLK_RETURN), true, {"key:" + enter}},
              {keyEvent(SDL_KEYUP, SDLK_RETURN), true, {"up:" + enter}}});
}

// ---- TextAtlas ---------------------------------------------------------------------------------

using TextAtlasTest = TextWidgetsTest;

// A character's cell is its distance from the start character "0", counted along the rows of the
// picture. ":" is 10 places after "0": in the single row it sits at x 100, and with six cells a
// row it is in the second row, fifth column, at (40, 16).
TEST_F(TextAtlasTest, GlyphsAreCutFromTheirCells) {
    writePng("digits.png", 120, 16);  // "0" to ";" in one row
    writePng("digits2.png", 60, 32);  // the same in two rows of six
    struct Case {
        const char* label;
        const char* file;
        std::string text;
        std::vector<Rect> cells;
    };
    // In the skipping case "/" comes just before "0" and "<" just after the last cell, so both
    // ends of the range are tested. In the last case the picture can't be loaded: no glyphs and a
    // width of 0, but the height stays at 16.
    const Case cases[] = {
        {"one row",
         "digits.png",
         "12:30",
         {{10, 0, 10, 16}, {20, 0, 10, 16}, {100, 0, 10, 16}, {30, 0, 10, 16}, {0, 0, 10, 16}}},
        {"two rows", "digits2.png", "1:7", {{10, 0, 10, 16}, {40, 16, 10, 16}, {10, 16, 10, 16}}},
        {"characters without a cell are skipped", "digits.png", "1a/<2\xC3\xA9", {{10, 0, 10, 16}, {20, 0, 10, 16}}},
        {"no picture, no glyphs", "missing.png", "12", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto a = TextAtlas::create(c.text, c.file, 10, 16, "0");
        EXPECT_EQ(a->getString(), c.text);
        EXPECT_EQ(a->getGlyphCount(), static_cast<int>(c.cells.size()));
        // Skipped characters take no room: the width is 10 for each glyph made, not for each
        // character in the string.
        EXPECT_EQ(a->getContentSize(), Size(10.0f * c.cells.size(), 16));
        std::vector<Rect> cells;
        for (size_t i = 0; i < a->getProtectedChildren().size(); ++i) {
            auto* s = dynamic_cast<Sprite*>(a->getProtectedChildren()[i].get());
            ASSERT_NE(s, nullptr);
            // The texture rect shows which cell was cut out, and the position below shows that
            // glyphs stand side by side without gaps.
            cells.push_back(s->getTextureRect());
            EXPECT_EQ(s->getPosition(), Vec2(10.0f * i, 0)) << i;
        }
        EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(TextAtlasTest, SetStringRebuildsAndCloneKeepsTheMap) {
    writePng("digits.png", 120, 16);
    auto a = TextAtlas::create("1", "digits.png", 10, 16, "0");
    a->setString("9876");
    EXPECT_EQ(a->getContentSize(), Size(40, 16));
    EXPECT_EQ(a->getProtectedChildren().size(), 4u);
    auto copy = std::dynamic_pointer_cast<TextAtlas>(a->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidgetKind(), "LabelAtlas");
    EXPECT_EQ(copy->getGlyphCount(), 4);
    // Setting new text on the clone shows that it has the character map too and can build glyphs
    // of its own, not just copies of the four it started with.
    copy->setString("12");
    EXPECT_EQ(copy->getContentSize(), Size(20, 16));
}

// ---- TextBMFont --------------------------------------------------------------------------------

using TextBMFontTest = TextWidgetsTest;

// The size comes from the advances and the line height, not from the pictures: "12" is 22 + 26 =
// 48 wide. For "1\n212" the second line of 26 + 22 + 26 = 74 is the wider one, and two lines of 40
// give 80. An empty string still has the height of one line.
TEST_F(TextBMFontTest, LaysOutGlyphsByAdvancesAndLines) {
    writePng("fonts/score.png", 64, 64);
    // The image is named relative to the font file: "score.png" lies in "fonts" next to the JSON.
    // The key "bad" has more than one character, and the file must load in spite of it.
    writeText("fonts/score.json", R"({"image": "score.png", "lineHeight": 40, "base": 32, "glyphs": {
        "1": {"x": 0,  "y": 0, "w": 20, "h": 30, "xoffset": 1, "yoffset": 2, "advance": 22},
        "2": {"x": 20, "y": 0, "w": 24, "h": 28, "xoffset": 0, "yoffset": 4, "advance": 26},
        " ": {"x": 0,  "y": 0, "w": 0,  "h": 0,  "xoffset": 0, "yoffset": 0, "advance": 10},
        "\u20ac": {"x": 0, "y": 32, "w": 30, "h": 30, "xoffset": 0, "yoffset": 0, "advance": 31},
        "bad": {"x": 0, "y": 0, "w": 1, "h": 1, "advance": 99}}})");
    struct Case {
        const char* label;
        std::string text;
        Size size;
        int glyphs;
    };
    // A space counts as a glyph although it has no picture, so "1 2" has 3 and a width of 22 + 10
    // + 26 = 58. Characters the font lacks add neither width nor count.
    const Case cases[] = {
        {"advances add up", "12", {48, 40}, 2},
        {"spaces advance without a picture", "1 2", {58, 40}, 3},
        {"multibyte glyph",
         "\xE2\x82\xAC"
         "1",
         {53, 40},
         2},
        {"unknown characters skipped", "1x2?", {48, 40}, 2},
        {"two lines: the wider decides", "1\n212", {74, 80}, 4},
        {"empty", "", {0, 40}, 0},
    };
    // One widget is used for all the cases, so each also checks that the text before it was fully
    // replaced.
    auto t = TextBMFont::create();
    ASSERT_TRUE(t->setFntFile("fonts/score.json"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        t->setString(c.text);
        EXPECT_EQ(t->getContentSize(), c.size);
        EXPECT_EQ(t->getGlyphCount(), c.glyphs);
    }

    t->setString("12\n2");
    std::vector<std::pair<Vec2, Rect>> placed;
    for (const auto& child : t->getProtectedChildren()) {
        auto* s = dynamic_cast<Sprite*>(child.get());
        ASSERT_NE(s, nullptr);
        placed.push_back({s->getPosition(), s->getTextureRect()});
    }
    // Bottom-left corners, y up from the bottom of the 80-high text.
    const std::vector<std::pair<Vec2, Rect>> expected = {
        {{1, 80 - 2 - 30}, {0, 0, 20, 30}},
        {{22, 80 - 4 - 28}, {20, 0, 24, 28}},
        {{0, 40 - 4 - 28}, {20, 0, 24, 28}},
    };
    // x is the sum of the advances so far plus xoffset. y is the text height minus the top of the
    // line, yoffset and the glyph's height: the first "1" is at 80 - 0 - 2 - 30 = 48, and the "2"
    // on the second line at 80 - 40 - 4 - 28 = 8.
    EXPECT_EQ(placed, expected);
}

// A failed setFntFile must return false and leave the widget as it was, file name and size
// included. Two "a" of advance 5 and a line height of 10 give 10 by 10, which is checked again
// after each bad file.
TEST_F(TextBMFontTest, UnusableFilesKeepTheOldFont) {
    writePng("f.png", 8, 8);
    writeText("good.json", R"({"image": "f.png", "lineHeight": 10, "glyphs": {"a": {"w": 4, "h": 4, "advance": 5}}})");
    writeText("broken.json", "{not json");
    writeText("noimage.json", R"({"image": "nothere.png", "lineHeight": 10, "glyphs": {}})");
    auto t = TextBMFont::create("aa", "good.json");
    EXPECT_EQ(t->getContentSize(), Size(10, 10));
    // Pairs each file with words that must be in the error: text that isn't JSON, a picture that
    // can't be found, and a font file that doesn't exist.
    const std::pair<const char*, const char*> bad[] = {
        {"broken.json", "not a JSON object"}, {"noimage.json", "nothere.png"}, {"missing.json", "not found"}};
    for (const auto& [file, why] : bad) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(t->setFntFile(file));
        EXPECT_EQ(t->getFntFile(), "good.json");
        EXPECT_EQ(t->getContentSize(), Size(10, 10));
        // setFntFile only returns a bool, so the font is loaded directly to read the reason, which
        // has to name both the file and the cause.
        auto font = BMFont::load(file);
        ASSERT_FALSE(font);
        EXPECT_NE(font.error().reason.find(file), std::string::npos) << font.error().reason;
        EXPECT_NE(font.error().reason.find(why), std::string::npos) << font.error().reason;
    }
    auto copy = std::dynamic_pointer_cast<TextBMFont>(t->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidgetKind(), "LabelBMFont");
    // Three advances of 5 give 15, which the clone can reach only if it has the good font after
    // all the failed loads.
    copy->setString("aaa");
    EXPECT_EQ(copy->getContentSize(), Size(15, 10));
}

}  // namespace
