/*
 * Watches the content's position during a drag, notes at most one pull near either end of the list
 * and reports it when the drag ends.
 */
#include "shell/PullRefreshScrollView.h"

#include "engine/Time.h"

void PullRefreshScrollView::OnBeginDrag() {
    ScrollRect::OnBeginDrag();
    isDragging = true;
}

void PullRefreshScrollView::OnEndDrag() {
    ScrollRect::OnEndDrag();
    // The callback runs before the flags are cleared, so it still sees isRefreshing as true.
    if (isRefreshing && onRefreshTriggered) onRefreshTriggered(pullType);
    isRefreshing = false;
    isDragging = false;
}

void PullRefreshScrollView::OnPositionChanged() {
    if (!content) return;
    OnScrollChanged(contentAnchoredY(), contentHeight(), viewportHeight());
}

void PullRefreshScrollView::OnScrollChanged(float y, float h, float viewportH) {
    if (!isDragging || isRefreshing) return;
    if (h > viewportH) {
        const double yd = y, hd = h;
        // With h = 1000, moving from y = 120 to 90 is a top pull: 90 is within the first 100 and y
        // is falling.
        const bool top = yd <= 0.1 * hd && y < lastContentY;
        const bool bottom = yd >= 0.95 * hd && y > lastContentY;
        const float now = engine::Time::time();
        if ((top || bottom) && now - lastRefreshTime >= refreshCooldown) {
            isRefreshing = true;
            lastRefreshTime = now;
            pullType = yd <= 0.1 * hd ? 1 : 2;
            if (onRefreshStateChanged) onRefreshStateChanged(true, pullType);
        }
    }
    lastContentY = y;
}
