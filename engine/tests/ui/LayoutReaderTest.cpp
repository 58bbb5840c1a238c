// The layout reader: widget trees built from our JSON layout files, lookup by name within a
// subtree, cloning of loaded templates, the cache of compiled files, and errors and warnings that
// name the file and the widget.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/LayoutReader.h"
#include "eng/ui/ListView.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/PageView.h"
#include "eng/ui/RichText.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Slider.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextAtlas.h"
#include "eng/ui/TextBMFont.h"
#include "eng/ui/TextField.h"

using namespace eng;
using namespace eng::ui;
namespace fs = std::filesystem;

namespace {

// Gives a test its own temporary directory, registered as a search path and filled with four small
// pictures, and resets the shared Director, sprite frame cache and reader on both sides of it.
// Tests write JSON into that directory through writeText() or load() and then ask the reader for a
// tree, so file names in the tests are relative to it.
class LayoutReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Director comes first because files() fetches its FileUtils from it; a resource root
        // or search path set before this reset could be lost with the old state.
        Director::getInstance()->reset();
        SpriteFrameCache::getInstance()->reset();
        reader()->reset();
        files()->setDefaultResourceRoot(ENG_TEST_RES_DIR);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test binaries that run side by side apart, and the suite and test
        // names keep tests of one process apart.
        _dir = fs::temp_directory_path() /
               ("eng_layout_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // A run that was killed may have left a directory under the same name. Its files would
        // make a picture that a test expects to be missing turn up.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // From here on a relative name such as "pics/box.png" resolves inside the test's
        // directory, which is how the JSON in the tests refers to its pictures.
        files()->addSearchPath(_dir.string());
        // The pictures differ in size on purpose of the checks: a widget of 40x30 took box.png,
        // one of 12x12 dot.png and one of 100x10 bar.png, so a content size tells which picture
        // was used.
        writePng("pics/box.png", 40, 30);
        writePng("pics/dot.png", 12, 12);
        writePng("pics/bar.png", 100, 10);
        writePng("pics/digits.png", 100, 20);  // ten 10x20 cells, "0" to "9"
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the reader and the sprite frames go before the
        // Director, whose texture cache supplied the frames' texture.
        reader()->reset();
        SpriteFrameCache::getInstance()->reset();
        Director::getInstance()->reset();
        // With an error code the removal reports trouble instead of throwing, so a directory that
        // cannot be deleted does not fail a test that has passed.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    static LayoutReader* reader() { return LayoutReader::getInstance(); }
    static FileUtils* files() { return Director::getInstance()->getFileUtils(); }

    std::string path(const std::string& rel) const { return (_dir / rel).string(); }
    // Writes or overwrites a file below the test's directory, making its parent folders first. It
    // does not touch the reader's cache, so a file that has already loaded needs reader()->purge()
    // before new text is seen.
    void writeText(const std::string& rel, const std::string& text) const {
        fs::create_directories(fs::path(path(rel)).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next step. Binary mode keeps line ends as given, which matters to the checks
        // of line numbers in JSON errors.
        std::ofstream(path(rel), std::ios::binary) << text;
        // FileUtils may remember an earlier lookup of this name; dropping that makes the new file
        // visible to the next load.
        files()->purgeCachedEntries();
    }
    // Makes an opaque picture of one colour; the tests look at its size and not at its pixels.
    void writePng(const std::string& rel, int w, int h) const {
        fs::create_directories(fs::path(path(rel)).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 60, 60, 255));
        // ASSERT_EQ needs a function that returns void, and on failure it leaves this helper
        // alone. When SetUp is the caller, gtest sees the fatal failure afterwards and skips the
        // test body.
        ASSERT_EQ(IMG_SavePNG(s, path(rel).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // A file with the given root widget, read anew.
    ErrorOr<LoadResult> load(const std::string& rootWidget, const std::string& name = "ui/test.ExportJson") {
        // The text must be one complete JSON object, since it becomes the value of "root" as it
        // stands. Tests that need other top-level keys, such as "designSize", write their file
        // themselves.
        writeText(name, R"({"version": 1, "root": )" + rootWidget + "}");
        // Calls in a loop reuse one file name. Without the purge the second case would get the
        // tree compiled for the first.
        reader()->purge();
        return reader()->load(name);
    }

    fs::path _dir;
};

// Looks a widget up by name and class below the given root and records a failure that does not
// stop the test. The result can still be null, so callers check it before use, either with ASSERT
// or with an if that lets the remaining widgets be checked.
template <class T>
std::shared_ptr<T> need(const std::shared_ptr<Node>& root, const std::string& name) {
    // A null result covers both a name that is not there and a widget of another class, hence the
    // wording of the message.
    auto w = findWidget<T>(root, name);
    EXPECT_NE(w, nullptr) << name << " missing or of another class";
    return w;
}

// Names of the direct children in their current order; deeper descendants are left out.
std::vector<std::string> childNames(const Node& n) {
    std::vector<std::string> out;
    for (const auto& c : n.getChildren()) out.push_back(c->getName());
    return out;
}

// Three keys here have no effect and must not even cause a warning: "exportedBy" at the top,
// "addedLater" on the group, and "text", which other kinds take but an ImageView does not. This
// lets files from a newer exporter load.
TEST_F(LayoutReaderTest, CommonPropertiesAreAppliedAndUnknownKeysIgnored) {
    writeText("ui/screen.ExportJson", R"({
      "version": 1, "designSize": [640, 960], "exportedBy": {"tool": "future"},
      "root": {"kind": "Panel", "name": "screen", "size": [640, 960], "children": [
        {"kind": "Node", "name": "group", "tag": 7, "position": [10, 20], "size": [100, 50], "anchor": [0.25, 1],
         "scale": [2, 0.5], "rotation": 30, "z": 3, "visible": false, "opacity": 128, "color": [10, 20, 30],
         "cascadeOpacity": true, "touchEnabled": true, "swallowTouches": false, "clipping": true,
         "callbackName": "onGroup", "layoutParameter": {"margin": [1, 2, 3, 4], "gravity": "centerVertical"},
         "addedLater": [1, 2, 3]},
        {"kind": "ImageView", "name": "img", "image": "pics/box.png", "color": "#ff8000", "z": -1, "scale": 1.5,
         "text": 5},
        {"kind": "Button", "name": "btn", "normal": "pics/box.png", "enabled": false}
      ]}})");
    auto r = reader()->load("ui/screen.ExportJson");
    ASSERT_TRUE(r) << r.error().reason;
    EXPECT_TRUE(r->warnings.empty());
    EXPECT_EQ(r->designSize, Size(640, 960));

    auto root = std::dynamic_pointer_cast<Layout>(r->root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "screen");
    EXPECT_EQ(root->getWidgetKind(), "Panel");
    EXPECT_EQ(root->getContentSize(), Size(640, 960));
    // Neither the anchor nor touch is given for the root, so these two checks pin a Panel's
    // defaults: the anchor in the corner and touch off. An ImageView defaults to the centre
    // instead, as checked below.
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(root->isTouchEnabled());
    // Drawn in z order, whatever the file's order.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"img", "btn", "group"}));

    auto group = need<Widget>(root, "group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getWidgetKind(), "Node");
    EXPECT_EQ(group->getTag(), 7);
    EXPECT_EQ(group->getPosition(), Vec2(10, 20));
    EXPECT_EQ(group->getContentSize(), Size(100, 50));
    EXPECT_EQ(group->getAnchorPoint(), Vec2(0.25f, 1));
    // A pair scales the axes separately, here 2 and 0.5. The image's single number 1.5 goes to
    // both axes.
    EXPECT_EQ(group->getScaleX(), 2);
    EXPECT_EQ(group->getScaleY(), 0.5f);
    EXPECT_EQ(group->getRotation(), 30);
    EXPECT_EQ(group->getLocalZOrder(), 3);
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(group->getOpacity(), 128);
    EXPECT_EQ(group->getColor(), Color3B(10, 20, 30));
    EXPECT_TRUE(group->isCascadeOpacityEnabled());
    // Cascading of opacity and of colour are separate switches; the file turns on the first, and
    // the second must stay off.
    EXPECT_FALSE(group->isCascadeColorEnabled());
    EXPECT_TRUE(group->isTouchEnabled());
    EXPECT_FALSE(group->isSwallowTouches());
    EXPECT_TRUE(group->isClippingEnabled());
    EXPECT_EQ(group->getCallbackName(), "onGroup");
    EXPECT_EQ(group->getLayoutParameter(), (LinearLayoutParameter{{1, 2, 3, 4}, LinearGravity::CenterVertical}));

    auto img = need<ImageView>(root, "img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidgetKind(), "ImageView");
    EXPECT_EQ(img->getTextureFile(), "pics/box.png");
    // The file gives no size for the image, so the 40x30 of its picture is taken.
    EXPECT_EQ(img->getContentSize(), Size(40, 30));
    EXPECT_EQ(img->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The hex form is read in pairs: ff, 80 and 00 become 255, 128 and 0.
    EXPECT_EQ(img->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(img->getScaleX(), 1.5f);
    EXPECT_EQ(img->getScaleY(), 1.5f);
    // The value of a widget whose file gives no tag.
    EXPECT_EQ(img->getTag(), -1);
    EXPECT_TRUE(img->isVisible());
    EXPECT_FALSE(img->isTouchEnabled());

    auto btn = need<Button>(root, "btn");
    ASSERT_NE(btn, nullptr);
    // A Button takes touches without being told to, unlike the Panel and the ImageView above.
    // "enabled": false is a state of its own and leaves the touch flag on.
    EXPECT_TRUE(btn->isTouchEnabled());
    EXPECT_FALSE(btn->isEnabled());
}

// Both seats hold an "info" panel with an "lbl_name" label, so the names are unique within a seat
// but not in the tree. A search must stay inside the subtree it starts from, or both lookups would
// end at the same label.
TEST_F(LayoutReaderTest, ANameInTwoSubtreesIsFoundInEach) {
    // Builds one seat as JSON from raw string pieces: seat("1", "Ann") gives the panel "seat_1",
    // holding "info", holding a label with the text "Ann".
    auto seat = [](const std::string& n, const std::string& player) {
        return R"({"kind": "Panel", "name": "seat_)" + n + R"(", "children": [
                   {"kind": "Panel", "name": "info", "children": [
                     {"kind": "Label", "name": "lbl_name", "text": ")" +
               player + R"("}]}]})";
    };
    auto r =
        load(R"({"kind": "Panel", "name": "table", "children": [)" + seat("1", "Ann") + "," + seat("2", "Bob") + "]}");
    ASSERT_TRUE(r) << r.error().reason;
    auto seat1 = need<Layout>(r->root, "seat_1");
    auto seat2 = need<Layout>(r->root, "seat_2");
    ASSERT_TRUE(seat1 && seat2);
    auto name1 = need<Text>(seat1, "lbl_name");
    auto name2 = need<Text>(seat2, "lbl_name");
    ASSERT_TRUE(name1 && name2);
    EXPECT_EQ(name1->getString(), "Ann");
    EXPECT_EQ(name2->getString(), "Bob");
    // A sibling lies outside the subtree and must not be found. findWidget is called directly
    // because need() would count the expected null as a failure.
    EXPECT_EQ(findWidget(seat1, "seat_2"), nullptr);
}

// One screen with a widget of each picture-based kind. The empty list of warnings shows that the
// pictures were found, and the values are then checked widget by widget.
TEST_F(LayoutReaderTest, PictureKindsGetTheirPicturesAndValues) {
    auto r = load(R"({"kind": "Panel", "name": "root", "size": [750, 1334],
      "backgroundColor": "#336699", "layoutType": "vertical", "children": [
        {"kind": "Button", "name": "btn_deal", "normal": "pics/box.png", "pressed": "pics/dot.png",
         "scale9": true, "capInsets": [2, 3, 4, 5], "size": [200, 80], "pressedAction": true,
         "text": "Deal", "font": "Arial", "fontSize": 30, "textColor": "#102030"},
        {"kind": "CheckBox", "name": "chk_auto", "normal": "pics/box.png", "cross": "pics/dot.png", "selected": true},
        {"kind": "LoadingBar", "name": "bar_time", "image": "pics/bar.png", "percent": 42.5, "direction": "right"},
        {"kind": "Slider", "name": "sld_bet", "bar": "pics/bar.png", "ballNormal": "pics/dot.png",
         "maxPercent": 50, "percent": 30},
        {"kind": "Panel", "name": "pnl_bg", "size": [100, 60], "backgroundImage": "pics/box.png", "scale9": true,
         "backgroundColorType": "gradient", "backgroundStartColor": [1, 2, 3], "backgroundEndColor": [4, 5, 6]}
      ]})");
    ASSERT_TRUE(r) << r.error().reason;
    EXPECT_TRUE(r->warnings.empty());

    auto root = std::dynamic_pointer_cast<Layout>(r->root);
    ASSERT_NE(root, nullptr);
    // The file names a colour but no colour type; giving "backgroundColor" alone is enough to make
    // the fill solid.
    EXPECT_EQ(root->getBackGroundColorType(), Layout::BackGroundColorType::Solid);
    EXPECT_EQ(root->getBackGroundColor(), Color3B(0x33, 0x66, 0x99));
    EXPECT_EQ(root->getLayoutType(), Layout::Type::Vertical);

    // An if rather than an ASSERT: when one widget is missing, need() has already recorded it and
    // the other kinds are still checked.
    if (auto b = need<Button>(r->root, "btn_deal")) {
        EXPECT_EQ(b->getNormalFile(), "pics/box.png");
        EXPECT_EQ(b->getPressedFile(), "pics/dot.png");
        EXPECT_TRUE(b->isScale9Enabled());
        EXPECT_EQ(b->getCapInsets(), Rect(2, 3, 4, 5));
        // A nine-sliced button stretches, so it takes the file's 200x80 and not the 40x30 of its
        // picture.
        EXPECT_EQ(b->getContentSize(), Size(200, 80));
        EXPECT_TRUE(b->isPressedActionEnabled());
        EXPECT_EQ(b->getTitleText(), "Deal");
        EXPECT_EQ(b->getTitleFontName(), "Arial");
        EXPECT_EQ(b->getTitleFontSize(), 30);
        EXPECT_EQ(b->getTitleColor(), Color3B(0x10, 0x20, 0x30));
    }
    if (auto c = need<CheckBox>(r->root, "chk_auto")) {
        EXPECT_TRUE(c->isSelected());
        EXPECT_EQ(c->getBackGroundFile(), "pics/box.png");
        EXPECT_EQ(c->getFrontCrossFile(), "pics/dot.png");
        // With no size in the file the check box is as large as its box picture; the 12x12 cross
        // does not count.
        EXPECT_EQ(c->getContentSize(), Size(40, 30));
    }
    if (auto l = need<LoadingBar>(r->root, "bar_time")) {
        // 42.5 has an exact binary form, so comparing floats for equality is sound here.
        EXPECT_EQ(l->getPercent(), 42.5f);
        EXPECT_EQ(l->getDirection(), LoadingBar::Direction::Right);
        EXPECT_EQ(l->getTextureFile(), "pics/bar.png");
        EXPECT_EQ(l->getContentSize(), Size(100, 10));
    }
    if (auto s = need<Slider>(r->root, "sld_bet")) {
        // The percent is a position on the slider's own range, 30 of 50, and is not rescaled to a
        // hundred.
        EXPECT_EQ(s->getMaxPercent(), 50);
        EXPECT_EQ(s->getPercent(), 30);
        EXPECT_EQ(s->getBarFile(), "pics/bar.png");
        EXPECT_EQ(s->getBallNormalFile(), "pics/dot.png");
    }
    if (auto p = need<Layout>(r->root, "pnl_bg")) {
        EXPECT_EQ(p->getBackGroundImageFile(), "pics/box.png");
        // On a Panel "scale9" is about the background picture. The panel keeps the file's 100x60
        // whatever the size of that picture.
        EXPECT_TRUE(p->isBackGroundImageScale9Enabled());
        EXPECT_EQ(p->getContentSize(), Size(100, 60));
        EXPECT_EQ(p->getBackGroundColorType(), Layout::BackGroundColorType::Gradient);
        EXPECT_EQ(p->getBackGroundStartColor(), Color3B(1, 2, 3));
        EXPECT_EQ(p->getBackGroundEndColor(), Color3B(4, 5, 6));
    }
}

// Covers the kinds that show text, including the two that draw from a digit picture: one cuts it
// into equal cells, the other reads a glyph table.
TEST_F(LayoutReaderTest, TextKindsGetTheirTextsAndStyles) {
    // The table names its picture without the folder the two share. It describes the cells of "1"
    // and "2", at x 10 and 20 in the strip, which is all that the text "212" needs.
    writeText("pics/digits.json", R"({"image": "digits.png", "lineHeight": 20, "base": 16, "glyphs": {
      "1": {"x": 10, "y": 0, "w": 10, "h": 20, "advance": 11},
      "2": {"x": 20, "y": 0, "w": 10, "h": 20, "advance": 11}}})");
    auto r = load(R"({"kind": "Panel", "children": [
        {"kind": "Label", "name": "lbl_pot", "text": "Pot: 1,200", "fontSize": 28, "textColor": [1, 2, 3, 4],
         "hAlign": "right", "vAlign": "bottom", "areaSize": [300, 0], "outline": {"color": "#000000", "size": 2}},
        {"kind": "LabelAtlas", "name": "atl_chips", "text": "1230", "charMap": "pics/digits.png",
         "itemWidth": 10, "itemHeight": 20, "startChar": "0"},
        {"kind": "LabelBMFont", "name": "bmf_score", "text": "212", "fntFile": "pics/digits.json"},
        {"kind": "TextField", "name": "txt_name", "placeholder": "Your name", "maxLength": 8, "password": true,
         "text": "abcdefghijk", "fontSize": 24},
        {"kind": "RichText", "name": "rich_msg", "verticalSpace": 3, "elements": [
          {"text": "You win ", "color": [255, 200, 0]},
          {"type": "image", "image": "pics/dot.png"},
          {"type": "newline"}]}
      ]})");
    ASSERT_TRUE(r) << r.error().reason;
    EXPECT_TRUE(r->warnings.empty());

    if (auto t = need<Text>(r->root, "lbl_pot")) {
        EXPECT_EQ(t->getString(), "Pot: 1,200");
        EXPECT_EQ(t->getFontSize(), 28);
        // A text colour may carry alpha as a fourth number, while the common "color" key is
        // refused with four, as BadFilesNameTheFileAndTheWidget shows.
        EXPECT_EQ(t->getTextColor(), Color4B(1, 2, 3, 4));
        EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::Right);
        EXPECT_EQ(t->getTextVerticalAlignment(), TextVAlignment::Bottom);
        EXPECT_EQ(t->getTextAreaSize().width, 300);
        EXPECT_EQ(t->getVirtualRenderer()->getOutlineSize(), 2);
    }
    if (auto a = need<TextAtlas>(r->root, "atl_chips")) {
        EXPECT_EQ(a->getString(), "1230");
        EXPECT_EQ(a->getGlyphCount(), 4);
        // Four characters in cells of 10x20 stand side by side: 4 * 10 wide and 20 high.
        EXPECT_EQ(a->getContentSize(), Size(40, 20));
    }
    if (auto b = need<TextBMFont>(r->root, "bmf_score")) {
        EXPECT_EQ(b->getFntFile(), "pics/digits.json");
        EXPECT_EQ(b->getString(), "212");
        // Glyphs are counted as drawn, so the repeated "2" counts twice.
        EXPECT_EQ(b->getGlyphCount(), 3);
    }
    if (auto f = need<TextField>(r->root, "txt_name")) {
        EXPECT_EQ(f->getPlaceHolder(), "Your name");
        EXPECT_EQ(f->getString(), "abcdefgh");  // the limit applies to the file's text too
        EXPECT_TRUE(f->isPasswordEnabled());
        // The mask has one star for each of the eight characters kept from the eleven in the file.
        // getString() still returns the real text.
        EXPECT_EQ(f->getDisplayedString(), "********");
        EXPECT_EQ(f->getFontSize(), 24);
    }
    if (auto rt = need<RichText>(r->root, "rich_msg")) {
        // Fatal, because the indexes below would run past the end of a shorter list.
        ASSERT_EQ(rt->getElements().size(), 3u);
        // This element has no "type" in the file; text is the default.
        EXPECT_EQ(rt->getElements()[0]->getType(), RichElement::Type::Text);
        EXPECT_EQ(rt->getElements()[0]->getColor(), Color3B(255, 200, 0));
        EXPECT_EQ(rt->getElements()[1]->getType(), RichElement::Type::Image);
        EXPECT_EQ(rt->getElements()[2]->getType(), RichElement::Type::NewLine);
        EXPECT_EQ(rt->getVerticalSpace(), 3);
    }
}

