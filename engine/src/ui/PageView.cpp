/*
 * Shows one page at a time from a horizontal strip of pages, each as large as the view. _pages
 * holds the order and _curPage the page on show or being scrolled to; pageOffset() turns an index
 * into the container position that shows it. Changes to the pages run layoutPages() first and move
 * the container afterwards, since the strip's size must be right before it is positioned. A
 * finished drag ends in handleRelease(), which picks the target page and scrolls there.
 */
#include "eng/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

std::shared_ptr<PageView> PageView::create() { return std::shared_ptr<PageView>(new PageView()); }

PageView::PageView() {
    setWidgetKind("PageView");
    ScrollView::setDirection(Direction::Horizontal);
    // Pulling past the first or last page resists and then snaps, never sticks.
    setBounceEnabled(true);
    setInertiaScrollEnabled(false);
}

PageView::~PageView() = default;

std::shared_ptr<Widget> PageView::createCloneInstance() const { return create(); }

// The argument is ignored because pages are laid out and offset along x only.
void PageView::setDirection(Direction) { ScrollView::setDirection(Direction::Horizontal); }

void PageView::addChild(const std::shared_ptr<Node>& child, int localZOrder) {
    if (auto w = std::dynamic_pointer_cast<Widget>(child)) {
        // insertPage() adds the page with its own z order, so the requested one is set beforehand.
        w->setLocalZOrder(localZOrder);
        addPage(w);
        return;
    }
    ScrollView::addChild(child, localZOrder);
}

void PageView::setContentSize(Size s) {
    // A new width changes every page's offset, so any scroll under way is stopped and the current
    // page is put back in view at once.
    ScrollView::setContentSize(s);
    layoutPages();
    stopAutoScroll();
    moveContainerTo(pageOffset(_curPage), false);
}

// ---- pages -------------------------------------------------------------------------------------

void PageView::addPage(const std::shared_ptr<Widget>& page) { insertPage(page, _pages.size()); }

void PageView::insertPage(const std::shared_ptr<Widget>& page, size_t index) {
    if (!page) return;
    index = std::min(index, _pages.size());
    getInnerContainer()->addChild(page, page->getLocalZOrder());
    _pages.insert(_pages.begin() + static_cast<std::ptrdiff_t>(index), page);
    // The page on show stays on show.
    if (_pages.size() > 1 && index <= _curPage) ++_curPage;
    layoutPages();
    if (!isDragging() && !isAutoScrolling()) moveContainerTo(pageOffset(_curPage), false);
}

void PageView::removePage(size_t index) {
    if (index >= _pages.size()) return;
    auto page = _pages[index];
    _pages.erase(_pages.begin() + static_cast<std::ptrdiff_t>(index));
    getInnerContainer()->removeChild(page, true);
    // Removing an earlier page moves the current index down with its page. Removing the current
    // page keeps the index, so the following page takes its place; if it was the last, the next
    // line steps back, as from 2 to 1 when two pages remain.
    if (index < _curPage) --_curPage;
    if (_curPage >= _pages.size()) _curPage = _pages.empty() ? 0 : _pages.size() - 1;
    layoutPages();
    stopAutoScroll();
    moveContainerTo(pageOffset(_curPage), false);
}

void PageView::removeAllPages() {
    auto pages = std::move(_pages);
    _pages.clear();
    for (auto& p : pages) getInnerContainer()->removeChild(p, true);
    _curPage = 0;
    layoutPages();
    stopAutoScroll();
    moveContainerTo(pageOffset(0), false);
}

std::shared_ptr<Widget> PageView::getPage(size_t index) const {
    return index < _pages.size() ? _pages[index] : nullptr;
}

// The container moves left to show later pages: with a view 300 wide, page 2 is at -600.
Vec2 PageView::pageOffset(size_t index) const { return {-static_cast<float>(index) * getContentSize().width, 0}; }

