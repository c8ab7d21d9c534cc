#pragma once
#include <array>
#include <memory>
#include <string>

#include "model/MMDMaterial.h"

namespace Figura::Util {

class MMDTextureUtil {
public:
    // The shared toon names, in this order.
    static const std::array<std::string, 11>& GlobalToonNames();

    // "toon01.bmp" for 0 … "toon10.bmp" for 9; none below 0 or from 10 on. rootPath is unused.
    static std::shared_ptr<Material::MMDTexture> GetGlobalToon(int index, const std::string& rootPath);
};

}  // namespace Figura::Util
