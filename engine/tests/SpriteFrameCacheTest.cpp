// The sprite frame cache: our JSON sheets in both forms, lookup by name and by numbered pattern,
// problems reported per frame, removal, and reloading after the files changed on disk.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "support/TestSupport.h"

using namespace eng;
using namespace eng::test;
namespace fs = std::filesystem;

namespace {

// Four 10x10 cells side by side, each its own colour.
const Color4B kCell[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// Builds the members of a sheet's "frames" object without the braces, which the caller adds. Cell
// i becomes prefix_0i.png at x = i * 10, so "walk" and i = 2 give "walk_02.png" with x 20, y 0 and
// size 10x10. That matches the order of kCell, one cell per colour.
std::string cellFrames(const std::string& prefix) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        char name[64];
        // The text around the prefix takes up to 46 characters, so a prefix of up to 17 fits in
        // the 64 bytes with the closing zero. A longer one would be cut by snprintf and leave
        // broken JSON.
        std::snprintf(name, sizeof name, "\"%s_%02d.png\": {\"x\": %d, \"y\": 0, \"w\": 10, \"h\": 10}", prefix.c_str(),
                      i, i * 10);
        // The comma goes in front of each entry but the first, because JSON allows none after the
        // last.
        out += (i ? ", " : "") + std::string(name);
    }
    return out;
}

// The Director and the frame cache are singletons shared by the whole test program, so both are
// reset before and after each test. Otherwise frames or search paths of one test could decide
// lookups in the next.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        cache()->reset();
        // Added after the reset, so that it belongs to the state the test runs with. It lets tests
        // name sheets relative to the temporary folder, as in "atlas/walk.json".
        Director::getInstance()->getFileUtils()->addSearchPath(dir.root());
    }
    void TearDown() override {
        cache()->reset();
        Director::getInstance()->reset();
    }
    static SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }

    // A 40x20 sheet of four cells in a sub-folder, its picture named relative to the sheet.
    void writeWalkSheet() {
        // x / 10 picks the cell's colour and stays within kCell's four entries only while the
        // picture is at most 40 wide. The frames use the upper 10 rows; the lower 10 belong to no
        // frame.
        dir.writePng("atlas/walk.png", 40, 20, [](int x, int) { return kCell[x / 10]; });
        dir.writeText("atlas/walk.json", "{\"image\": \"walk.png\", \"frames\": {" + cellFrames("walk") + "}}");
    }

    // A member rather than a local, so the folder object outlives TearDown and is still there
    // while the caches are reset.
    test::TempDir dir{"eng_sfc_"};
};

