// A horizontal scroll view of pages, each the size of the view, that turns one page at a time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "eng/ui/ScrollView.h"

namespace eng::ui {

enum class PageViewEventType {
    Turning,  // a drag has turned the view to another page
};

class PageView : public ScrollView {
public:
    using PageCallback = std::function<void(PageView*, PageViewEventType)>;

    // A release after a drag longer than this fraction of the page width turns the page.
    static constexpr float kTurnFraction = 0.25f;
    // A release faster than this (points per second) turns the page whatever the distance.
    static constexpr float kFlingSpeed = 600.0f;
    // Time a turn or a snap back takes after release.
    static constexpr float kTurnDuration = 0.3f;

    static std::shared_ptr<PageView> create();
    ~PageView() override;

    // A widget added as a child becomes the last page; other nodes go into the inner container.
    using ScrollView::addChild;
    void addChild(const std::shared_ptr<Node>& child, int localZOrder) override;
    // Pages follow the view's size.
    void setContentSize(Size s) override;
    // Always horizontal; other directions are ignored.
    void setDirection(Direction d) override;

    // --- pages -----------------------------------------------------------------------------
    void addPage(const std::shared_ptr<Widget>& page);
    // Index past the end appends.
    void insertPage(const std::shared_ptr<Widget>& page, size_t index);
    // Out-of-range indices do nothing.
    void removePage(size_t index);
    void removeAllPages();
    const std::vector<std::shared_ptr<Widget>>& getPages() const { return _pages; }
    // Null when out of range.
    std::shared_ptr<Widget> getPage(size_t index) const;

    // Scrolls to the page over `time` seconds (eased out); the index changes at once.
    void scrollToPage(size_t index, float time = kTurnDuration);
    // Shows the page at once.
    void setCurrentPageIndex(size_t index);
    // 0 while there are no pages.
    size_t getCurrentPageIndex() const { return _curPage; }

    // One listener of each kind; setting another replaces it.
    using ScrollView::addEventListener;
    void addEventListener(PageCallback cb) { _pageCallback = std::move(cb); }

protected:
    PageView();

    std::shared_ptr<Widget> createCloneInstance() const override;
    void copyClonedWidgetChildren(const Widget* model) override;
    void handleRelease(Vec2 velocity) override;

private:
    void layoutPages();
    Vec2 pageOffset(size_t index) const;

    std::vector<std::shared_ptr<Widget>> _pages;
    size_t _curPage = 0;
    PageCallback _pageCallback;
};

}  // namespace eng::ui
