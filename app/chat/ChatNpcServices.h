#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

// What the chat subsystem asks of the character manager: the current and extra characters, their
// records, expressions and animators. The character subsystem installs its implementation with
// engine::Services::Set<ChatNpcServices>; until then this stand-in knows no character and does
// nothing.
class ChatNpcServices {
public:
    using Default = ChatNpcServices;

    struct NpcInfo {
        int npcId = 0;
        std::string name;
        std::string calluser;  // the character's greeting of the user
        int voiceid = 0;       // its speech-synthesis voice
    };

    virtual ~ChatNpcServices() = default;

    // The current character's object, or null.
    virtual engine::GameObject* chattingNPC() { return nullptr; }
    // The current act's animator-controller path; empty for the default one.
    virtual std::string chattingNPCActPath() { return ""; }
    // The character record on an object; nullopt when it carries none.
    virtual std::optional<NpcInfo> GetNpcProperty(engine::GameObject* /*npc*/) { return std::nullopt; }
    // The extra characters' objects in their dictionary's order.
    virtual std::vector<engine::GameObject*> exChatingNpcs() { return {}; }

    virtual void setChattingNPCEmo(int /*emo*/) {}
    virtual void setTargetNPCEmo(engine::GameObject* /*npc*/, int /*emo*/) {}
    virtual void UpdateNPCDefaultAnimator(engine::GameObject* /*npc*/) {}
    virtual void UpdateNPCAnimator(engine::GameObject* /*npc*/, const std::string& /*actPath*/) {}
    // The character animator's SetAnimator on `npc`; nothing when it has no character animator.
    virtual void SetNPCAnimator(engine::GameObject* /*npc*/, const std::string& /*para*/, int /*value*/) {}
};