// A list's children become its items, a page view's its pages, and a scroll view's go into an
// inner container. The lookup by name has to reach through all three.
TEST_F(LayoutReaderTest, ScrollingContainersTakeTheirChildrenAsContent) {
    auto r = load(R"({"kind": "Panel", "children": [
        {"kind": "ListView", "name": "list", "size": [300, 200], "direction": "horizontal", "itemsMargin": 12,
         "itemsGravity": "centerVertical", "bounce": true, "backgroundImage": "pics/box.png", "scale9": true,
         "children": [
           {"kind": "Panel", "name": "row_a", "size": [100, 50]},
           {"kind": "Panel", "name": "row_b", "size": [100, 50]},
           {"kind": "Panel", "name": "row_c", "size": [100, 50]}]},
        {"kind": "ScrollView", "name": "scroll", "size": [300, 400], "innerSize": [300, 1000], "direction": "both",
         "inertia": false, "children": [{"kind": "ImageView", "name": "far_away", "position": [150, 900],
                                        "image": "pics/dot.png"}]},
        {"kind": "PageView", "name": "pages", "size": [750, 500], "children": [
           {"kind": "Panel", "name": "page_1"}, {"kind": "Panel", "name": "page_2"}]}
      ]})");
    ASSERT_TRUE(r) << r.error().reason;

    if (auto list = need<ListView>(r->root, "list")) {
        EXPECT_EQ(list->getItemsMargin(), 12);
        EXPECT_EQ(list->getDirection(), ScrollView::Direction::Horizontal);
        EXPECT_EQ(list->getGravity(), ListView::Gravity::CenterVertical);
        EXPECT_TRUE(list->isBounceEnabled());
        // Neither clipping nor touch is in the file; a list turns both on by itself.
        EXPECT_TRUE(list->isClippingEnabled());
        EXPECT_TRUE(list->isTouchEnabled());
        ASSERT_EQ(list->getItems().size(), 3u);
        EXPECT_EQ(list->getItems()[2]->getName(), "row_c");
        // The row is found below the list by name and must be the same object that the list holds
        // as its second item, since the index is looked up by pointer.
        EXPECT_EQ(list->getIndex(need<Widget>(list, "row_b").get()), 1);
        EXPECT_EQ(list->getBackGroundImageFile(), "pics/box.png");
        EXPECT_TRUE(list->isBackGroundImageScale9Enabled());
        ASSERT_NE(list->getBackGroundImageRenderer(), nullptr);
        // The nine-sliced background is stretched over the whole list, 300x200, instead of keeping
        // the picture's 40x30.
        EXPECT_EQ(list->getBackGroundImageRenderer()->getContentSize(), Size(300, 200));
    }
    if (auto scroll = need<ScrollView>(r->root, "scroll")) {
        EXPECT_EQ(scroll->getContentSize(), Size(300, 400));
        // The content is higher than the view, 1000 against 400, and the two sizes must not be
        // mixed up.
        EXPECT_EQ(scroll->getInnerContainerSize(), Size(300, 1000));
        EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::Both);
        EXPECT_FALSE(scroll->isInertiaScrollEnabled());
        EXPECT_EQ(scroll->getScrolledPercentVertical(), 0);  // the content's top shows first
        auto far = need<ImageView>(scroll, "far_away");
        ASSERT_NE(far, nullptr);
        // The picture hangs in the inner container and not on the scroll view itself, so its
        // position counts from the container. At height 900 it lies outside a 400 high view but
        // within the content.
        EXPECT_EQ(far->getParent(), scroll->getInnerContainer().get());
        EXPECT_EQ(far->getPosition(), Vec2(150, 900));
    }
    if (auto pages = need<PageView>(r->root, "pages")) {
        ASSERT_EQ(pages->getPages().size(), 2u);
        EXPECT_EQ(pages->getPages()[1]->getName(), "page_2");
    }
}

