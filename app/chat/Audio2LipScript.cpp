/*
 * Carries viseme weights from the audio thread to the face. An output hook on the audio source
 * hands blocks to the analyser, which fills `frame`; Update then turns that frame into blend-shape
 * weights. Both sides, and the teardown, meet at m_Lock, which also guards Context against being
 * destroyed in mid-analysis.
 */
#include "chat/Audio2LipScript.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

// Copies settings only. The context, hook, audio source and frame start empty, so two components
// never destroy the same context; Awake gives the copy its own.
Audio2LipScript::Audio2LipScript(const Audio2LipScript& other)
    : engine::MonoBehaviour(other),
      provider(other.provider),
      enableAcceleration(other.enableAcceleration),
      gain(other.gain),
      meshRenderer(other.meshRenderer),
      blendWeightMultiplier(other.blendWeightMultiplier),
      m_VisemeIndex(other.m_VisemeIndex) {}

void Audio2LipScript::Awake() {
    m_AudioSource = GetComponent<engine::AudioSource>();
    CreateContext();
}

void Audio2LipScript::CreateContext() {
    if (Context == 0) {
        unsigned created = 0;
        if (engine::VisemeAnalyser::CreateContext(created, provider, 0, enableAcceleration) != engine::VisemeAnalyser::Success)
            engine::Debug::LogError("Audio2LipScript: failed to create the viseme analysis context");
        else
            Context = created;
    }
    if (m_AudioSource && !m_Hook) {
        m_Hook = m_AudioSource->AddOutputBlockHook(
            [this](std::span<float> block, int channels) { ProcessAudioSamplesRaw(block, channels); });
    }
}

// The hook goes first (which waits for a block under way), then the context.
void Audio2LipScript::ReleaseContext() {
    // The reset stays outside the lock: a block under way needs m_Lock to finish, so waiting for
    // it with the lock held would deadlock.
    m_Hook.Reset();
    std::lock_guard lock(m_Lock);
    if (Context != 0) engine::VisemeAnalyser::DestroyContext(Context);
    Context = 0;
}

void Audio2LipScript::OnDestroy() { ReleaseContext(); }

engine::VisemeAnalyser::Frame Audio2LipScript::Frame() const {
    std::lock_guard lock(m_Lock);
    return frame;
}

void Audio2LipScript::ProcessAudioSamplesRaw(std::span<const float> data, int channels) {
    std::lock_guard lock(m_Lock);
    if (Context == 0 || engine::VisemeAnalyser::IsInitialized() != engine::VisemeAnalyser::Success) return;
    engine::VisemeAnalyser::ProcessFrame(Context, data, frame, channels == 2);
}

void Audio2LipScript::Update() { SetBlenderShapes(); }

void Audio2LipScript::SetBlenderShapes() {
    std::lock_guard lock(m_Lock);
    for (int i = 0; i < engine::VisemeAnalyser::kVisemeCount; ++i) {
        int index = GetBlenderShapeIndexByName(engine::VisemeAnalyser::kVisemeNames[static_cast<std::size_t>(i)]);
        if (index == kNoShape || !meshRenderer) continue;
        // The cast to int drops the fraction: a viseme of 0.426 times 100 gives a weight of 42.
        meshRenderer->SetBlendShapeWeight(index, static_cast<float>(static_cast<int>(blendWeightMultiplier * frame.Visemes[static_cast<std::size_t>(i)])));
    }
}

int Audio2LipScript::GetBlenderShapeIndexByName(const std::string& _name) const {
    if (_name == "sil") return kNoShape;
    if (_name == "aa") return m_VisemeIndex.A;
    if (_name == "ih") return m_VisemeIndex.I;
    if (_name == "E") return m_VisemeIndex.E;
    if (_name == "oh") return m_VisemeIndex.O;
    // Any name not listed above lands on U. When several do, the last one in kVisemeNames order
    // sets the weight for that frame.
    return m_VisemeIndex.U;
}
