/*
 * Holds compile-time C strings for the view-mode hints and for the two ends of a paged list, which
 * ListPager shows as toasts.
 */
#pragma once
// Fixed texts shown by several panels.

struct GlobalStringResource {
    static constexpr const char* STRING_TIPS_PERSP_ROUND = "环绕视角";
    static constexpr const char* STRING_TIPS_PERSP_FREE = "自由视角";
    static constexpr const char* STRING_TIPS_PERSP_FIX = "锁定视角";
    static constexpr const char* STRING_TIPS_PERSP_FIRST = "人称视角";
    static constexpr const char* STRING_TIPS_ALREAY_FIRST = "已到最前页";
    static constexpr const char* STRING_TIPS_ALREAY_LAST = "已到最后页";
};