// Every widget below asks for 100x70. The picture's size wins when the widget adapts and the
// picture is there, giving 40x30 or 12x12. The file's size wins when "adaptSize" is false, when
// the picture is nine-sliced, or when there is no picture to adapt to.
TEST_F(LayoutReaderTest, ContentSizedKindsKeepTheFileSizeOnlyWhenTheyCannotAdapt) {
    struct Case {
        const char* what;
        std::string widget;
        Size expected;
    };
    const Case cases[] = {
        {"adapts to its picture", R"("kind": "ImageView", "image": "pics/box.png")", {40, 30}},
        {"told not to adapt", R"("kind": "ImageView", "image": "pics/box.png", "adaptSize": false)", {100, 70}},
        {"nine-sliced", R"("kind": "ImageView", "image": "pics/box.png", "scale9": true)", {100, 70}},
        {"picture missing", R"("kind": "ImageView", "image": "pics/none.png")", {100, 70}},
        {"button adapts", R"("kind": "Button", "normal": "pics/dot.png")", {12, 12}},
        {"button told not to adapt", R"("kind": "Button", "normal": "pics/dot.png", "adaptSize": false)", {100, 70}},
        {"check box without its box", R"("kind": "CheckBox", "normal": "pics/none.png")", {100, 70}},
        {"label told not to adapt", R"("kind": "Label", "text": "Hi", "adaptSize": false)", {100, 70}},
    };
    for (const auto& c : cases) {
        // A case holds just the keys that differ, without braces; the name and the size are put in
        // front of them here. A missing picture is no more than a warning while the reader is not
        // strict, so those cases load as well.
        auto r = load(R"({"kind": "Panel", "children": [{"name": "w", "size": [100, 70], )" + c.widget + "}]}");
        ASSERT_TRUE(r) << c.what << ": " << r.error().reason;
        auto w = need<Widget>(r->root, "w");
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(w->getContentSize(), c.expected) << c.what;
    }
}

