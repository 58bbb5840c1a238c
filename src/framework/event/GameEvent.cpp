/*
 * Keeps one callable per event id in a map and runs it inside the dispatch call, so the caller
 * gets control back only once the handler has finished.
 */
#include "framework/event/GameEvent.h"

namespace rarov {

void GameEvent::addEvent(int id, Handler handler) {
    // An empty function is refused, not stored, so an earlier handler of the id stays in place.
    if (id <= 0 || !handler) return;
    _handlers[id] = std::move(handler);
}

void GameEvent::removeEvent(int id) { _handlers.erase(id); }

void GameEvent::removeAllEvent() { _handlers.clear(); }

std::any GameEvent::dispatchEvent(int id, const std::any& args) {
    if (id <= 0) return {};
    auto it = _handlers.find(id);
    if (it == _handlers.end()) return {};
    // A copy, so the handler may replace or remove itself while it runs.
    Handler handler = it->second;
    return handler(args);
}

void GameEvent::dispatchEvent(std::initializer_list<int> ids, const std::any& args) {
    // Each id is looked up at its turn, so a handler can still change who answers a later one.
    for (int id : ids) dispatchEvent(id, args);
}

void GameEvent::dispatchEvent(const std::vector<int>& ids, const std::any& args) {
    for (int id : ids) dispatchEvent(id, args);
}

std::string GameEvent::wrongType(int id, const char* expected, const std::any& got) {
    return "event " + std::to_string(id) + ": the handler takes " + expected + " but was given " +
           (got.has_value() ? got.type().name() : "nothing");
}

}  // namespace rarov
