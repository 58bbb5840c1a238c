/*
 * Keeps command numbers under string keys; looking up an unknown key yields an empty optional, and
 * removing one leaves the map unchanged.
 */
#include "cache/desk/DeskCmdMap.h"

namespace rarov::cache {

std::optional<int> DeskCmdMap::getReqCmd(std::string_view key) const {
    auto it = _cmds.find(key);
    if (it == _cmds.end()) return std::nullopt;
    return it->second;
}

void DeskCmdMap::set(std::string_view key, int cmd) { _cmds.insert_or_assign(std::string(key), cmd); }

void DeskCmdMap::remove(std::string_view key) {
    if (auto it = _cmds.find(key); it != _cmds.end()) _cmds.erase(it);
}

}  // namespace rarov::cache