// With "resType": "frame" the name is looked up among the sprite frames and not on disk, where
// this test has no chip_icon.png.
TEST_F(LayoutReaderTest, PicturesCanBeSpriteFrames) {
    auto tex = Director::getInstance()->getTextureCache()->addImage("pics/bar.png");
    ASSERT_NE(tex, nullptr);
    // The frame must be registered before the load, which resolves the name. It is a piece of 16x8
    // cut from the 100x10 bar.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(tex, Rect(10, 0, 16, 8)), "chip_icon.png");
    auto r = load(R"({"kind": "ImageView", "name": "icon", "image": "chip_icon.png", "resType": "frame"})");
    ASSERT_TRUE(r) << r.error().reason;
    EXPECT_TRUE(r->warnings.empty());
    auto img = std::dynamic_pointer_cast<ImageView>(r->root);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getTextureResType(), TextureResType::Plist);
    // The size of the frame, and not of the texture it was cut from, shows that the region was
    // respected.
    EXPECT_EQ(img->getContentSize(), Size(16, 8));
}

// Calls the reader directly, since the fixture's load() purges the cache that is being tested.
TEST_F(LayoutReaderTest, AFileIsReadOnceAndEachLoadBuildsAFreshTree) {
    const std::string name = "ui/test/read_once.ExportJson";
    writeText(name, R"({"version": 1, "root": {"kind": "Panel", "name": "root", "children": [
        {"kind": "Label", "name": "lbl_pot", "text": "Pot"}]}})");
    auto first = reader()->load(name);
    ASSERT_TRUE(first) << first.error().reason;
    EXPECT_TRUE(reader()->isCached(name));

    // With the file deleted and FileUtils' memory dropped, the second load can succeed only from
    // what the reader has kept.
    fs::remove(path(name));
    files()->purgeCachedEntries();
    auto second = reader()->load(name);
    ASSERT_TRUE(second) << second.error().reason;
    // Compares the pointers: the cache must hand out a new tree and not the first one again.
    EXPECT_NE(second->root, first->root);
    auto pot1 = need<Text>(first->root, "lbl_pot");
    auto pot2 = need<Text>(second->root, "lbl_pot");
    ASSERT_TRUE(pot1 && pot2);
    EXPECT_NE(pot1, pot2);
    // Changing one tree must show neither in the other nor, as the load after it checks, in the
    // structure of later trees.
    pot1->setString("changed");
    EXPECT_EQ(pot2->getString(), "Pot");
    EXPECT_EQ(reader()->load(name)->root->getChildrenCount(), 1u);

    reader()->purge();
    EXPECT_FALSE(reader()->isCached(name));
    // After the purge the reader has to go back to the disk, and the error proves that the file
    // was really gone during the second load.
    auto third = reader()->load(name);
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error().reason, name + ": file not found");
}

