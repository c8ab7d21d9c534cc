/*
 * Runs the development scenes' experiments: a WAV to MP3 round trip, a model load, a character
 * spawn, joint turning by mouse and a walk-up-and-talk prototype. The audio test copies a WAV to
 * the data folder, and each click then converts that copy, decodes the result and plays it. In the
 * prototype, Player's trigger callbacks set isInTrigger and triggerNPCObject, and NPCCollider and
 * NPCText poll them every frame to drive the panels and the name label. Work that has to wait runs
 * as coroutines started from Start or from a click.
 */
#include "scenes/dev/DevScripts.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

#include "chat/AudioScript.h"
#include "engine/Application.h"
#include "engine/AudioClip.h"
#include "engine/Collider.h"
#include "engine/Cursor.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Input.h"
#include "engine/Prefabs.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/SourceDir.h"
#include "model/PMXModelLoader.h"

namespace fs = std::filesystem;

// ---- audio conversion test ----

void Test::Start() { StartCoroutine(Load()); }

// The packaged WAV comes from the resources folder; a copy goes to the data folder.
engine::Routine Test::Load() {
    co_await engine::NextFrame{};
    const std::string source = engine::Resources::root() + "/" + kWavName;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = engine::File::ReadAllBytes(source);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Test: cannot read ") + source + ": " + e.what());
        co_return;
    }
    try {
        engine::File::WriteAllBytes(engine::Application::persistentDataPath() + "/" + kWavName, bytes);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Test: cannot write ") + kWavName + ": " + e.what());
        co_return;
    }
    // The listener is added after the copy succeeded, so a failed read or write leaves the button
    // without this action. It holds a Ref and tests it, because the button can outlive this
    // component.
    engine::Ref<Test> self(this);
    if (button)
        button->onClick.AddListener([self] {
            if (self) self->OnClick();
        });
}

void Test::OnClick() {
    const std::string dir = engine::Application::persistentDataPath();
    std::error_code ec;
    fs::remove(dir + "/" + kMp3Name, ec);  // nothing of an earlier click is played again
    int preset = kDefaultPreset;
    const std::string typed = input ? input->text() : "";
    if (!typed.empty()) {
        char* end = nullptr;
        const long value = std::strtol(typed.c_str(), &end, 10);
        // The whole text must be a number: "128" passes, "128k" stops at the k and "abc" consumes
        // nothing, so both are refused. An empty field keeps kDefaultPreset.
        if (end == typed.c_str() || *end != '\0') {
            engine::Debug::LogError("Test: not a bit rate: " + typed);
            return;
        }
        preset = static_cast<int>(value);
    }
    if (!WaveToMP3(dir + "/" + kWavName, dir + "/" + kMp3Name, preset)) return;
    StartCoroutine(PlayMp3(dir + "/" + kMp3Name));
}

// Returns true when the converter finished without throwing; each failure is logged here, so the
// caller just stops. Both limits are accepted: 8 and 320 pass, 7 and 321 do not.
bool Test::WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName, int bitRate) {
    std::error_code ec;
    fs::remove(mp3FileName, ec);  // a failed conversion leaves no older file to be played
    if (bitRate < 8 || bitRate > 320) {
        engine::Debug::LogError("Test.WaveToMP3: the preset must be 8 to 320 kbit/s, not " + std::to_string(bitRate));
        return false;
    }
    try {
        AudioScript::WaveToMP3(waveFileName, mp3FileName, bitRate);
        return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Test.WaveToMP3: ") + e.what());
        // Removes whatever a conversion that threw may have left half written.
        fs::remove(mp3FileName, ec);
        return false;
    }
}

// The path is taken by value because the coroutine reads it after suspending, when the temporary
// string built in OnClick is already gone.
engine::Routine Test::PlayMp3(std::string path) {
    if (!engine::File::Exists(path)) co_return;
    co_await engine::NextFrame{};
    std::shared_ptr<engine::AudioClip> clip;
    try {
        auto bytes = engine::File::ReadAllBytes(path);
        clip = engine::AudioClip::DecodeMp3(bytes);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Test.PlayMp3: ") + e.what());
        co_return;
    }
    if (!clip) {
        engine::Debug::LogError("Test.PlayMp3: no audio in file:///" + path);
        co_return;
    }
    // An existing AudioSource is reused, so repeated clicks replace its clip instead of piling up
    // sources.
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->Play();
}

// ---- model-loading sample ----

SampleScript::SampleScript() {
    // An unset or empty variable falls back to the fixtures beside the source tree. With "/data"
    // set, the path starts "/data/models/". It is read at construction, so later changes do not
    // reach this instance.
    const char* fixtures = std::getenv("PARLORA_FIXTURES");
    const std::string folder = fixtures && *fixtures ? fixtures : std::string(PARLORA_SOURCE_DIR) + "/../shared/fixtures";
    samplePath = folder + "/models/school-uniform/School Uniform Miku.pmx";
}

void SampleScript::Start() { StartCoroutine(Load()); }