TEST_F(SpriteFrameCacheTest, SheetFramesAreFoundByNameWithTheirRectangles) {
    writeWalkSheet();
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json")) << cache()->lastError();
    EXPECT_TRUE(cache()->isFileLoaded("atlas/walk.json"));
    EXPECT_EQ(cache()->size(), 4u);

    for (int i = 0; i < 4; ++i) {
        std::string name = "walk_0" + std::to_string(i) + ".png";
        auto f = cache()->getSpriteFrameByName(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getRect(), Rect(i * 10.0f, 0, 10, 10)) << name;
        Vec2 o = f->getRect().origin;
        // Reads the middle of the cell through the frame's own rectangle: frame 2 starts at x 20,
        // so pixel (25, 5) must be blue. A rectangle shifted by a cell would give a neighbour's
        // colour.
        EXPECT_EQ(f->getTexture()->getPixel(int(o.x) + 5, int(o.y) + 5), kCell[i]) << name;
    }
    // All frames of a sheet share its one texture.
    EXPECT_EQ(cache()->getSpriteFrameByName("walk_00.png")->getTexture(),
              cache()->getSpriteFrameByName("walk_03.png")->getTexture());
    EXPECT_EQ(cache()->getSpriteFrameByName("walk_04.png"), nullptr);

    // The frame's rectangle carries over to the sprite: cell 2 starts at 2 * 10 = 20, and the
    // content size is that of the cell, not of the 40x20 picture.
    auto sprite = createSpriteWithFrameName("walk_02.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    EXPECT_EQ(sprite->getTextureRect(), Rect(20, 0, 10, 10));
    EXPECT_EQ(createSpriteWithFrameName("nope.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, PatternLookupListsFramesInOrderOrNamesTheMissingOne) {
    writeWalkSheet();
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json"));
    auto cell = cache()->getSpriteFrameByName("walk_00.png");
    // One frame is registered under four more names, without a sheet. The img names take a plain
    // %d from one digit to two, and "p%_1.png" holds a real percent sign, which a pattern has to
    // write as %%.
    for (const char* name : {"img_9.png", "img_10.png", "img_11.png", "p%_1.png"}) cache()->addSpriteFrame(cell, name);

    // The lookup covers the numbers first to first + count - 1, and reverse turns the result
    // round. A non-empty missing marks a case that must fail, with that name reported.
    struct Case {
        const char* pattern;
        int first, count;
        bool reverse;
        std::vector<std::string> expected;  // empty: the lookup fails
        std::string missing;
    };
    const Case cases[] = {
        {"walk_%02d.png", 0, 4, false, {"walk_00.png", "walk_01.png", "walk_02.png", "walk_03.png"}, ""},
        {"walk_%02d.png", 0, 4, true, {"walk_03.png", "walk_02.png", "walk_01.png", "walk_00.png"}, ""},
        {"walk_%02d.png", 1, 2, false, {"walk_01.png", "walk_02.png"}, ""},
        {"img_%d.png", 9, 3, false, {"img_9.png", "img_10.png", "img_11.png"}, ""},
        {"p%%_%d.png", 1, 1, false, {"p%_1.png"}, ""},
        {"walk_%02d.png", 2, 3, false, {}, "walk_04.png"},
        {"walk_%02d.png", 2, 3, true, {}, "walk_04.png"},
        {"walk_%d.png", 0, 1, false, {}, "walk_0.png"},
        {"walk_%03d.png", 0, 1, false, {}, "walk_000.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " from " + std::to_string(c.first) + (c.reverse ? " reversed" : ""));
        // Starts with a wrong value, so a successful lookup has to clear it and a failing one has
        // to overwrite it.
        std::string missing = "stale";
        // One gap empties the whole result: from 2 with count 3 the names are walk_02, walk_03 and
        // walk_04, and although the first two exist no frame is returned.
        auto frames = cache()->getSpriteFramesByPattern(c.pattern, c.first, c.count, c.reverse, &missing);
        ASSERT_EQ(frames.size(), c.expected.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], cache()->getSpriteFrameByName(c.expected[i])) << c.expected[i];
        EXPECT_EQ(missing, c.missing);
        if (!c.missing.empty()) {
            EXPECT_NE(cache()->lastError().find(c.missing), std::string::npos) << cache()->lastError();
        } else {
            // The table lists the succeeding lookups before the failing ones, so the error list is
            // read here before a lookup in this test has failed.
            EXPECT_TRUE(cache()->getErrors().empty()) << cache()->lastError();
        }
    }
}

// The accepted field is %d or a zero-padded width such as %02d. Refused here are other
// conversions, a missing or second field, a width without its zero, a zero without a width, flags,
// length modifiers and a three-digit width. Given to printf with an int, %s and %n would treat the
// number as a pointer.
TEST_F(SpriteFrameCacheTest, PatternsWithoutExactlyOneIntegerFieldAreRefused) {
    // The frame exists, so "a_1.png" used as a pattern is refused for having no field and not
    // because the name is unknown.
    cache()->addSpriteFrame(SpriteFrame::create(nullptr, Rect(0, 0, 1, 1)), "a_1.png");
    for (const char* pattern : {"a_%s.png", "a_1.png", "a_%d_%d.png", "a_%5d.png", "a_%x.png", "a_%", "a_%0d.png",
                                "a_%n.png", "a_%-2d.png", "a_%0123d.png", "a_%ld.png"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(SpriteFrameCache::formatFrameName(pattern, 1), std::nullopt);
        std::string missing = "stale";
        EXPECT_TRUE(cache()->getSpriteFramesByPattern(pattern, 1, 1, false, &missing).empty());
        // No name could be formed from the pattern, so none is reported missing; the error text
        // quotes the pattern instead.
        EXPECT_EQ(missing, "");
        EXPECT_NE(cache()->lastError().find(pattern), std::string::npos) << cache()->lastError();
    }
}

// The width is a minimum and counts the minus sign: 123 in %02d stays 123, and -5 in %03d becomes
// -05. A two-digit width such as %010d is still accepted.
TEST_F(SpriteFrameCacheTest, PatternFieldsFormatLikePrintf) {
    struct Case {
        const char* pattern;
        int value;
        const char* name;
    } cases[] = {
        {"f_%d.png", 7, "f_7.png"},
        {"f_%d.png", -3, "f_-3.png"},
        {"f_%02d.png", 7, "f_07.png"},
        {"f_%02d.png", 123, "f_123.png"},
        {"f_%03d.png", -5, "f_-05.png"},
        {"%04d", 42, "0042"},
        {"%d%%", 50, "50%"},
        {"f_%010d", 1, "f_0000000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(SpriteFrameCache::formatFrameName(c.pattern, c.value), c.name) << c.pattern;
}

// Such a sheet has no shared "image"; each entry names its own file and the frame takes that
// picture's full size. The two sizes differ and neither is square, so swapped pictures or swapped
// sides would show.
TEST_F(SpriteFrameCacheTest, OnePicturePerFrameSheetsTakeEachPictureWhole) {
    dir.writePng("pics/red.png", 6, 4, [](int, int) { return kCell[0]; });
    dir.writePng("pics/blue.png", 3, 5, [](int, int) { return kCell[2]; });
    dir.writeText("loose.json",
                  R"({"frames": {"red.png": {"file": "pics/red.png"}, "blue.png": {"file": "pics/blue.png"}}})");
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("loose.json")) << cache()->lastError();

    auto red = cache()->getSpriteFrameByName("red.png");
    auto blue = cache()->getSpriteFrameByName("blue.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(red->getRect(), Rect(0, 0, 6, 4));
    EXPECT_EQ(blue->getRect(), Rect(0, 0, 3, 5));
    EXPECT_EQ(red->getTexture()->getPixel(2, 2), kCell[0]);
    EXPECT_EQ(blue->getTexture()->getPixel(1, 1), kCell[2]);
}

TEST_F(SpriteFrameCacheTest, BadFramesAreSkippedAndReportedWithTheirFile) {
    dir.writePng("bad.png", 40, 20, [](int x, int) { return kCell[x / 10]; });
    // The picture is 40x20. good.png ends exactly on both edges (30 + 10 = 40, 10 + 10 = 20) and
    // is valid, while beyond.png reaches 45 across and below.png reaches 25 down.
    dir.writeText("bad.json", R"({"image": "bad.png", "frames": {
        "good.png":     {"x": 30, "y": 10, "w": 10, "h": 10},
        "beyond.png":   {"x": 35, "y": 0, "w": 10, "h": 10},
        "below.png":    {"x": 0, "y": 15, "w": 10, "h": 10},
        "negative.png": {"x": -1, "y": 0, "w": 10, "h": 10},
        "empty.png":    {"x": 0, "y": 0, "w": 0, "h": 10},
        "noHeight.png": {"x": 0, "y": 0, "w": 10},
        "text.png":     {"x": "0", "y": 0, "w": 10, "h": 10},
        "lost.png":     {"file": "nowhere.png"}
    }})");
    auto added = cache()->addSpriteFramesWithFile("bad.json");
    // The call reports failure as soon as some frame is bad, yet the usable frames stay in the
    // cache, as good.png shows below.
    ASSERT_FALSE(added);
    // The reason holds every problem.
    EXPECT_EQ(added.error().reason, cache()->lastError());

    ASSERT_NE(cache()->getSpriteFrameByName("good.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("good.png")->getRect(), Rect(30, 10, 10, 10));
    const auto& errors = cache()->getErrors();
    EXPECT_EQ(errors.size(), 7u) << cache()->lastError();
    for (const char* name :
         {"beyond.png", "below.png", "negative.png", "empty.png", "noHeight.png", "text.png", "lost.png"}) {
        EXPECT_EQ(cache()->getSpriteFrameByName(name), nullptr) << name;
        // The frame's name and the sheet's full path must stand in the same message; finding them
        // in two different ones does not count.
        bool reported = false;
        for (const auto& e : errors)
            reported =
                reported || (e.find(name) != std::string::npos && e.find(dir.path("bad.json")) != std::string::npos);
        EXPECT_TRUE(reported) << name << " in: " << cache()->lastError();
    }
}

// Each failure has to name the file at fault. noimage.json parses but its picture is absent, so
// the picture is named; noframes.json has the same absent picture, yet the sheet itself is named
// for lacking frames.
TEST_F(SpriteFrameCacheTest, UnusableSheetsFailNamingTheFile) {
    dir.writeText("broken.json", "{\"image\": \"walk.png\", \"frames\": ");
    dir.writeText("noimage.json", R"({"image": "absent.png", "frames": {"a.png": {"x":0,"y":0,"w":1,"h":1}}})");
    dir.writeText("noframes.json", R"({"image": "absent.png"})");
    struct Case {
        const char* file;
        const char* mentions;
    } cases[] = {
        {"missing.json", "missing.json"},
        {"broken.json", "broken.json"},
        {"noimage.json", "absent.png"},
        {"noframes.json", "noframes.json"},
    };
    for (const auto& c : cases) {
        auto added = cache()->addSpriteFramesWithFile(c.file);
        ASSERT_FALSE(added) << c.file;
        EXPECT_NE(added.error().reason.find(c.mentions), std::string::npos) << added.error().reason;
        EXPECT_FALSE(cache()->isFileLoaded(c.file));
    }
    EXPECT_EQ(cache()->size(), 0u);
}

TEST_F(SpriteFrameCacheTest, PurgeThenReloadReadsTheChangedFiles) {
    const Color4B kBefore{200, 10, 10, 255}, kAfter{10, 10, 200, 255};
    dir.writePng("atlas/walk.png", 40, 20, [&](int, int) { return kBefore; });
    dir.writeText("atlas/walk.json", "{\"image\": \"walk.png\", \"frames\": {" + cellFrames("walk") + "}}");
    // Looks the frame up afresh on each call and keeps no reference, so the test itself does not
    // hold the old texture. Pixel (12, 3) is in texture coordinates, inside cell 1. A missing
    // frame gives transparent black, which equals neither colour.
    auto pixel = [&] {
        auto f = cache()->getSpriteFrameByName("walk_01.png");
        return f ? f->getTexture()->getPixel(12, 3) : Color4B(0, 0, 0, 0);
    };
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json"));
    EXPECT_EQ(pixel(), kBefore);

    dir.writePng("atlas/walk.png", 40, 20, [&](int, int) { return kAfter; });
    // A loaded sheet is not read again on its own.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json"));
    EXPECT_EQ(pixel(), kBefore);

    cache()->purge();
    EXPECT_EQ(cache()->size(), 0u);
    // The texture cache holds the picture separately from the frames. It has to be swept after the
    // purge, since a texture still held by a frame counts as used, and before the reload, which
    // could otherwise get the old picture back.
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json")) << cache()->lastError();
    EXPECT_EQ(pixel(), kAfter);
}

TEST_F(SpriteFrameCacheTest, RemovalTakesOnlyWhatItNames) {
    writeWalkSheet();
    dir.writePng("pics/red.png", 2, 2, [](int, int) { return kCell[0]; });
    dir.writeText("loose.json", R"({"frames": {"red.png": {"file": "pics/red.png"}}})");
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("loose.json"));
    // The same frame under a second name that no sheet lists, so removing a sheet's frames must
    // leave it alone.
    cache()->addSpriteFrame(cache()->getSpriteFrameByName("red.png"), "own.png");

    // A removed frame makes its sheet count as not loaded, so loading it again restores it.
    EXPECT_TRUE(cache()->removeSpriteFrameByName("walk_01.png"));
    EXPECT_FALSE(cache()->removeSpriteFrameByName("walk_01.png"));
    EXPECT_FALSE(cache()->isFileLoaded("atlas/walk.json"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("atlas/walk.json"));
    EXPECT_NE(cache()->getSpriteFrameByName("walk_01.png"), nullptr);

    cache()->removeSpriteFramesFromFile("atlas/walk.json");
    EXPECT_EQ(cache()->getSpriteFrameByName("walk_00.png"), nullptr);
    EXPECT_FALSE(cache()->isFileLoaded("atlas/walk.json"));
    EXPECT_NE(cache()->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_NE(cache()->getSpriteFrameByName("own.png"), nullptr);

    // A frame held outside the cache survives the sweep of unused ones.
    auto held = cache()->getSpriteFrameByName("own.png");
    // Nothing but the cache holds this frame once the statement ends, so the sweep must drop it.
    cache()->addSpriteFrame(SpriteFrame::create(nullptr, Rect(0, 0, 1, 1)), "loose_end.png");
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->getSpriteFrameByName("loose_end.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("own.png"), held);
}

}  // namespace