// The misspelt kind makes the first load fail. A failure that stayed in the cache would be
// returned again after the file is corrected, so the second load runs without a reader()->purge().
TEST_F(LayoutReaderTest, AFailedFileIsNotKeptSoAFixedOneLoads) {
    const std::string name = "ui/fixme.ExportJson";
    writeText(name, R"({"version": 1, "root": {"kind": "Buton"}})");
    EXPECT_FALSE(reader()->load(name));
    EXPECT_FALSE(reader()->isCached(name));
    writeText(name, R"({"version": 1, "root": {"kind": "Button"}})");
    auto r = reader()->load(name);
    EXPECT_TRUE(r) << r.error().reason;
    EXPECT_TRUE(reader()->isCached(name));
}

// Runs broken files through the reader and compares messages. A widget's path starts with the word
// root, whatever the root's own name, and goes on with the children's names joined by slashes; a
// child without a name appears by its index from 0, so the second one is [1].
TEST_F(LayoutReaderTest, BadFilesNameTheFileAndTheWidget) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // a part of the error, after the file name
    };
    auto file = [](const std::string& root) { return R"({"version": 1, "root": )" + root + "}"; };
    // Left open in the middle of the inner "children" array, so a case appends its widget and then
    // closes both panels with "]}]}". Its path becomes root/panel_top/ and the widget's name.
    const std::string top = R"({"kind": "Panel", "name": "root", "children": [{"kind": "Panel", "name": "panel_top",
                                "children": [)";
    // Keys inside a key are reported with dots and indexes, such as 'elements[1].fontSize'. Types
    // are not converted: 1 is no boolean and "2" no number. Syntax errors give the line, for
    // instance 3 for the stray comma after two line breaks.
    const Case cases[] = {
        {"not JSON", "{\n  \"version\": 1,\n  \"root\": {,\n}", ": not valid JSON at line 3"},
        {"empty", "", ": not valid JSON at line 1"},
        {"number beyond a double", file(R"({"kind": "Panel", "size": [1e104294967296, 11]})"),
         ": not valid JSON: a number is out of range"},
        {"not an object", "[1, 2]", ": the file must hold a JSON object"},
        {"root missing", R"({"version": 1})", ": no 'root' widget"},
        {"root not an object", R"({"version": 1, "root": []})", ": 'root' must be a widget object"},
        {"newer version", R"({"version": 2, "root": {"kind": "Panel"}})", ": version 2 is newer than this reader"},
        {"kind missing", file(R"({"name": "x"})"), ": widget 'root': 'kind' is missing"},
        {"unknown kind", file(top + R"({"kind": "Buton", "name": "btn_x"}]}]})"),
         ": widget 'root/panel_top/btn_x': unknown kind 'Buton'"},
        {"position of one number", file(top + R"({"kind": "Button", "name": "btn_x", "position": [1]}]}]})"),
         ": widget 'root/panel_top/btn_x': 'position' must be an array of two numbers"},
        {"position as text", file(R"({"kind": "Node", "position": "10,20"})"),
         ": widget 'root': 'position' must be an array of two numbers"},
        {"unnamed child",
         file(R"({"kind": "Panel", "children": [{"kind": "Node"}, {"kind": "Label", "fontSize": "big"}]})"),
         ": widget 'root/[1]': 'fontSize' must be a number"},
        {"child not an object", file(R"({"kind": "Panel", "children": [3]})"),
         ": widget 'root/[0]': a child must be a widget object"},
        {"children not an array", file(R"({"kind": "Panel", "children": {}})"),
         ": widget 'root': 'children' must be an array of widgets"},
        {"bool as a number", file(R"({"kind": "Node", "visible": 1})"),
         ": widget 'root': 'visible' must be true or false"},
        {"opacity out of range", file(R"({"kind": "Node", "opacity": 300})"),
         ": widget 'root': 'opacity' must be a whole number from 0 to 255"},
        {"short hex colour", file(R"({"kind": "Node", "color": "#12345"})"),
         ": widget 'root': 'color' must be [r, g, b]"},
        {"alpha where none is taken", file(R"({"kind": "Node", "color": [1, 2, 3, 4]})"),
         ": widget 'root': 'color' must be [r, g, b]"},
        {"unknown choice", file(R"({"kind": "Label", "hAlign": "middle"})"),
         R"(: widget 'root': 'hAlign' must be "left", "center" or "right")"},
        {"nested key", file(R"({"kind": "Label", "outline": {"size": "2"}})"),
         ": widget 'root': 'outline.size' must be a whole number from 0 to 64"},
        {"rich text element", file(R"({"kind": "RichText", "elements": [{"text": "a"}, {"fontSize": 0}]})"),
         ": widget 'root': 'elements[1].fontSize' must be a number above 0"},
        {"margin of three", file(R"({"kind": "Node", "layoutParameter": {"margin": [1, 2, 3]}})"),
         ": widget 'root': 'layoutParameter.margin' must be an array of four numbers"},
    };
    for (const auto& c : cases) {
        // One name serves all cases without a purge, because a file that fails is not kept.
        writeText("ui/x.ExportJson", c.text);
        auto r = reader()->load("ui/x.ExportJson");
        // Recorded without stopping, so one file that loads by mistake does not hide the other
        // cases. The continue also keeps error() from being read on a success.
        if (r) {
            ADD_FAILURE() << c.what << ": loaded";
            continue;
        }
        const std::string& why = r.error().reason;
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // the prefix.
        EXPECT_EQ(why.rfind("ui/x.ExportJson: ", 0), 0u) << c.what << ": " << why;
        // The expected part may be followed by more text, such as the parser's own detail, so it
        // is searched for and not compared whole.
        EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    }
}

