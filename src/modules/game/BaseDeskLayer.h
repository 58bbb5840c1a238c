// The base of the four slide-in side panels of a table (emoji picker, hand records, statistics,
// chat). The view makes a panel on first opening through its panel-class hooks, adds it once and
// slides it in and out; panels are hidden, never destroyed, while the view lives.
#pragma once

#include <any>
#include <memory>

namespace eng {
class Node;
}

namespace rarov {

class BaseDeskLayer {
public:
    static constexpr const char* TAG = "BaseDeskLayer";
    virtual ~BaseDeskLayer() = default;
    // The panel's layer, which the view adds and slides.
    virtual std::shared_ptr<eng::Node> node() = 0;
    // Called when the panel has slid in; `releaseHide` before the view hides it.
    virtual void initOpen() {}
    virtual void releaseHide() {}
    // What an opening hands the panel: the hand-record panel's page, the chat panel's arguments.
    virtual void update(const std::any&) {}
    virtual void updateWithData(const std::any&) {}
    // The chat panel reads the chat log again (a chat push came).
    virtual void refreshRecord() {}
    // The hand-record panel takes the new hand counts (push 8077).
    virtual void updatePageCounts() {}
    virtual void remove() = 0;
};

}  // namespace rarov
