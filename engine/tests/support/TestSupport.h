// Helpers shared by the engine tests: pictures made in memory or written to temp folders, colour
// and geometry comparisons, and fixtures that start each test from a fresh Director.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "eng/Director.h"
#include "eng/Math.h"
#include "eng/Node.h"
#include "eng/SdlRenderer.h"
#include "eng/Texture.h"

namespace eng::test {

using PixelFn = std::function<Color4B(int x, int y)>;

// An RGBA32 surface with each pixel from `fn`; the caller owns it.
SDL_Surface* makeSurface(int w, int h, const PixelFn& fn);
// An RGBA32 surface of one colour; the caller owns it.
SDL_Surface* makeSolidSurface(int w, int h, Color4B c);
std::shared_ptr<Texture> makeTexture(int w, int h, const PixelFn& fn);
std::shared_ptr<Texture> solidTexture(int w, int h, Color4B c);
// The pixel of an RGBA32 surface.
Color4B surfacePixel(SDL_Surface* s, int x, int y);
// Writes the surface as a PNG file and frees it.
::testing::AssertionResult savePng(SDL_Surface* surface, const std::string& path);

// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& p);

// Every channel, alpha too, within `tolerance`.
::testing::AssertionResult colorNear(Color4B actual, Color4B expected, int tolerance = 3);
::testing::AssertionResult near(Vec2 actual, Vec2 expected, float tol = 1e-3f);
::testing::AssertionResult near(Size actual, Size expected, float tol = 1e-3f);
::testing::AssertionResult near(Rect actual, Rect expected, float tol = 1e-3f);

// A folder of its own for the running test, removed with this object. Its name starts with
// `prefix` and holds the test's name and a random number, so parallel runs do not meet.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& root() const { return _path; }
    std::string path(const std::string& rel) const { return (_path / rel).string(); }
    // Both make the folders on the way; a PNG that cannot be written fails the test.
    std::string writePng(const std::string& rel, int w, int h, const PixelFn& fn) const;
    std::string writeSolidPng(const std::string& rel, int w, int h, Color4B c) const;
    std::string writeText(const std::string& rel, const std::string& text) const;

private:
    std::filesystem::path _path;
};

// Files are found in the build's resources (which hold the fonts), then in `dir`.
void searchResourcesThen(const TempDir& dir);

// Sizes the frame and the design canvas to w x h (ShowAll) and hands the Director a new offscreen
// target of that size, drawn 1:1; null, and nothing handed over, when SDL cannot make one.
std::unique_ptr<SdlRenderer> attachOffscreenRenderer(int w, int h);

// The Director reset before and after each test.
class FreshDirectorFixture : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override;
    // Starts over from a fresh Director; tests may call it again.
    virtual void restart();

    Director* dir = nullptr;
};

// As FreshDirectorFixture, with an empty scene running.
class SceneFixture : public FreshDirectorFixture {
protected:
    void restart() override;

    std::shared_ptr<Scene> scene;
};

// A width x height design canvas drawn 1:1 into an offscreen target, with an empty scene running.
class OffscreenSceneFixture : public ::testing::Test {
protected:
    OffscreenSceneFixture(int w, int h) : width(w), height(h) {}
    void SetUp() override;
    void TearDown() override;
    void draw() { Director::getInstance()->drawScene(); }
    // The pixel under a design point (y up).
    Color4B at(float x, float y) const {
        return renderer->readPixel(static_cast<int>(x), static_cast<int>(height - y));
    }

    const int width;
    const int height;
    std::unique_ptr<SdlRenderer> renderer;
    std::shared_ptr<Scene> scene;
};

}  // namespace eng::test