// A picture that cannot be had costs only the picture when the reader is lenient and the whole
// load when it is strict. The message is the same in both modes and arrives as a warning or as the
// error.
TEST_F(LayoutReaderTest, AMissingPictureIsAWarningUnlessStrict) {
    // The file exists but does not decode, which must be told apart from a missing one: "cannot be
    // read" and not "not found".
    writeText("pics/broken.png", "not a picture");
    struct Case {
        const char* what;
        std::string widget;
        std::string message;  // after the file name
    };
    const Case cases[] = {
        {"missing file", R"({"kind": "ImageView", "name": "img_head", "image": "ui/missing.png"})",
         ": widget 'root/panel/img_head': picture 'ui/missing.png' not found"},
        {"unreadable file", R"({"kind": "ImageView", "name": "img_head", "image": "pics/broken.png"})",
         ": widget 'root/panel/img_head': picture 'pics/broken.png' cannot be read"},
        {"missing frame", R"({"kind": "ImageView", "name": "img_head", "image": "head.png", "resType": "frame"})",
         ": widget 'root/panel/img_head': sprite frame 'head.png' not found"},
        {"a button's pressed picture",
         R"({"kind": "Button", "name": "btn_sit", "normal": "pics/box.png", "pressed": "ui/sit_down.png"})",
         ": widget 'root/panel/btn_sit': picture 'ui/sit_down.png' not found"},
        {"a panel's background", R"({"kind": "Panel", "name": "bg", "backgroundImage": "ui/felt.png"})",
         ": widget 'root/panel/bg': picture 'ui/felt.png' not found"},
        {"a list's background", R"({"kind": "ListView", "name": "list", "backgroundImage": "ui/rows.png"})",
         ": widget 'root/panel/list': picture 'ui/rows.png' not found"},
    };
    for (bool strict : {false, true}) {
        for (const auto& c : cases) {
            // The assertions below are shared by twelve runs, six cases in two modes; the trace
            // adds the case and the mode to a failure's output.
            SCOPED_TRACE(std::string(c.what) + (strict ? ", strict" : ", lenient"));
            // Set before load(), whose purge makes the reader compile the file anew under this
            // mode and not reuse the result of the lenient round.
            reader()->setStrict(strict);
            auto r = load(R"({"kind": "Panel", "name": "root", "children": [{"kind": "Panel", "name": "panel",
                                  "children": [{"kind": "Label", "name": "lbl_other", "text": "x"}, )" +
                              c.widget + "]}]}",
                          "ui/pics.ExportJson");
            const std::string message = "ui/pics.ExportJson" + c.message;
            if (strict) {
                ASSERT_FALSE(r);
                EXPECT_EQ(r.error().reason, message);
            } else {
                ASSERT_TRUE(r) << r.error().reason;
                // Equality with a list of one also rules out repeated or additional warnings.
                EXPECT_EQ(r->warnings, std::vector<std::string>{message});
                // The rest of the screen is there, the widget too, without its picture.
                EXPECT_NE(findWidget(r->root, "lbl_other"), nullptr);
                // The label and the widget under test: a widget that lost its picture still stands
                // in the tree.
                EXPECT_EQ(findWidget(r->root, "panel")->getChildrenCount(), 2u);
            }
        }
    }
}

