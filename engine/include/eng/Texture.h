// A picture in memory (RGBA, 8 bits a channel) and the cache of pictures loaded from files.
// Textures are CPU-side: a renderer makes and keeps its own GPU copy, keyed by the texture's id
// and version, so a texture never outlives or depends on a renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "eng/Math.h"

struct SDL_Surface;

namespace eng {

class FileUtils;

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // Takes ownership of the surface; it is converted to RGBA32 when it has another format.
    static std::shared_ptr<Texture> createFromSurface(SDL_Surface* surface);
    // PNG, JPEG or SVG; null when the file cannot be read or decoded.
    static std::shared_ptr<Texture> createFromFile(const std::string& fullPath);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int getPixelsWide() const;
    int getPixelsHigh() const;
    Size getContentSize() const {
        return Size(static_cast<float>(getPixelsWide()), static_cast<float>(getPixelsHigh()));
    }
    SDL_Surface* getSurface() const { return _surface; }
    // Replaces the pixels (the renderer re-uploads on the next draw).
    void setSurface(SDL_Surface* surface);

    uint64_t getId() const { return _id; }
    uint64_t getVersion() const { return _version; }
    const std::string& getPath() const { return _path; }

    // The pixel at (x, y) from the top left; transparent black outside.
    Color4B getPixel(int x, int y) const;

private:
    Texture() = default;
    SDL_Surface* _surface = nullptr;
    uint64_t _id = 0;
    uint64_t _version = 0;
    std::string _path;
};

class TextureCache {
public:
    explicit TextureCache(FileUtils* files) : _files(files) {}

    // Resolves the name through the search paths and loads it once; null when missing or broken.
    std::shared_ptr<Texture> addImage(const std::string& name);
    std::shared_ptr<Texture> getTextureForKey(const std::string& name) const;
    // Drops textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    size_t size() const { return _byPath.size(); }

private:
    FileUtils* _files;
    std::unordered_map<std::string, std::shared_ptr<Texture>> _byPath;
};

}  // namespace eng
