#pragma once

#include <functional>

#include "engine/ScrollRect.h"

// A scroll view that reports a pull past the top (type 1) or the bottom (type 2) of its list
// during a drag: the state callback once when the pull is seen, the trigger callback at the
// drag's end. At most one pull per drag and one every `refreshCooldown` seconds.
class PullRefreshScrollView : public engine::ScrollRect {
public:
    bool isRefreshing = false;
    bool isDragging = false;
    float lastRefreshTime = -1e9f;
    float refreshCooldown = 2.0f;
    std::function<void(bool, int)> onRefreshStateChanged;
    std::function<void(int)> onRefreshTriggered;
    float lastContentY = 0.0f;
    int pullType = 0;

    void OnBeginDrag() override;
    void OnEndDrag() override;
    // One change of the scroll position with y the content's offset from the top and h its height.
    void OnScrollChanged(float y, float h, float viewportHeight);

protected:
    void OnPositionChanged() override;
};
