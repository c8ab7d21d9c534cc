#pragma once
// Pictures of the stage's panels, loaded from the app's resources.
#include <memory>
#include <string>

#include "engine/Rect.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Vector2.h"

namespace StageSprites {

// A sprite over the whole texture at `path`, pivot in the centre; null when there is none.
inline std::shared_ptr<engine::Sprite> Load(const std::string& path) {
    auto texture = engine::Resources::Load<engine::Texture2D>(path);
    if (!texture) return nullptr;
    return engine::Sprite::Create(texture,
                                  engine::Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                               static_cast<float>(texture->height())),
                                  engine::Vector2(0.5f, 0.5f));
}

}  // namespace StageSprites