void PageView::layoutPages() {
    // A page removed through the inner container is no longer one.
    std::erase_if(_pages, [&](const auto& p) { return p->getParent() != getInnerContainer().get(); });
    if (_curPage >= _pages.size()) _curPage = _pages.empty() ? 0 : _pages.size() - 1;
    Size view = getContentSize();
    for (size_t i = 0; i < _pages.size(); ++i) {
        auto& page = _pages[i];
        // A page's own size is overwritten, so that one page exactly fills the view.
        page->setContentSize(view);
        Vec2 a = page->getAnchorPoint();
        // Adds the anchor's share so that the page's left edge lands on its slot: page 2 at width
        // 300 with anchor 0.5 is positioned at 600 + 150 = 750.
        page->setPosition(static_cast<float>(i) * view.width + a.x * view.width, a.y * view.height);
    }
    setInnerContainerSize({static_cast<float>(_pages.size()) * view.width, view.height});
}

// _curPage changes when the scroll starts, not when it arrives, so code that asks during the
// animation gets the target. An index past the end goes to the last page.
void PageView::scrollToPage(size_t index, float time) {
    if (_pages.empty()) return;
    _curPage = std::min(index, _pages.size() - 1);
    startTimedScroll(pageOffset(_curPage), time, true);
}

void PageView::setCurrentPageIndex(size_t index) {
    if (_pages.empty()) return;
    stopAutoScroll();
    _curPage = std::min(index, _pages.size() - 1);
    moveContainerTo(pageOffset(_curPage), false);
}

// Distance is judged first and speed only if the drag was too short, so a long drag isn't undone
// by a flick back at its end. A release turns one page at most, however far or fast it was.
void PageView::handleRelease(Vec2 velocity) {
    if (_pages.empty()) {
        ScrollView::handleRelease(velocity);
        return;
    }
    // Positive: the content moved right, towards the previous page.
    float dragged = getInnerContainerPosition().x - pageOffset(_curPage).x;
    float threshold = getContentSize().width * kTurnFraction;
    int step = 0;
    if (std::fabs(dragged) > threshold) {
        // On page 1 of a view 300 wide the rest position is -300; a container released at -450
        // gives -150, and negative means the next page.
        step = dragged < 0 ? 1 : -1;
    } else if (std::fabs(velocity.x) > kFlingSpeed) {
        step = velocity.x < 0 ? 1 : -1;
    }
    size_t target = _curPage;
    // At either end there is no neighbour, so the target stays the current page and the scroll
    // below snaps back to it.
    if (step > 0 && _curPage + 1 < _pages.size()) target = _curPage + 1;
    if (step < 0 && _curPage > 0) target = _curPage - 1;
    bool turned = target != _curPage;
    scrollToPage(target, kTurnDuration);
    // Fired as the turn begins and only when the page changes; a snap back is silent, and so are
    // scrollToPage() and setCurrentPageIndex() when called directly.
    if (turned && _pageCallback) {
        // Both the view and the function stay alive for the length of the call, even if the
        // callback lets go of them.
        auto keep = weak_from_this().lock();
        auto cb = _pageCallback;
        cb(this, PageViewEventType::Turning);
    }
}

// ---- cloning -----------------------------------------------------------------------------------

void PageView::copyClonedWidgetChildren(const Widget* model) {
    auto* m = dynamic_cast<const PageView*>(model);
    if (!m) return;
    for (const auto& page : m->_pages) {
        auto c = page->clone();
        c->setLocalZOrder(page->getLocalZOrder());
        addPage(c);
    }
    for (const auto& child : m->getInnerContainer()->getChildren()) {
        auto cw = std::dynamic_pointer_cast<Widget>(child);
        if (cw && std::find(m->_pages.begin(), m->_pages.end(), cw) == m->_pages.end())
            getInnerContainer()->addChild(cw->clone(), cw->getLocalZOrder());
    }
    // Has to follow the loop above, since the index is clamped to the pages present.
    setCurrentPageIndex(m->_curPage);
}

}  // namespace eng::ui
