// The table-style registry: key lookup per style, styling by widget kind, restyling on a table
// style change and new card faces on a card style change.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include <filesystem>
#include <map>
#include "common/ET.h"
#include "common/Util.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/Scale9Sprite.h"
#include "eng/SdlRenderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/Text.h"
#include "global/OverlayFixture.h"
#include "modules/game/normalgame/components/UserSeatBtn.h"
#include "modules/game/normalgame/vokcomponents/TablePokerManager.h"
#include "res/GameColor.h"
#include "res/GameRes.h"

using namespace rarov;

namespace {

// Builds one registry per test and reaches it mostly through events. The two style numbers are
// plain fields: a test picks a style by writing the field and then dispatching the matching change
// event.
class TablePokerManagerTest : public test::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        // Both getters capture `this` and read the fields when they are called, so the registry
        // sees later writes to `tableStyle` and `pokerStyle`. It must not be used once the fixture
        // is gone.
        registry = TablePokerManager::create({[this] { return tableStyle; }, [this] { return pokerStyle; }});
    }
    void TearDown() override {
        registry.reset();
        OverlayFixture::TearDown();
    }
    // Puts a picture where `GameRes` names the key, as the art or an update would.
    std::string provide(const std::string& key) {
        // The lookup result is dereferenced unchecked, so `key` must be one that `GameRes` knows.
        const std::string rel = *rt->gameRes->get(key);
        const std::string source = director()->getFileUtils()->fullPathForFilename("ui/playgame/game_d.png");
        std::filesystem::create_directories((files.path() / rel).parent_path());
        std::filesystem::copy_file(source, files.path() / rel, std::filesystem::copy_options::overwrite_existing);
        // Makes the copy findable by its relative path, the form in which `GameRes` names
        // pictures. Unlike in `paint`, it need not win over a shipped file of the same name,
        // because callers compare paths and not pixels.
        director()->getFileUtils()->addSearchPath(files.str());
        return rel;
    }
    std::string addVariantFile(const std::string& key, int style) {
        return provide(GameRes::styleVariantKey(key, style));
    }
    // Puts a picture of one colour where `GameRes` names the key.
    std::string paint(const std::string& key, eng::Color4B c, int w, int h) {
        const std::string rel = *rt->gameRes->get(key);
        std::filesystem::create_directories((files.path() / rel).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        // A non-fatal check, because googletest's ASSERT macros return without a value and so
        // cannot be used in a function that returns a string.
        EXPECT_EQ(IMG_SavePNG(s, (files.path() / rel).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        // Ahead of the shipped art, which may have a picture of its own under the key.
        director()->getFileUtils()->addSearchPath(files.str(), true);
        return rel;
    }
    // Leaves out the ready-resource member of the arguments, so the registry has to look the key
    // up itself. Registration and first styling happen in this one dispatch.
    void style(const std::shared_ptr<eng::Node>& w, StyleKey key) {
        rt->zt.event.dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(TablePokerUpdateWidgetStyleArgs{w, std::move(key)});
    }
    // The event carries no style number: the registry asks its getter for it. The field must be
    // written before the dispatch, or the widgets would be restyled with the previous number.
    void changeTable(int s) {
        tableStyle = s;
        rt->zt.event.dispatch<ET::TABLE_POKER_CHANGE_TABLE>();
    }
    std::string path(const char* key) const { return *rt->gameRes->get(key); }
    eng::Color3B colour(const std::string& key) const { return *rt->gameColor->get(key); }
    static std::string textureOf(const eng::Sprite& s) { return s.getTexture() ? s.getTexture()->getPath() : ""; }
    // Texture paths may carry the search directory in front of the relative path from `GameRes`,
    // so the tail is compared. The length test comes first: with a `tail` longer than `s` the
    // subtraction would wrap round and `compare` would throw.
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

    test::TempDir files;
    int tableStyle = 0;
    int pokerStyle = 0;
    std::shared_ptr<TablePokerManager> registry;
};

TEST_F(TablePokerManagerTest, APictureKeyTakesItsStyleVariantOnlyWhenTheFileIsThere) {
    const std::string variant2 = addVariantFile("game_bg_portrait", 2);
    auto sprite = eng::Sprite::create();
    struct Case {
        const char* key;
        int style;
        std::optional<std::string> expected;
    } cases[] = {
        {"game_bg_portrait", 0, path("game_bg_portrait")},  // the default style never takes a variant
        {"game_bg_portrait", 2, variant2},
        {"game_bg_portrait", 1, path("game_bg_portrait")},  // variant listed, file missing
        {"img_narow", 2, path("img_narow")},                // no file for the variant either
        {"no_such_key", 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " in style " << c.style);
        auto res =
            TablePokerManager::resolve(*sprite, StyleKey(std::string(c.key)), c.style, *rt->gameRes, *rt->gameColor);
        if (!c.expected) {
            EXPECT_FALSE(res);
            continue;
        }
        ASSERT_TRUE(res);
        EXPECT_EQ(std::get<std::string>(*res), *c.expected);
    }
}

TEST_F(TablePokerManagerTest, AColourKeyTakesItsStyleEntryOrTheBaseColour) {
    // The widget kind decides what a plain key means: with a label it is looked up as a colour,
    // where the sprite in the test above made it a picture.
    auto label = eng::Label::createWithTTF("x", "Arial", 20);
    // Both are asked for in style 2. `title_color` has an entry of its own for it,
    // `title_color_2`; the second key expects its base colour back, which covers the fallback.
    const std::pair<const char*, eng::Color3B> cases[] = {
        {"title_color", colour("title_color_2")},
        {"lblTitle_RecordInDesk", colour("lblTitle_RecordInDesk")},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        auto res = TablePokerManager::resolve(*label, StyleKey(std::string(key)), 2, *rt->gameRes, *rt->gameColor);
        ASSERT_TRUE(res);
        EXPECT_EQ(std::get<eng::Color3B>(*res), expected);
    }
}

TEST_F(TablePokerManagerTest, EachKindOfWidgetTakesThePictureItsOwnWay) {
    // The files have to exist before `apply` runs, because a picture that cannot be loaded leaves
    // the widget as it was and the checks below would see the old paths.
    for (const char* key : {"game_player_bg", "img_bg", "img_checkbox_nor", "img_checkbox_checked"}) provide(key);
    const std::string pic = path("game_player_bg");
    auto sprite = eng::Sprite::create(path("img_bg"));
    auto nine = eng::Scale9Sprite::create(path("img_bg"));
    nine->setContentSize({300, 40});
    auto image = eng::ui::ImageView::create();
    auto panel = eng::ui::Layout::create();
    auto list = eng::ui::ListView::create();
    auto bar = eng::ui::LoadingBar::create(path("img_bg"), 37);
    auto button = eng::ui::Button::create(path("img_bg"));
    auto box = eng::ui::CheckBox::create(path("img_checkbox_nor"), path("img_bg"));
    auto text = eng::ui::Text::create("t", "Arial", 20);

    TablePokerManager::apply(sprite.get(), StyleRes(pic));
    EXPECT_TRUE(endsWith(textureOf(*sprite), pic));
    TablePokerManager::apply(nine.get(), StyleRes(pic));
    EXPECT_TRUE(endsWith(nine->getTexture()->getPath(), pic));
    EXPECT_EQ(nine->getContentSize(), eng::Size(300, 40));
    TablePokerManager::apply(image.get(), StyleRes(pic));
    EXPECT_EQ(image->getTextureFile(), pic);
    TablePokerManager::apply(panel.get(), StyleRes(pic));
    EXPECT_EQ(panel->getBackGroundImageFile(), pic);
    TablePokerManager::apply(list.get(), StyleRes(pic));
    EXPECT_EQ(list->getBackGroundImageFile(), pic);
    TablePokerManager::apply(bar.get(), StyleRes(pic));
    EXPECT_EQ(bar->getTextureFile(), pic);
    EXPECT_FLOAT_EQ(bar->getPercent(), 37);

    TablePokerManager::apply(button.get(), StyleRes(ButtonStyleRes{pic, eng::Color3B(1, 2, 3)}));
    EXPECT_EQ(button->getNormalFile(), pic);
    EXPECT_EQ(button->getPressedFile(), pic);
    EXPECT_EQ(button->getDisabledFile(), pic);
    EXPECT_EQ(button->getTitleColor(), eng::Color3B(1, 2, 3));

    // A member the record leaves out keeps its picture.
    TablePokerManager::apply(box.get(), StyleRes(CheckBoxStyleRes{path("img_checkbox_checked"), std::nullopt, pic}));
    EXPECT_EQ(box->getBackGroundFile(), path("img_checkbox_checked"));
    EXPECT_EQ(box->getFrontCrossFile(), pic);
    EXPECT_EQ(box->getBackGroundSelectedFile(), "");

    TablePokerManager::apply(text.get(), StyleRes(eng::Color3B(9, 8, 7)));
    EXPECT_EQ(text->getTextColor(), eng::Color4B(9, 8, 7, 255));

    // A picture that cannot be loaded changes nothing.
    TablePokerManager::apply(image.get(), StyleRes(std::string("ui/missing.png")));
    EXPECT_EQ(image->getTextureFile(), pic);
    TablePokerManager::apply(nullptr, StyleRes(pic));
}

TEST_F(TablePokerManagerTest, RegisteringTwiceKeepsOneEntryWithTheNewerKey) {
    for (const char* key : {"img_bg", "img_global_bg"}) provide(key);
    auto image = eng::ui::ImageView::create();
    style(image, std::string("img_bg"));
    // Same widget, new key: the existing entry has to be overwritten. With a second entry a later
    // table change would style the image twice, and the order of the list would decide the
    // picture.
    style(image, std::string("img_global_bg"));
    ASSERT_EQ(registry->getWidgetList().size(), 1u);
    EXPECT_EQ(std::get<std::string>(registry->getWidgetList()[0].res_key), "img_global_bg");
    EXPECT_EQ(image->getTextureFile(), path("img_global_bg"));

    // A ready picture styles without a lookup.
    rt->zt.event.dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(
        TablePokerUpdateWidgetStyleArgs{image, std::nullopt, StyleRes(path("img_bg"))});
    EXPECT_EQ(image->getTextureFile(), path("img_bg"));
    EXPECT_EQ(registry->getWidgetList().size(), 1u);
}

TEST_F(TablePokerManagerTest, ATableStyleChangeRestylesWhatIsRegisteredAndSkipsTheRest) {
    provide("img_bg");
    const std::string variant = addVariantFile("img_bg", 3);
    auto image = eng::ui::ImageView::create();
    auto button = eng::ui::Button::create(path("img_bg"));
    auto selected = eng::ui::Text::create("Tab 1", "Arial", 20);
    auto deselected = eng::ui::Text::create("Tab 2", "Arial", 20);
    auto gone = eng::ui::ImageView::create();
    style(image, std::string("img_bg"));
    style(button, ButtonStyleKey{"img_bg", "btn_cancel_color"});
    style(selected, std::string("tab_title_color"));
    style(deselected, std::string("tab_title_color"));
    style(gone, std::string("img_bg"));
    // The registry must not keep a widget alive: dropping the test's pointer ends it, and its
    // entry has to be gone after the next table change.
    gone.reset();
    // A tab that loses the selection leaves the registry and takes the plain grey.
    rt->zt.event.dispatch<ET::TABLE_POKER_REMOVE_WIDGET_STYLE>(TablePokerRemoveWidgetStyleArgs{deselected});
    const eng::Color3B grey = colour("tab_title_not_select_color");
    // Set by hand after the removal. Were the tab still registered, the change to style 3 would
    // paint over this grey.
    deselected->setTextColor(eng::Color4B(grey.r, grey.g, grey.b, 255));

    changeTable(3);
    // Five widgets were registered; one was removed and one has expired, so 5 - 2 = 3 stay: the
    // image, the button and the selected tab.
    EXPECT_EQ(registry->getWidgetList().size(), 3u);
    EXPECT_EQ(image->getTextureFile(), variant);
    EXPECT_EQ(button->getNormalFile(), variant);
    const eng::Color3B cancel = colour("btn_cancel_color_3");
    EXPECT_EQ(button->getTitleColor(), cancel);
    const eng::Color3B tab = colour("tab_title_color_3");
    EXPECT_EQ(selected->getTextColor(), eng::Color4B(tab.r, tab.g, tab.b, 255));
    EXPECT_EQ(deselected->getTextColor(), eng::Color4B(grey.r, grey.g, grey.b, 255));

    // Going back to style 0 brings the base picture back, so an entry has to hold the key and not
    // the path last shown.
    changeTable(0);
    EXPECT_EQ(image->getTextureFile(), path("img_bg"));
}

TEST_F(TablePokerManagerTest, AnEmptySeatsButtonFollowsTheStyleInTheLookItWasLastGiven) {
    std::map<std::string, std::string> variant;
    for (const char* key : {"playgame_sitdown_seat", "playgame_sitempty_seat"}) {
        provide(key);
        variant[key] = addVariantFile(key, 3);
    }
    auto seat = UserSeatBtn::create(SeatPlace{2});
    // Each look given again and again, then the other one.
    const struct {
        bool seated;
        int repeats;
        const char* key;
    } steps[] = {
        {false, 2, "playgame_sitdown_seat"}, {true, 3, "playgame_sitempty_seat"}, {false, 1, "playgame_sitdown_seat"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        // Repeating a look must add nothing. The steps make 2 + 3 + 1 calls here and one more each
        // below, nine in all, yet the registry ends with a single entry for the button.
        for (int i = 0; i < step.repeats; ++i) seat->updateSeatState(step.seated);
        EXPECT_EQ(seat->getNormalFile(), path(step.key));
        EXPECT_EQ(seat->isEnabled(), !step.seated);
        changeTable(3);
        EXPECT_EQ(seat->getNormalFile(), variant[step.key]);
        seat->updateSeatState(step.seated);
        EXPECT_EQ(seat->getNormalFile(), variant[step.key]);
        changeTable(0);
        EXPECT_EQ(seat->getNormalFile(), path(step.key));
    }
    EXPECT_EQ(registry->getWidgetList().size(), 1u);
}

// A layout root offered whole: the widgets in it that show a style-following picture follow the
// style from then on, at any depth; the others keep their pictures.
TEST_F(TablePokerManagerTest, AnOfferedLayoutFollowsTheStyleInTheWidgetsThatShowAStyledPicture) {
    provide("img_bg");
    provide("img_line");
    const std::string bgVariant = addVariantFile("img_bg", 2);
    const std::string lineVariant = addVariantFile("img_line", 2);
    auto root = eng::ui::Layout::create();
    auto box = eng::ui::Layout::create();
    auto plate = eng::ui::ImageView::create(path("img_bg"));
    auto line = eng::ui::ImageView::create(path("img_line"));
    // Shows a picture that `GameRes` names but that does not follow the style, which is why it
    // must stay out of the registry.
    auto dealer = eng::ui::ImageView::create(path("dealer"));
    auto close = eng::ui::Button::create(path("img_bg"));
    root->addChild(box);
    box->addChild(plate);
    plate->addChild(line);
    box->addChild(dealer);
    root->addChild(close);
    TablePokerUpdateWidgetStyleArgs offer;
    // `gui` alone is set, without key or resource. That is what marks the call as an offer: the
    // registry works out the keys from the pictures the widgets show.
    offer.gui = root;
    rt->zt.event.dispatch<ET::TABLE_POKER_UPDATE_WIDGET_STYLE>(offer);
    // Of six widgets three are entered: `plate`, `line` and `close`. `root` and `box` have no
    // picture, and the dealer's does not follow the style.
    EXPECT_EQ(registry->getWidgetList().size(), 3u);

    changeTable(2);
    EXPECT_EQ(plate->getTextureFile(), bgVariant);
    EXPECT_EQ(line->getTextureFile(), lineVariant);
    EXPECT_EQ(close->getNormalFile(), bgVariant);
    EXPECT_EQ(dealer->getTextureFile(), path("dealer"));
    EXPECT_EQ(box->getBackGroundImageFile(), "") << "a panel without a picture gets none";
    changeTable(0);
    EXPECT_EQ(plate->getTextureFile(), path("img_bg"));
    EXPECT_EQ(line->getTextureFile(), path("img_line"));
}

// What a player sees of a restyled list: the style's background behind the rows, the rows over it.
// With RAROV_SNAPSHOT_DIR set, both styles are also written there as PNG files.
TEST_F(TablePokerManagerTest, ARestyledListShowsTheStylesBackgroundBehindItsRows) {
    constexpr int kSide = 200;
    // Frame and design size are equal, so the scale is 1 and a design unit is one window pixel;
    // the coordinates read back below rely on that.
    director()->setFrameSize(eng::Size(kSide, kSide));
    director()->setDesignResolutionSize(eng::Size(kSide, kSide), eng::ResolutionPolicy::ShowAll);
    auto renderer = eng::SdlRenderer::createOffscreen(kSide, kSide);
    ASSERT_NE(renderer, nullptr);
    // The director gets a bare pointer while the local variable owns the renderer. The last line
    // of the test takes it back before the renderer is destroyed.
    director()->setRenderer(renderer.get());
    const eng::Color4B base(180, 40, 40, 255), purple(110, 40, 160, 255), row(240, 240, 240, 255);
    paint("img_list_bg", base, kSide, kSide);
    paint(GameRes::styleVariantKey("img_list_bg", 3), purple, kSide, kSide);

    auto list = eng::ui::ListView::create();
    list->setAnchorPoint({0, 0});
    list->setContentSize({kSide, kSide});
    for (int i = 0; i < 2; ++i) {
        auto item = eng::ui::Layout::create();
        item->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::Solid);
        item->setBackGroundColor(eng::Color3B(row.r, row.g, row.b));
        item->setContentSize({kSide, 40});
        list->pushBackCustomItem(item);
    }
    list->setItemsMargin(20);
    scene->addChild(list);
    style(list, std::string("img_list_bg"));

    // Window pixels, y down: the first row covers 0..40 from the top, the gap 40..60.
    auto shows = [&](const char* name) {
        director()->drawScene();
        if (const char* dirName = std::getenv("RAROV_SNAPSHOT_DIR"); dirName && *dirName) {
            std::filesystem::create_directories(dirName);
            EXPECT_TRUE(renderer->saveScreenshot((std::filesystem::path(dirName) / name).string()));
        }
        // At x = 100, y = 50 is the middle of the gap and y = 20 the middle of the first row. Both
        // are read after the draw, from the same frame.
        return std::pair{renderer->readPixel(100, 50), renderer->readPixel(100, 20)};
    };
    auto [gap, onRow] = shows("list_style_0.png");
    EXPECT_EQ(gap, base);
    EXPECT_EQ(onRow, row);
    changeTable(3);
    std::tie(gap, onRow) = shows("list_style_3.png");
    EXPECT_EQ(gap, purple);
    EXPECT_EQ(onRow, row);
    EXPECT_EQ(list->getBackGroundImageFile(), *rt->gameRes->get(GameRes::styleVariantKey("img_list_bg", 3)));
    director()->setRenderer(nullptr);
}

TEST_F(TablePokerManagerTest, ACardStyleChangeTurnsFaceUpCardsOnlyAndAtOnce) {
    struct Card {
        std::shared_ptr<eng::Sprite> node;
        std::optional<int> value;
        bool dealing = false;
    };
    const std::string back = provide("img_bg");
    // Complete from the start: the loop below hands out pointers into this vector, and adding an
    // element could move the cards and leave those pointers dangling.
    std::vector<Card> cards{{eng::Sprite::create(back), 48},  // ace of hearts
                            {eng::Sprite::create(back), 5},   // a two
                            {eng::Sprite::create(back), -1},  // face down
                            {eng::Sprite::create(back), std::nullopt},
                            {eng::Sprite::create(back), 20, true}};  // being dealt
    for (auto& c : cards) {
        Card* card = &c;
        // The closures read the card when they are called, so a change to `value` or `dealing`
        // after the insert is still seen.
        rt->zt.event.dispatch<ET::TABLE_POKER_INSERT_CARD>(
            TablePokerInsertCardArgs{c.node, [card] { return card->value; }, [card] { return card->dealing; }});
    }
    auto goneCard = eng::Sprite::create(back);
    // Inserted without getters and freed before the change. Its node no longer exists then, so the
    // registry has to drop the entry.
    rt->zt.event.dispatch<ET::TABLE_POKER_INSERT_CARD>(TablePokerInsertCardArgs{goneCard});
    goneCard.reset();

    pokerStyle = 2;
    rt->zt.event.dispatch<ET::TABLE_POKER_CHANGE_CARD>();
    EXPECT_EQ(registry->getCardList().size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        // Indices 0 and 1 hold a value and are not being dealt. Index 2 has -1, index 3 has no
        // value and index 4 is still dealing, so these three keep the back.
        const bool faceUp = i < 2;
        const std::string expected = faceUp ? *Util::getCardFileName(*rt->gameRes, cards[i].value, 2) : back;
        EXPECT_TRUE(endsWith(textureOf(*cards[i].node), expected)) << textureOf(*cards[i].node);
    }
    // The dealt card has turned over: the next change gives it its face too.
    cards[4].dealing = false;
    pokerStyle = 1;
    rt->zt.event.dispatch<ET::TABLE_POKER_CHANGE_CARD>();
    EXPECT_TRUE(endsWith(textureOf(*cards[4].node), *Util::getCardFileName(*rt->gameRes, 20, 1)));
}

TEST_F(TablePokerManagerTest, HandlersOfAGoneRegistryDoNothing) {
    auto image = eng::ui::ImageView::create();
    registry.reset();
    style(image, std::string("img_bg"));
    rt->zt.event.dispatch<ET::TABLE_POKER_CHANGE_TABLE>();
    EXPECT_EQ(image->getTextureFile(), "");
    // Shows that destroying the registry does not unsubscribe its handlers; otherwise the empty
    // path above would prove nothing.
    EXPECT_TRUE(rt->zt.event.hasEvent(ET::TABLE_POKER_CHANGE_CARD));

    auto second = TablePokerManager::create();
    // `removeEvent` has to clear all five events, with no handler left over from the first
    // registry either: `hasEvent` is expected to be false for each id.
    second->removeEvent();
    for (int id : {ET::TABLE_POKER_UPDATE_WIDGET_STYLE, ET::TABLE_POKER_REMOVE_WIDGET_STYLE,
                   ET::TABLE_POKER_INSERT_CARD, ET::TABLE_POKER_CHANGE_TABLE, ET::TABLE_POKER_CHANGE_CARD})
        EXPECT_FALSE(rt->zt.event.hasEvent(id));
}

}  // namespace
