#pragma once
// A picture cut from a texture: the rectangle of the texture it shows (in pixels) and its pivot
// (0..1 of the rectangle). Held through std::shared_ptr like the other assets.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Texture2D.h"
#include "engine/Vector2.h"

namespace engine {

class Sprite : public Object {
public:
    std::string name;

    // Null without a texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Vector2& pivot() const { return pivot_; }

protected:
    void DestroyNow() override {
        life()->alive = false;
        texture_.reset();
    }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
};

inline std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                              const Vector2& pivot) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    sprite->name = sprite->texture_->name;
    return sprite;
}

}  // namespace engine
