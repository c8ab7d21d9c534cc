#pragma once
// Development and prototype components: an audio-conversion test, a model-loading sample, a
// character spawner, a joint-dragging tool and a walk-around prototype in which a player
// approaches characters and opens a chat panel. Nothing in the app refers to them; they act only
// when placed in a scene.

#include <string>

#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

// Converts a WAV from the resources folder to MP3 with a typed bit-rate preset and plays it.
class Test : public engine::MonoBehaviour {
public:
    static constexpr const char* kWavName = "testWav.wav";
    static constexpr const char* kMp3Name = "testMp3.mp3";
    static constexpr int kDefaultPreset = 128;  // kbit/s

    engine::Ref<engine::InputField> input;
    engine::Ref<engine::Button> button;

    void Start() override;

    // Reads the WAV and writes it as MP3 in the WAV's format with the LAME preset (kbit/s).
    // False, with the reason logged, when anything fails; no MP3 is left behind then.
    static bool WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName, int bitRate);
    // Plays the MP3 file on this object's audio source when it exists and decodes.
    engine::Routine PlayMp3(std::string path);

    void OnClick();

private:
    engine::Routine Load();
};

// Loads a sample PMX model and places it at the default pose.
class SampleScript : public engine::MonoBehaviour {
public:
    // The sample model: the shared real-file folder beside the source tree (PARLORA_FIXTURES
    // when set).
    std::string samplePath;
    engine::Vector3 defaultPosition{0.0f, 0.0f, 0.0f};
    engine::Quaternion defaultRotation = engine::Quaternion::Euler({0.0f, 180.0f, 0.0f});
    engine::Ref<engine::Transform> model;  // once loaded

    SampleScript();
    void Start() override;

private:
    engine::Routine Load();
};

// Makes an instance of a registered object template and tags it "NPC".
class LoadCharacter : public engine::MonoBehaviour {
public:
    std::string characterPath = "test";
    engine::Ref<engine::GameObject> player;

    void Start() override;
};

// Turns a joint with the left mouse button held down: 0.2 degrees per pixel.
class JointDrag : public engine::MonoBehaviour {
public:
    bool isDragging = false;
    engine::Ref<engine::Transform> selectedJoint;
    engine::Vector3 previousMousePosition;

    void Update() override;
};

// The walk-around prototype's player: which character's trigger it stands in.
class Player : public engine::MonoBehaviour {
public:
    bool isInTrigger = false;
    engine::Ref<engine::GameObject> triggerNPCObject;
    bool isChatting = false;

    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

// The prototype's character panel and chat panel, shown as the player comes near.
class NPCCollider : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> npcPanel;
    engine::Ref<engine::GameObject> chatPanel;
    engine::Ref<engine::GameObject> chatPanelNameText;
    engine::Ref<engine::InputField> chatText;
    engine::Ref<Player> player;
    // Kept from the prototype; no behaviour uses them.
    engine::Quaternion originalRotation;
    std::vector<std::string> dialogue;
    int dialogueIndex = 0;
    engine::Ref<engine::GameObject> weapon;

    void Start() override;
    void Update() override;
};

// Shows the name of the character the player stands at.
class NPCText : public engine::MonoBehaviour {
public:
    engine::Ref<Player> player;

    void Update() override;
};
