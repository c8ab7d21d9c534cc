/*
 * Compares the current screen width and height on each call, storing nothing.
 */
#include "shell/ScreenUtil.h"

#include "engine/Debug.h"
#include "engine/Screen.h"

bool ScreenUtil::IsLandscape() {
    bool landscape = engine::Screen::width > engine::Screen::height;
    engine::Debug::Log(landscape ? "当前为横屏" : "当前为竖屏");
    return landscape;
}