// Clones a hidden template with three children, then changes texts on the copy and reads them on
// the original. Anything shared between the two would show up there.
TEST_F(LayoutReaderTest, ACloneOfALoadedTemplateIsIndependent) {
    auto r = load(R"({"kind": "Panel", "name": "root", "children": [
        {"kind": "Panel", "name": "seat_tpl", "size": [120, 160], "position": [5, 6], "visible": false,
         "callbackName": "onSeat", "children": [
           {"kind": "ImageView", "name": "img_head", "image": "pics/box.png", "position": [60, 100]},
           {"kind": "Label", "name": "lbl_name", "text": "Empty", "fontSize": 22, "position": [60, 30]},
           {"kind": "Button", "name": "btn_sit", "normal": "pics/dot.png", "text": "Sit"}]}]})");
    ASSERT_TRUE(r) << r.error().reason;
    auto tpl = need<Layout>(r->root, "seat_tpl");
    ASSERT_NE(tpl, nullptr);
    auto seat = std::dynamic_pointer_cast<Layout>(tpl->clone());
    ASSERT_NE(seat, nullptr);
    // The template has a parent, but the copy starts without one, and the caller has to add it to
    // a tree.
    EXPECT_EQ(seat->getParent(), nullptr);
    // Names are copied too, so a clone placed beside its template shares them. Look a child up
    // from the clone itself, as done below.
    EXPECT_EQ(seat->getName(), "seat_tpl");
    EXPECT_EQ(seat->getWidgetKind(), "Panel");
    EXPECT_EQ(seat->getCallbackName(), "onSeat");
    EXPECT_EQ(seat->getContentSize(), Size(120, 160));
    EXPECT_EQ(seat->getPosition(), Vec2(5, 6));
    // A clone of a hidden template is hidden as well, until the caller shows it.
    EXPECT_FALSE(seat->isVisible());

    auto name = need<Text>(seat, "lbl_name");
    auto origName = need<Text>(tpl, "lbl_name");
    ASSERT_TRUE(name && origName);
    // The labels must be two objects; equal texts alone would not prove a deep copy.
    EXPECT_NE(name, origName);
    EXPECT_EQ(name->getFontSize(), 22);
    EXPECT_EQ(name->getPosition(), Vec2(60, 30));
    name->setString("Ann");
    EXPECT_EQ(origName->getString(), "Empty");

    auto sit = need<Button>(seat, "btn_sit");
    ASSERT_NE(sit, nullptr);
    EXPECT_EQ(sit->getTitleText(), "Sit");
    sit->setTitleText("Stand");
    // The title is set through the button and not through a child widget, so this checks that the
    // copy does not share the button's own title either.
    EXPECT_EQ(need<Button>(tpl, "btn_sit")->getTitleText(), "Sit");
    EXPECT_EQ(need<ImageView>(seat, "img_head")->getTextureFile(), "pics/box.png");
}

}  // namespace