engine::Routine SampleScript::Load() {
    auto controller = engine::Resources::Load<engine::RuntimeAnimatorController>("Dance/Act_Default");
    // Taken before the wait, since the component may be destroyed while the model loads; members
    // are touched again after self has been tested.
    engine::Ref<SampleScript> self(this);
    engine::Transform* loaded = co_await PMXModelLoader::LoadPMXModel(samplePath, controller);
    if (!self || !loaded) co_return;
    loaded->SetPositionAndRotation(defaultPosition, defaultRotation);
    model = loaded;
}

// ---- character spawner ----

void LoadCharacter::Start() {
    if (!engine::Prefabs::Has(characterPath)) {
        engine::Debug::Log("无法加载人物模型文件：" + characterPath);
        return;
    }
    engine::GameObject* instance = engine::Prefabs::Instantiate(characterPath, {333.0f, 33.0f, 309.0f});
    if (!instance) {
        engine::Debug::Log("无法加载人物模型文件：" + characterPath);
        return;
    }
    player = instance;
    // Player's trigger callbacks ignore objects without this tag, so the spawned character needs
    // it to be noticed.
    instance->tag = "NPC";
}

// ---- joint dragging ----

void JointDrag::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        isDragging = true;
        previousMousePosition = engine::Input::mousePosition();
    }
    if (isDragging && selectedJoint) {
        const engine::Vector3 now = engine::Input::mousePosition();
        const engine::Vector3 delta = now - previousMousePosition;
        // Each unit of mouse travel turns the joint by 0.2: moving 50 up gives 10 about its own X
        // axis. The Y turn follows in the already tilted local frame, so swapping the two calls
        // changes the result.
        selectedJoint->Rotate(engine::Vector3(1, 0, 0), delta.y * 0.2f, engine::Space::Self);
        selectedJoint->Rotate(engine::Vector3(0, 1, 0), delta.x * 0.2f, engine::Space::Self);
        // Moves the reference point on, so the next frame applies just the new travel and not the
        // whole drag again.
        previousMousePosition = now;
    }
    // Handled after the rotation, so movement in the release frame still counts. The joint is
    // dropped too and must be selected again for the next drag.
    if (engine::Input::GetMouseButtonUp(0)) {
        selectedJoint.reset();
        isDragging = false;
    }
}

// ---- walk-around prototype ----

void Player::Update() {
    // Escape ends the encounter without the player moving: clearing the flag makes NPCCollider
    // close its panels on its next update, and it stays clear until another trigger entry.
    if (isInTrigger && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        isInTrigger = false;
        engine::Cursor::lockState = engine::CursorLockMode::Locked;
        engine::Cursor::visible = false;
    }
}

void Player::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go || !go->CompareTag("NPC")) return;
    engine::Debug::Log("Player entered the trigger of " + go->name);
    triggerNPCObject = go;
    isInTrigger = true;
}

void Player::OnTriggerExit(engine::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go || !go->CompareTag("NPC")) return;
    engine::Debug::Log("Player left the trigger of " + go->name);
    triggerNPCObject.reset();
    isInTrigger = false;
}

void NPCCollider::Start() {
    if (engine::GameObject* go = engine::GameObject::FindWithTag("Player")) player = go->GetComponent<Player>();
    if (chatPanel) chatPanel->SetActive(false);
}

void NPCCollider::Update() {
    // With no player found, or none in range, both panels are forced shut every frame, so opening
    // one from elsewhere will not last.
    if (!player || !player->isInTrigger) {
        if (npcPanel) npcPanel->SetActive(false);
        if (chatPanel) chatPanel->SetActive(false);
        if (player) player->isChatting = false;
        return;
    }
    // Read before the F key is handled; while the chat is open the prompt panel is not switched
    // back on.
    const bool chatOpen = chatPanel && chatPanel->activeSelf();
    if (npcPanel && !chatOpen) npcPanel->SetActive(true);
    if (chatPanelNameText)
        if (auto* label = chatPanelNameText->GetComponent<engine::Text>())
            label->text = player->triggerNPCObject ? player->triggerNPCObject->name : "未知";
    if (engine::Input::GetKeyDown(engine::KeyCode::F)) {
        if (npcPanel) npcPanel->SetActive(false);
        if (chatPanel) chatPanel->SetActive(true);
        player->isChatting = true;
        if (chatText) chatText->ActivateInputField();
    }
    // Asks activeSelf again instead of using chatOpen, which is out of date if F opened the panel
    // in this same frame.
    if (chatPanel && chatPanel->activeSelf() && engine::Input::GetKeyDown(engine::KeyCode::Return) && chatText)
        chatText->ActivateInputField();
}

void NPCText::Update() {
    // Retried each frame until a player turns up, so the player may be created after this label.
    // Out of range, the label keeps its last name.
    if (!player)
        if (engine::GameObject* go = engine::GameObject::FindWithTag("Player")) player = go->GetComponent<Player>();
    if (!player || !player->isInTrigger || !player->triggerNPCObject) return;
    if (auto* label = GetComponent<engine::Text>()) label->text = player->triggerNPCObject->name;
}
