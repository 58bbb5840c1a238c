/*
 * Shared helpers for engine tests: images drawn from a function, tolerant comparisons, temporary
 * folders and fixtures that reset the Director. Pixel helpers work on surfaces with four bytes per
 * pixel in the order r, g, b, a, so what makeSurface writes surfacePixel can read back. The
 * fixtures share the one Director instance, so each resets it around a test. A renderer is
 * attached as a raw pointer and must be detached before its owner destroys it.
 */
#include "support/TestSupport.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "eng/FileUtils.h"

namespace fs = std::filesystem;

namespace eng::test {

SDL_Surface* makeSurface(int w, int h, const PixelFn& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        // Rows are found through pitch, since SDL may pad them beyond w * 4 bytes.
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            uint8_t* p = row + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return s;
}

SDL_Surface* makeSolidSurface(int w, int h, Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

std::shared_ptr<Texture> makeTexture(int w, int h, const PixelFn& fn) {
    return Texture::createFromSurface(makeSurface(w, h, fn));
}

std::shared_ptr<Texture> solidTexture(int w, int h, Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

// The surface must have the RGBA32 layout and the point must lie inside it; neither is checked.
Color4B surfacePixel(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

::testing::AssertionResult savePng(SDL_Surface* surface, const std::string& path) {
    int result = IMG_SavePNG(surface, path.c_str());
    // The surface is freed whether or not saving worked, so callers pass ownership and must not
    // use it again.
    SDL_FreeSurface(surface);
    if (result == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot write " << path << ": " << IMG_GetError();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

::testing::AssertionResult colorNear(Color4B actual, Color4B expected, int tolerance) {
    // The tolerance is inclusive: 200 against 203 passes with a tolerance of 3 and fails with 2.
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
               << "), want (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
               << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult near(Vec2 actual, Vec2 expected, float tol) {
    // Written as "within tolerance" so that a NaN coordinate fails, because comparisons with NaN
    // are false.
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

::testing::AssertionResult near(Size actual, Size expected, float tol) {
    return near(Vec2(actual.width, actual.height), Vec2(expected.width, expected.height), tol);
}

::testing::AssertionResult near(Rect actual, Rect expected, float tol) {
    auto r = near(actual.origin, expected.origin, tol);
    // A wrong origin is reported at once and the size is then not compared.
    if (!r) return r << " (origin)";
    return near(actual.size, expected.size, tol) << " (size)";
}

TempDir::TempDir(const std::string& prefix) {
    // There is test info only while a test runs, so a TempDir must be created inside one, not as a
    // global.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        prefix + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(std::random_device{}());
    // Parameterized tests have slashes in their names, which would turn the folder name into
    // nested folders.
    for (char& ch : name)
        if (ch == '/') ch = '_';
    _path = fs::temp_directory_path() / name;
    fs::remove_all(_path);
    fs::create_directories(_path);
}

TempDir::~TempDir() {
    // The error code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(_path, ec);
}

namespace {
// ASSERT_TRUE needs a function returning void, so the check sits here. The write functions still
// return the path after a failure, which the test then reports.
void saveOrFail(SDL_Surface* surface, const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(savePng(surface, path));
}
}  // namespace

std::string TempDir::writePng(const std::string& rel, int w, int h, const PixelFn& fn) const {
    std::string p = path(rel);
    saveOrFail(makeSurface(w, h, fn), p);
    return p;
}

std::string TempDir::writeSolidPng(const std::string& rel, int w, int h, Color4B c) const {
    std::string p = path(rel);
    saveOrFail(makeSolidSurface(w, h, c), p);
    return p;
}

std::string TempDir::writeText(const std::string& rel, const std::string& text) const {
    std::string p = path(rel);
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p) << text;
    return p;
}

void searchResourcesThen(const TempDir& dir) {
    FileUtils* files = Director::getInstance()->getFileUtils();
    files->setDefaultResourceRoot(ENG_TEST_RES_DIR);
    files->addSearchPath(dir.root().string());
}

// The caller owns the renderer and the Director only points to it, so it must be detached before
// the result is destroyed. If creation fails, null is returned and no renderer is attached.
std::unique_ptr<SdlRenderer> attachOffscreenRenderer(int w, int h) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(w, h));
    d->setDesignResolutionSize(Size(w, h), ResolutionPolicy::ShowAll);
    auto renderer = SdlRenderer::createOffscreen(w, h);
    if (renderer) d->setRenderer(renderer.get());
    return renderer;
}

void FreshDirectorFixture::TearDown() {
    dir->setRenderer(nullptr);
    dir->reset();
}

void FreshDirectorFixture::restart() {
    dir = Director::getInstance();
    dir->reset();
}

void SceneFixture::restart() {
    FreshDirectorFixture::restart();
    // The scene is made after the base has reset the Director, so it belongs to the fresh state.
    scene = Scene::create();
    dir->runWithScene(scene);
}

void OffscreenSceneFixture::SetUp() {
    Director::getInstance()->reset();
    renderer = attachOffscreenRenderer(width, height);
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
}

void OffscreenSceneFixture::TearDown() {
    Director::getInstance()->setRenderer(nullptr);
    Director::getInstance()->reset();
    // The renderer goes last, so it is still alive while reset() drops the scene and whatever else
    // the Director holds.
    renderer.reset();
}

}  // namespace eng::test
