// Picture helpers done on the CPU: masking a picture into a shape (round player heads) and
// writing the screen or a texture to a PNG or JPEG file.
#pragma once

#include <memory>
#include <string>

namespace eng {

class SdlRenderer;
class Sprite;
class Texture;

// The picture stretched to the mask's size (bilinear), its alpha multiplied by the mask's: a
// round mask gives a round head. A mask without an alpha channel masks by its brightness. Both
// files are found through the search paths; null when either is missing or unreadable. The
// result is a new texture of its own, not cached.
std::shared_ptr<Texture> createMaskedTexture(const std::string& maskPath, const std::string& picturePath);
std::shared_ptr<Sprite> createCircleImage(const std::string& maskPath, const std::string& picturePath);

// The format follows the file ending, in any case: ".png", or ".jpg"/".jpeg" at quality 90
// (JPEG drops alpha). False for another ending or when writing fails. Missing parent folders
// are created.
bool captureScreen(SdlRenderer& renderer, const std::string& path);
bool saveTexture(const Texture& texture, const std::string& path);

}  // namespace eng
