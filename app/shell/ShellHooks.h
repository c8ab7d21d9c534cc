#pragma once
// What the shell's panels need from the subsystems above it, registered by those subsystems (as
// the model build's bone-physics hook is): the current character's voice, the material style of
// models built from now on, and the bloom effect on a camera. Main thread only.

#include <functional>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

// Stands in for the bloom effect on the main camera until the stage's own effect is placed there:
// it only keeps its enabled flag.
class InertBloom : public engine::Behaviour {};

class ShellHooks {
public:
    enum class MaterialStyle { Default, Toon };

    // The audio source of the current character, or null when no character is current.
    using VoiceSourceFinder = std::function<engine::AudioSource*()>;
    using MaterialStyleSetter = std::function<void(MaterialStyle)>;
    // The bloom effect on `camera`, or null when it has none.
    using BloomFinder = std::function<engine::Behaviour*(engine::GameObject& camera)>;

    static void SetVoiceSourceFinder(VoiceSourceFinder finder) { voiceSourceFinder() = std::move(finder); }
    static void SetMaterialStyleSetter(MaterialStyleSetter setter) { materialStyleSetter() = std::move(setter); }
    static void SetBloomFinder(BloomFinder finder) { bloomFinder() = std::move(finder); }

    // Null while no finder is registered.
    static engine::AudioSource* CurrentVoiceSource() {
        return voiceSourceFinder() ? voiceSourceFinder()() : nullptr;
    }
    // Does nothing while no setter is registered.
    static void SetMaterialStyle(MaterialStyle style) {
        if (materialStyleSetter()) materialStyleSetter()(style);
    }
    // The registered finder's answer; without one, the camera's InertBloom.
    static engine::Behaviour* BloomOf(engine::GameObject& camera) {
        if (bloomFinder()) return bloomFinder()(camera);
        return camera.GetComponent<InertBloom>();
    }

private:
    static VoiceSourceFinder& voiceSourceFinder() {
        static VoiceSourceFinder f;
        return f;
    }
    static MaterialStyleSetter& materialStyleSetter() {
        static MaterialStyleSetter f;
        return f;
    }
    static BloomFinder& bloomFinder() {
        static BloomFinder f;
        return f;
    }
};
