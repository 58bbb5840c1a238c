// What the table widgets read of the live load, in one place: resource paths and colours by key,
// texts, the table model, the game scene and the sound effects. Every read answers "nothing" when
// the load lacks that part, so a widget can be driven alone in a test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "eng/Math.h"

namespace eng {
class Node;
class Texture;
}  // namespace eng

namespace rarov {

namespace cache {
class Desk;
}

namespace widgets {

// The path of a `GameRes` key; empty when the key or the table is missing.
std::string resPath(std::string_view key);
// A `GameColor` colour, or the fallback.
eng::Color3B color(std::string_view key, eng::Color3B fallback);
// A `GameTxt` text.
std::optional<std::string> text(std::string_view key);
// Item `index` (from 0) of a `GameTxt` list.
std::optional<std::string> textItem(std::string_view key, std::size_t index);
// The live table model (`Cache.desk`), or null.
std::shared_ptr<cache::Desk> desk();
// The game scene, on which delayed work that must outlive a view runs; null without one.
eng::Node* gameScene();
// `MusicPlayer` `playMyEffect`, when the load has a player.
void playEffect(const std::string& name);
// The picture of a file through the texture cache; null when it cannot be had.
std::shared_ptr<eng::Texture> texture(const std::string& file);
// The window size of the design (750 x 1334 on a phone).
eng::Size winSize();

}  // namespace widgets
}  // namespace rarov
