/*
 * Turns a toon index into a new texture object named from one fixed table, built on first use.
 */
#include "model/MMDTextureUtil.h"

namespace Figura::Util {

const std::array<std::string, 11>& MMDTextureUtil::GlobalToonNames() {
    static const std::array<std::string, 11> names = {
        "toon0.bmp",  "toon01.bmp", "toon02.bmp", "toon03.bmp", "toon04.bmp", "toon05.bmp",
        "toon06.bmp", "toon07.bmp", "toon08.bmp", "toon09.bmp", "toon10.bmp"};
    return names;
}

std::shared_ptr<Material::MMDTexture> MMDTextureUtil::GetGlobalToon(int index, const std::string&) {
    const auto& names = GlobalToonNames();
    // The table's first entry, toon0.bmp, is never handed out here: index 0 gives toon01.bmp, 9
    // gives toon10.bmp, and 10 or a negative index gives null.
    if (index < 0 || index >= static_cast<int>(names.size()) - 1) return nullptr;
    return std::make_shared<Material::MMDTexture>(names[static_cast<std::size_t>(index) + 1]);
}

}  // namespace Figura::Util
