/*
 * Steps a 1-based page number in place, showing a toast at either end.
 */
#include "shell/ListPager.h"

#include <algorithm>

#include "engine/Toast.h"
#include "shell/GlobalStringResource.h"

namespace ListPager {

bool Previous(int& page) {
    if (page - 1 >= 1) {
        --page;
        return true;
    }
    page = 1;
    engine::Toast::Show(GlobalStringResource::STRING_TIPS_ALREAY_FIRST);
    return false;
}

bool Next(int& page, int total) {
    if (page + 1 <= total) {
        ++page;
        return true;
    }
    // Also pulls back a page beyond a shrunken total; with total 0 the page becomes 1.
    page = std::max(1, total);
    engine::Toast::Show(GlobalStringResource::STRING_TIPS_ALREAY_LAST);
    return false;
}

}  // namespace ListPager
