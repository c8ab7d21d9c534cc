#pragma once

class ScreenUtil {
public:
    // Wider than high; equal sides count as portrait. Logs which it is.
    static bool IsLandscape();
};
