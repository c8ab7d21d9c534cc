#pragma once
// An animation clip as the headless engine keeps it: a name and a length in seconds. Loaded by
// Resources from a ".anim" file (JSON: {"name": "Wait01", "length": 4.0, "loop": false}; the name
// defaults to the file's, the length to 1 s).
#include <memory>
#include <string>

#include "engine/Object.h"

namespace engine {

class AnimationClip : public Object {
public:
    std::string name;
    float length = 1.0f;
    bool isLooping = false;

    // Null for text that is not a clip description.
    static std::shared_ptr<AnimationClip> Parse(const std::string& text);

protected:
    void DestroyNow() override { life()->alive = false; }
};

}  // namespace engine
