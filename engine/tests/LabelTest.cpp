/*
 * Checks how font names become open fonts, and how labels are measured, rasterised and placed as a
 * textured quad. The fixture resets the shared director and font registry before a test runs, so
 * aliases, open fonts and the resource root do not carry over. Most tests build a label, change it
 * through its setters, then read its size or its texture. Drawing goes into a recording renderer,
 * and the checks compare the captured vertices, or scan the texture's pixels for ink. Asking a
 * label for its texture brings the pixels up to date without a draw, so render counts must be read
 * before that call when a test wants to see measuring alone.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/FontRegistry.h"
#include "eng/Label.h"
#include "eng/NullRenderer.h"
#include "eng/Texture.h"

using namespace eng;

namespace {

// Relative to the resource root that SetUp sets. The registry is expected to return these same
// strings from resolveFontFile, so they serve both as input and as expected output.
const char* kDejaVu = "fonts/DejaVuSans.ttf";
const char* kLiberation = "fonts/LiberationSans-Regular.ttf";
const char* kLiberationBold = "fonts/LiberationSans-Bold.ttf";

// Keeps what was drawn so a test can check where the text quad lands.
class RecordingRenderer : public NullRenderer {
public:
    struct Draw {
        // Borrowed from the label that was drawn; the tests only compare the address.
        Texture* texture;
        // A copy, because the array handed to drawTriangles need not outlive that call.
        std::vector<Vertex> vertices;
    };
    std::vector<Draw> draws;

    // Keeps the n vertices and drops the indices, so the tests see corners and their order but not
    // how they form triangles.
    void drawTriangles(Texture* texture, const Vertex* v, int n, const int*, int) override {
        draws.push_back({texture, std::vector<Vertex>(v, v + n)});
    }

    // Bounds of the last quad's corners.
    Rect lastBounds() const {
        // At least one draw must have been recorded, since back() on an empty vector is undefined.
        // The bounds start from the first vertex rather than from zero, so a quad from x 4 to x 34
        // gives x 4 and width 30.
        const auto& v = draws.back().vertices;
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (const auto& p : v) {
            x0 = std::min(x0, p.position.x);
            x1 = std::max(x1, p.position.x);
            y0 = std::min(y0, p.position.y);
            y1 = std::max(y1, p.position.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

// Ink means more than half opaque, so the faint antialiased edge of a glyph does not count. Alpha
// 129 is ink and 128 is not.
bool inked(Color4B c) { return c.a > 128; }

// Inked columns of texture rows [row0, row1), as [first, last]; {-1, -1} when blank.
std::pair<int, int> inkColumns(const Texture& t, int row0, int row1) {
    // The result is the union over the rows: ink in columns 5 to 9 of one row and 3 to 7 of the
    // next gives {3, 9}. A first of -1 means that no ink has been found yet.
    int first = -1, last = -1;
    for (int y = row0; y < row1; ++y) {
        for (int x = 0; x < t.getPixelsWide(); ++x) {
            if (!inked(t.getPixel(x, y))) continue;
            if (first < 0 || x < first) first = x;
            last = std::max(last, x);
        }
    }
    return {first, last};
}

int inkedPixelCount(const Texture& t) {
    int n = 0;
    for (int y = 0; y < t.getPixelsHigh(); ++y)
        for (int x = 0; x < t.getPixelsWide(); ++x) n += inked(t.getPixel(x, y));
    return n;
}

// Also the fixture behind the FontRegistryTest alias, so both suites share this setup while their
// tests are reported under separate names.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // Set after the director's reset and before a font is asked for, because font paths are
        // looked up under this root.
        Director::getInstance()->getFileUtils()->setDefaultResourceRoot(ENG_TEST_RES_DIR);
        FontRegistry::getInstance()->reset();
    }
    // Leaves no font open and no test alias behind, for example "Arial" pointed at the bold file.
    void TearDown() override { FontRegistry::getInstance()->reset(); }

    // Builds a label in DejaVu Sans. A zero in dims leaves that axis to follow the text, so
    // Size(150, 0) wraps at 150 and lets the height grow.
    static std::shared_ptr<Label> make(const std::string& text, float size = 24, Size dims = Size(0, 0),
                                       TextHAlignment h = TextHAlignment::Left,
                                       TextVAlignment v = TextVAlignment::Top) {
        return Label::createWithTTF(text, kDejaVu, size, dims, h, v);
    }
};

using FontRegistryTest = LabelTest;

}  // namespace

// ---- font registry -----------------------------------------------------------------------------

TEST_F(FontRegistryTest, NamesResolveToShippedFonts) {
    struct Case {
        std::string name;
        std::string file;
        // Family and style are read from the opened font itself, so they show which file was
        // really loaded and not just which name was resolved.
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {"Arial", kLiberation, "Liberation Sans", "Regular"},
        {"arial", kLiberation, "Liberation Sans", "Regular"},
        {"Helvetica", kLiberation, "Liberation Sans", "Regular"},
        {"Arial Bold", kLiberationBold, "Liberation Sans", "Bold"},
        {"Arial-BoldMT", kLiberationBold, "Liberation Sans", "Bold"},
        {"Comic Sans MS", kDejaVu, "DejaVu Sans", "Book"},
        {"", kDejaVu, "DejaVu Sans", "Book"},
        {"fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSans-Bold.ttf", "DejaVu Sans", "Bold"},
        // A font file that is not shipped still opens the default font.
        {"fonts/NotShipped.otf", "fonts/NotShipped.otf", "DejaVu Sans", "Book"},
    };
    auto* reg = FontRegistry::getInstance();
    auto* files = Director::getInstance()->getFileUtils();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reg->resolveFontFile(c.name), c.file);
        std::string expectedPath = files->fullPathForFilename(c.file);
        // A path that is not shipped still resolves to itself, but has no full path. For
        // "fonts/NotShipped.otf" the lookup comes back empty and the expected path becomes that of
        // the default font.
        if (expectedPath.empty()) expectedPath = files->fullPathForFilename(kDejaVu);
        EXPECT_EQ(reg->fullPathForFont(c.name), expectedPath);
        TTF_Font* f = reg->openFont(c.name, 20);
        // Stops the test here on null, as the SDL_ttf calls below need a valid font.
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(TTF_FontFaceFamilyName(f), c.family);
        EXPECT_STREQ(TTF_FontFaceStyleName(f), c.style);
    }
}

TEST_F(FontRegistryTest, AliasesAreAddedAndResetRestoresDefaults) {
    auto* reg = FontRegistry::getInstance();
    reg->registerAlias("Table Font", "fonts/DejaVuSans-Bold.ttf");
    // Replaces an alias that the registry already has, so the reset below must both drop an added
    // name and restore a changed one.
    reg->registerAlias("Arial", kLiberationBold);
    // Registered as "Table Font" and looked up in lower case: alias lookup ignores case.
    EXPECT_EQ(reg->resolveFontFile("table font"), "fonts/DejaVuSans-Bold.ttf");
    EXPECT_EQ(reg->resolveFontFile("Arial"), kLiberationBold);

    reg->reset();
    // Once its alias is gone the name is unknown, and unknown names resolve to the default font.
    EXPECT_EQ(reg->resolveFontFile("Table Font"), kDejaVu);
    EXPECT_EQ(reg->resolveFontFile("Arial"), kLiberation);
}

TEST_F(FontRegistryTest, FontsAreOpenedOncePerFileSizeAndOutline) {
    auto* reg = FontRegistry::getInstance();
    TTF_Font* a = reg->openFont("Arial", 20);
    EXPECT_EQ(reg->openFont("Helvetica", 20), a);  // same file
    // Naming the file directly, with an outline of 0, reaches the same entry as the alias with the
    // outline left out.
    EXPECT_EQ(reg->openFont(kLiberation, 20, 0), a);
    TTF_Font* bigger = reg->openFont("Arial", 30);
    TTF_Font* outlined = reg->openFont("Arial", 20, 2);
    EXPECT_NE(bigger, a);
    EXPECT_NE(outlined, a);
    // The outline is a setting on the SDL_ttf font, so the outlined variant needs a font of its
    // own. Setting it on the shared one would change plain text as well.
    EXPECT_EQ(TTF_GetFontOutline(a), 0);
    EXPECT_EQ(TTF_GetFontOutline(outlined), 2);
    // The three are size 20, size 30, and size 20 with outline 2. The requests through "Helvetica"
    // and the file path added none.
    EXPECT_EQ(reg->getOpenFontCount(), 3u);
    EXPECT_EQ(reg->openFont("Arial", 0), nullptr);

    reg->reset();
    EXPECT_EQ(reg->getOpenFontCount(), 0u);
}

TEST_F(FontRegistryTest, UnreadableFontFileFallsBackToDefault) {
    auto path = std::filesystem::temp_directory_path() / "rarov_label_test_broken.ttf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the registry reads the file.
    std::ofstream(path) << "not a font";
    TTF_Font* f = FontRegistry::getInstance()->openFont(path.string(), 20);
    // Removed before the assertions, so that a failing one does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(TTF_FontFaceFamilyName(f), "DejaVu Sans");
}

TEST_F(FontRegistryTest, NoFontAtAllGivesNullAndAnEmptyLabel) {
    auto dir = std::filesystem::temp_directory_path() / "rarov_label_test_nofonts";
    std::filesystem::create_directories(dir);
    // The directory exists but holds no fonts, so the requested font and the default one both fail
    // to load. The next SetUp puts the usual root back.
    Director::getInstance()->getFileUtils()->setDefaultResourceRoot(dir.string());
    EXPECT_EQ(FontRegistry::getInstance()->fullPathForFont("Arial"), "");
    EXPECT_EQ(FontRegistry::getInstance()->openFont("Arial", 20), nullptr);

    // Creation still gives a label when no font can be opened; it has no texture, a zero size and
    // nothing to draw.
    auto label = Label::createWithTTF("Hello", "Arial", 20);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    RecordingRenderer r;
    label->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
    EXPECT_TRUE(r.draws.empty());
    std::filesystem::remove(dir);
}

// ---- measurement -------------------------------------------------------------------------------

TEST_F(LabelTest, SettersMeasureAtOnce) {
    auto label = make("Hi");
    Size shortSize = label->getContentSize();
    ASSERT_GT(shortSize.width, 0);
    ASSERT_GT(shortSize.height, 0);
    // Measuring must not rasterise. This is read before the getTexture call below, which would
    // raise the count.
    EXPECT_EQ(label->getRenderCount(), 0u);
    EXPECT_EQ(label->getContentSize(), label->getTexture()->getContentSize());
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    label->setString("Hi there, friends");
    EXPECT_GT(label->getContentSize().width, shortSize.width);
    // The height depends on the font and the number of lines, not on which letters the string
    // holds.
    EXPECT_EQ(label->getContentSize().height, shortSize.height);

    label->setString("Hi\nthere");
    EXPECT_EQ(label->getLineCount(), 2);
    // Two pixels of slack, because the distance between lines need not equal the height of a
    // single line.
    EXPECT_NEAR(label->getContentSize().height, 2 * shortSize.height, 2);

    label->setString("Hi");
    label->setFontSize(48);
    // Doubling the size should about double the text; 1.8 leaves room for rounding and hinting.
    EXPECT_GT(label->getContentSize().height, 1.8f * shortSize.height);
    EXPECT_GT(label->getContentSize().width, 1.8f * shortSize.width);

    // Liberation Sans is narrower than DejaVu Sans.
    label->setFontSize(24);
    label->setString("Hi there, friends");
    // Taken with the size back at 24 and the same string, so only the typeface differs in the
    // comparison.
    float dejaVuWidth = label->getContentSize().width;
    label->setFontName("Arial");
    EXPECT_LT(label->getContentSize().width, dejaVuWidth);
}

TEST_F(LabelTest, LineCounts) {
    struct Case {
        const char* text;
        // Zero means no wrapping. The cases with 300 check that explicit line breaks give the same
        // count when wrapping is on.
        float wrapWidth;
        int lines;
    };
    const Case cases[] = {
        {"A", 0, 1},
        {"A\nB", 0, 2},
        {"A\n\nB", 0, 3},
        {"A\nB\nC", 300, 3},
        // Windows line ends count once.
        {"A\r\nB", 0, 2},
        {"A\r\nB", 300, 2},
    };
    // The unit for the expected heights: "A\n\nB" must measure about three of these, as the blank
    // line takes up space too.
    const float oneLine = make("A")->getContentSize().height;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.wrapWidth);
        auto label = make(c.text, 24, Size(c.wrapWidth, 0));
        EXPECT_EQ(label->getLineCount(), c.lines);
        EXPECT_NEAR(label->getContentSize().height, c.lines * oneLine, 2);
    }
}

TEST_F(LabelTest, WrapWidthBreaksIntoLinesWithinTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog at the poker table";
    for (int outline : {0, 4}) {
        SCOPED_TRACE(outline);
        auto label = make(text, 24, Size(150, 0));
        // The outline must fit inside the wrap width as well. With outline 4 the texture may still
        // be no wider than 150, which leaves less room for the glyphs.
        if (outline) label->enableOutline(Color4B(0, 0, 0, 255), outline);
        EXPECT_GE(label->getLineCount(), 3);
        // The content width is the wrap width itself, even when the longest line is shorter.
        EXPECT_EQ(label->getContentSize().width, 150);
        EXPECT_LE(label->getTexture()->getPixelsWide(), 150);
        EXPECT_EQ(label->getContentSize().height, label->getTexture()->getPixelsHigh());
        auto [first, last] = inkColumns(*label->getTexture(), 0, label->getTexture()->getPixelsHigh());
        EXPECT_GE(first, 0);
        EXPECT_LT(last, 150);
    }
    // A word longer than the width is broken inside.
    auto label = make("Supercalifragilisticexpialidocious", 24, Size(100, 0));
    EXPECT_GT(label->getLineCount(), 1);
    EXPECT_LE(label->getTexture()->getPixelsWide(), 100);
}

// However much text comes, the texture stays within its limit, and what fits is the text's start;
// the label still holds the whole text.
TEST_F(LabelTest, HugeTextStaysWithinTheTextureLimit) {
    // Ten characters, so the loop below stops at 10240 words and exactly 102400 characters.
    std::string word = "broadcast ";
    std::string huge;
    while (huge.size() < 100 * 1024) huge += word;
    std::string manyLines;
    for (int i = 0; i < 2000; ++i) manyLines += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        // A reference, so the big strings are not copied; huge and manyLines must outlive the
        // cases.
        const std::string& text;
        Size dimensions;
        int outline;
    };
    const Case cases[] = {
        {"one long line", huge, Size(0, 0), 0},
        {"one long line, outlined", huge, Size(0, 0), 3},
        {"many lines", manyLines, Size(0, 0), 0},
        {"wrapped", huge, Size(675, 0), 0},
        {"wrapped wider than the limit", huge, Size(100000, 0), 2},
    };
    const int max = Label::kMaxTextureSide;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = make(c.text, 35, c.dimensions);
        if (c.outline) label->enableOutline(Color4B(0, 0, 0, 255), c.outline);
        ASSERT_NE(label->getTexture(), nullptr);
        EXPECT_LE(label->getTexture()->getPixelsWide(), max);
        EXPECT_LE(label->getTexture()->getPixelsHigh(), max);
        // The longer side must pass three quarters of the limit, so cutting the text down to
        // almost nothing would fail too.
        EXPECT_GT(std::max(label->getTexture()->getPixelsWide(), label->getTexture()->getPixelsHigh()), max * 3 / 4)
            << "what fits is shown";
        // Only the picture is cut; the string must come back at its full length.
        EXPECT_EQ(label->getString().size(), c.text.size());
    }
    // Text that fits is not touched.
    auto small = make("line 1\nline 2", 35);
    EXPECT_EQ(small->getLineCount(), 2);
}

TEST_F(LabelTest, FixedDimensionsAreTheContentSize) {
    for (const char* text : {"Hi", "a much longer text that overflows the box by far\nand more\nand more", ""}) {
        SCOPED_TRACE(text);
        // A box with both sides set wins over the text, whether the text is shorter, overflows or
        // is empty.
        auto label = make(text, 24, Size(200, 80));
        EXPECT_EQ(label->getContentSize(), Size(200, 80));
    }
    auto label = make("Hi");
    label->setDimensions(Size(0, 90));
    EXPECT_EQ(label->getContentSize().height, 90);
    // The axis left at zero keeps following the text.
    EXPECT_EQ(label->getContentSize().width, label->getTexture()->getPixelsWide());
}

TEST_F(LabelTest, EmptyTextHasALineOfHeightAndDrawsNothing) {
    // The same font and size as make uses, so the line skip is the height an empty label should
    // take.
    float lineHeight = static_cast<float>(TTF_FontLineSkip(FontRegistry::getInstance()->openFont(kDejaVu, 24)));
    auto label = make("");
    EXPECT_EQ(label->getContentSize(), Size(0, lineHeight));
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getLineCount(), 0);
    RecordingRenderer r;
    label->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
    EXPECT_TRUE(r.draws.empty());

    label->setString("Hello");
    ASSERT_NE(label->getTexture(), nullptr);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, lineHeight));
    // Clearing the string must let go of the texture made for "Hello", or the old text would still
    // be drawn.
    EXPECT_EQ(label->getTexture(), nullptr);

    label->setDimensions(Size(100, 0));
    EXPECT_EQ(label->getContentSize(), Size(100, lineHeight));
}

TEST_F(LabelTest, Utf8TextIsMeasuredAndInked) {
    for (const char* font : {kDejaVu, "Arial"}) {
        for (const char* text : {"Selamat datang di meja", "Taruhan € 1.000", "♠♥♦♣", "Menang ♠ Rp 10.000"}) {
            SCOPED_TRACE(std::string(font) + ": " + text);
            auto label = Label::createWithTTF(text, font, 24);
            EXPECT_GT(label->getContentSize().width, 0);
            EXPECT_EQ(label->getLineCount(), 1);
            ASSERT_NE(label->getTexture(), nullptr);
            // A width alone could come from blank glyphs; more than 20 inked pixels shows that
            // something was really drawn.
            EXPECT_GT(inkedPixelCount(*label->getTexture()), 20);
        }
    }
}

// ---- texture reuse -----------------------------------------------------------------------------

TEST_F(LabelTest, TextureIsReusedUntilSomethingChanges) {
    auto label = make("Pot: 1.000");
    ASSERT_NE(label->getTexture(), nullptr);
    Texture* texture = label->getTexture();
    // Read after getTexture, so the first rendering is already counted and any later rise comes
    // from the steps below.
    uint64_t version = texture->getVersion();
    uint64_t renders = label->getRenderCount();

    RecordingRenderer r;
    for (int i = 0; i < 3; ++i) {
        label->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
        (void)label->getContentSize();
    }
    // Setting what is already there, or the node colour, does not render again.
    label->setString("Pot: 1.000");
    label->setTextColor(label->getTextColor());
    label->setColor(Color3B::RED);
    label->setOpacity(100);
    // With no fixed height this can only affect where the quad goes, not the pixels.
    label->setVerticalAlignment(TextVAlignment::Bottom);
    EXPECT_EQ(label->getRenderCount(), renders);
    EXPECT_EQ(texture->getVersion(), version);
    ASSERT_EQ(r.draws.size(), 3u);
    for (const auto& d : r.draws) EXPECT_EQ(d.texture, texture);

    // Nothing is rasterised until the label is drawn; a colour, or a string rasterised before,
    // only colours the masks again.
    struct Change {
        const char* what;
        std::function<void(Label&)> apply;
        // How much the render count must rise at the next draw.
        int rasterises;
    };
    // The changes pile up on one label, so their order matters. "no outline" expects 0 because the
    // step before "outline" already rasterised this same string, size, font, width and alignment
    // without one. Moving or inserting an entry can change the counts expected of later ones.
    const Change changes[] = {
        {"string", [](Label& l) { l.setString("Pot: 2.000"); }, 1},
        {"font size", [](Label& l) { l.setFontSize(30); }, 1},
        {"font name", [](Label& l) { l.setFontName("Arial"); }, 1},
        {"text colour", [](Label& l) { l.setTextColor(Color4B(0, 255, 0, 255)); }, 0},
        {"dimensions", [](Label& l) { l.setDimensions(Size(300, 0)); }, 1},
        {"alignment", [](Label& l) { l.setHorizontalAlignment(TextHAlignment::Right); }, 1},
        {"outline", [](Label& l) { l.enableOutline(Color4B(0, 0, 0, 255), 2); }, 1},
        {"no outline", [](Label& l) { l.disableOutline(); }, 0},
        {"shadow", [](Label& l) { l.enableShadow(Color4B(0, 0, 0, 128), Vec2(2, -2)); }, 1},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        uint64_t before = label->getRenderCount();
        uint64_t v = label->getTexture()->getVersion();
        c.apply(*label);
        // The setter may measure, but rasterising waits for the draw.
        EXPECT_EQ(label->getRenderCount(), before);
        label->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
        EXPECT_EQ(label->getRenderCount(), before + c.rasterises);
        // The same texture gets new pixels, so a renderer replaces its copy.
        EXPECT_EQ(label->getTexture(), texture);
        // The version must rise even where the render count does not, since recolouring also
        // writes new pixels.
        EXPECT_GT(label->getTexture()->getVersion(), v);
        label->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
        // A second draw with nothing changed adds no rendering.
        EXPECT_EQ(label->getRenderCount(), before + c.rasterises);
    }
}

// ---- colours, outline, shadow ------------------------------------------------------------------

TEST_F(LabelTest, TextColourIsInTheTextureAndNodeColourInTheQuad) {
    auto label = make("Hello");
    label->setTextColor(Color4B(0, 200, 0, 255));
    const Texture& t = *label->getTexture();
    int checked = 0;
    for (int y = 0; y < t.getPixelsHigh(); ++y) {
        for (int x = 0; x < t.getPixelsWide(); ++x) {
            Color4B c = t.getPixel(x, y);
            if (!inked(c)) continue;
            // Guards against a blank texture, for which the colour checks would pass without
            // looking at a single pixel.
            ++checked;
            EXPECT_EQ(c.r, 0);
            // Colour is not scaled by alpha: an edge pixel at alpha 150 must still have green 200.
            EXPECT_EQ(c.g, 200);
            EXPECT_EQ(c.b, 0);
        }
    }
    EXPECT_GT(checked, 20);

    RecordingRenderer r;
    label->draw(r, AffineTransform::identity(), 128, Color3B(10, 20, 30));
    ASSERT_EQ(r.draws.size(), 1u);
    // The node's colour and opacity travel in the vertices, so fading or tinting a label needs no
    // new pixels.
    for (const auto& v : r.draws[0].vertices) EXPECT_EQ(v.color, Color4B(10, 20, 30, 128));
}

TEST_F(LabelTest, OutlineSurroundsTheGlyphs) {
    const int o = 3;
    auto plain = make("H", 40);
    auto outlined = make("H", 40);
    outlined->enableOutline(Color4B(255, 0, 0, 255), o);
    const Texture& p = *plain->getTexture();
    const Texture& q = *outlined->getTexture();
    // The outline adds its width on both sides: 3 on the left and 3 on the right make 6.
    EXPECT_EQ(q.getPixelsWide(), p.getPixelsWide() + 2 * o);
    EXPECT_EQ(q.getPixelsHigh(), p.getPixelsHigh() + 2 * o);
    EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 2 * o);
    EXPECT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 2 * o);

    // The text sits centred in its outline: every solid text pixel is still text, `o` in.
    for (int y = 0; y < p.getPixelsHigh(); ++y) {
        for (int x = 0; x < p.getPixelsWide(); ++x) {
            // Only fully opaque pixels are compared, because a partly covered one lets the outline
            // colour show through.
            if (p.getPixel(x, y).a < 255) continue;
            // The plain pixel at (10, 5) is found at (13, 8) in the outlined texture.
            Color4B c = q.getPixel(x + o, y + o);
            ASSERT_EQ(c, Color4B(255, 255, 255, 255)) << x << "," << y;
        }
    }
    // Just outside the left stem of the H the outline colour shows, solid.
    int top = -1, bottom = -1;
    for (int y = 0; y < p.getPixelsHigh(); ++y) {
        if (inkColumns(p, y, y + 1).first < 0) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    // A quarter of the way down keeps clear of the crossbar, so the first inked column belongs to
    // the left stem. With ink from row 8 to row 36 this picks row 15.
    int row = top + (bottom - top) / 4;
    int stem = inkColumns(p, row, row + 1).first;
    ASSERT_GE(stem, 0);
    // Adding o moves the stem into the outlined texture, and two columns to its left is still
    // within the outline, which is 3 wide.
    Color4B edge = q.getPixel(stem + o - 2, row + o);
    EXPECT_EQ(edge, Color4B(255, 0, 0, 255));

    outlined->disableOutline();
    EXPECT_EQ(outlined->getContentSize(), plain->getContentSize());
    EXPECT_EQ(outlined->getTexture()->getContentSize(), p.getContentSize());
}

TEST_F(LabelTest, ShadowExtendsTheTextureButNotTheContentSize) {
    auto plain = make("Hi", 30, Size(0, 0), TextHAlignment::Left, TextVAlignment::Bottom);
    const Texture& p = *plain->getTexture();
    Size size = plain->getContentSize();
    // The offsets point opposite ways, right and down, then left and up, so the texture has to
    // grow on each of its four sides in turn.
    for (Vec2 offset : {Vec2(4, -5), Vec2(-3, 4)}) {
        SCOPED_TRACE(std::to_string(offset.x) + "," + std::to_string(offset.y));
        auto shadowed = make("Hi", 30, Size(0, 0), TextHAlignment::Left, TextVAlignment::Bottom);
        shadowed->enableShadow(Color4B(0, 0, 255, 255), offset);
        EXPECT_EQ(shadowed->getContentSize(), size);
        const Texture& t = *shadowed->getTexture();
        EXPECT_EQ(t.getContentSize(), Size(size.width + std::abs(offset.x), size.height + std::abs(offset.y)));

        // The text stays in the content box; the shadow hangs out on the offset's side.
        RecordingRenderer r;
        shadowed->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
        // The quad starts below or left of the box only when the offset is negative on that axis:
        // (4, -5) gives (0, -5), and (-3, 4) gives (-3, 0).
        float x0 = std::min(0.f, offset.x), y0 = std::min(0.f, offset.y);
        EXPECT_EQ(r.lastBounds(), Rect(x0, y0, t.getPixelsWide(), t.getPixelsHigh()));

        // The outermost solid text pixel towards the offset has the shadow colour beside it.
        int dx = static_cast<int>(offset.x), dy = static_cast<int>(-offset.y);  // pixels, y down
        // Where the text begins inside the larger texture. Offset (4, -5) becomes dx 4, dy 5 and
        // leaves the text at (0, 0); (-3, 4) becomes dx -3, dy -4 and pushes it to (3, 4).
        int textX = std::max(0, -dx), textY = std::max(0, -dy);
        for (int i = 0; i < p.getPixelsHigh(); ++i) {
            // Rows are scanned from the side the shadow falls on, so the first usable row is the
            // outermost and has no text beyond it to cover the shadow.
            int y = dy > 0 ? p.getPixelsHigh() - 1 - i : i;
            auto [first, last] = inkColumns(p, y, y + 1);
            int x = dx > 0 ? last : first;
            // The blank-row test comes first, which keeps getPixel from being called with column
            // -1.
            if (x < 0 || p.getPixel(x, y).a < 255) continue;
            EXPECT_EQ(t.getPixel(x + textX, y + textY), Color4B(255, 255, 255, 255));
            EXPECT_EQ(t.getPixel(x + textX + dx, y + textY + dy), Color4B(0, 0, 255, 255));
            break;
        }
    }
}

// ---- alignment ---------------------------------------------------------------------------------

TEST_F(LabelTest, QuadIsPlacedInTheBoxByAlignment) {
    const Size box(300, 120);
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    // Six of the nine pairs, enough for each horizontal and each vertical setting to occur at
    // least once.
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top},     {TextHAlignment::Center, TextVAlignment::Center},
        {TextHAlignment::Right, TextVAlignment::Bottom}, {TextHAlignment::Left, TextVAlignment::Bottom},
        {TextHAlignment::Right, TextVAlignment::Top},    {TextHAlignment::Center, TextVAlignment::Top},
    };
    // The box comes from the dimensions, or from a layout that sets the content size.
    for (bool fromDimensions : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fromDimensions ? "dimensions " : "content size ") +
                         std::to_string(static_cast<int>(c.h)) + "/" + std::to_string(static_cast<int>(c.v)));
            auto label = make("Hi", 24, fromDimensions ? box : Size(0, 0), c.h, c.v);
            // Set after the label is made, so alignment has to use the current content size and
            // not only the dimensions given at creation.
            if (!fromDimensions) label->setContentSize(box);
            Size tex = label->getTexture()->getContentSize();
            RecordingRenderer r;
            label->draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
            ASSERT_EQ(r.draws.size(), 1u);
            Rect q = r.lastBounds();
            EXPECT_EQ(q.size, tex);
            switch (c.h) {
            case TextHAlignment::Left: EXPECT_EQ(q.getMinX(), 0); break;
            // Half a unit allows for snapping to whole pixels. A texture 25 wide in a box of 300
            // would start at 137.5, and starting at 137 or 138 shifts its middle by 0.5.
            case TextHAlignment::Center: EXPECT_NEAR(q.getMidX(), box.width / 2, 0.5f); break;
            case TextHAlignment::Right: EXPECT_EQ(q.getMaxX(), box.width); break;
            }
            switch (c.v) {
            case TextVAlignment::Top: EXPECT_EQ(q.getMaxY(), box.height); break;
            case TextVAlignment::Center: EXPECT_NEAR(q.getMidY(), box.height / 2, 0.5f); break;
            case TextVAlignment::Bottom: EXPECT_EQ(q.getMinY(), 0); break;
            }
            // The first vertex is the bottom-left corner and takes the bottom of the picture.
            EXPECT_EQ(r.draws[0].vertices[0].position, Vec2(q.getMinX(), q.getMinY()));
            // Texture rows run downwards while node y runs upwards, so the bottom edge of the quad
            // takes v 1. Vertex 2 is the opposite corner, top right.
            EXPECT_EQ(r.draws[0].vertices[0].uv, Vec2(0, 1));
            EXPECT_EQ(r.draws[0].vertices[2].uv, Vec2(1, 0));
        }
    }

    // Through the full transform, the quad lands in output pixels (y down) at the node's place.
    auto label = make("Hi", 24, box, TextHAlignment::Right, TextVAlignment::Top);
    label->setPosition(400, 600);
    RecordingRenderer r;
    // Maps y to 1334 - y, which turns node space with y up into pixels with y down.
    AffineTransform toPixels{1, 0, 0, -1, 0, 1334};
    label->visit(r, toPixels, DrawInherit{});
    Rect q = r.lastBounds();
    // The anchor is the centre, so the box reaches 150 to the right of 400 and 60 above 600. The
    // quad's right edge lands at 550 and its top edge, now the smallest y, at 1334 - 660 = 674.
    EXPECT_EQ(q.getMaxX(), 400 + box.width / 2);
    EXPECT_EQ(q.getMinY(), 1334 - (600 + box.height / 2));
}

TEST_F(LabelTest, LinesAreAlignedWithinTheBox) {
    // Where the ink of the short first line lands in the content box, in node units.
    auto firstLineInk = [](Label& label) {
        RecordingRenderer r;
        label.draw(r, AffineTransform::identity(), 255, Color3B::WHITE);
        Rect q = r.lastBounds();
        const Texture& t = *label.getTexture();
        // The lines share the height evenly, so the first line's rows are the height divided by
        // the line count: rows 0 to 27 of a two-line texture 56 high.
        auto [first, last] = inkColumns(t, 0, t.getPixelsHigh() / label.getLineCount());
        // Adding the quad's left edge makes the result hold whether a line is moved within the
        // texture or the whole quad is moved within the box. The + 1 turns the last inked column
        // into a right edge.
        return std::make_pair(q.getMinX() + first, q.getMinX() + last + 1);
    };
    struct Case {
        const char* text;
        float boxWidth;  // 0: as wide as the text
        TextHAlignment h;
    };
    const Case cases[] = {
        {"A\nWWWWWWWW", 0, TextHAlignment::Left},  {"A\nWWWWWWWW", 0, TextHAlignment::Center},
        {"A\nWWWWWWWW", 0, TextHAlignment::Right}, {"A\nWW", 400, TextHAlignment::Left},
        {"A\nWW", 400, TextHAlignment::Center},    {"A\nWW", 400, TextHAlignment::Right},
        {"A", 400, TextHAlignment::Center},        {"A", 400, TextHAlignment::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxWidth) + " align " +
                     std::to_string(static_cast<int>(c.h)));
        auto label = make(c.text, 24, Size(c.boxWidth, 0), c.h);
        float width = label->getContentSize().width;
        // Well above the tolerance of 5 used below, so left, centre and right cannot be mistaken
        // for one another.
        ASSERT_GT(width, 100);
        auto [x0, x1] = firstLineInk(*label);
        switch (c.h) {
        case TextHAlignment::Left: EXPECT_LT(x0, 5); break;
        case TextHAlignment::Center: EXPECT_NEAR((x0 + x1) / 2, width / 2, 5); break;
        case TextHAlignment::Right: EXPECT_GT(x1, width - 5); break;
        }
    }
}
