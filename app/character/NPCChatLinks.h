#pragma once
// What the character side asks of the chat hub and of the built-in dance performer, which sit
// above it. Each is a small interface held by the character components; the scene plugs the
// real components in through the Ref adapters below (an adapter reads as absent once its
// component is destroyed).

#include <functional>
#include <memory>
#include <string>

#include "engine/AudioClip.h"

#include "engine/GameObject.h"
#include "engine/Object.h"

// The chat hub as the character manager and the character animator use it.
class NPCChatHub {
public:
    virtual ~NPCChatHub() = default;
    virtual bool present() const { return true; }
    // A turn runs.
    virtual bool isChatting() const = 0;
    // Takes a new current character (audio source, default or act animator).
    virtual void UpdateNPC(engine::GameObject* npc) = 0;
    virtual void clearChatHistoryAndMem() = 0;
    // Empties the language model's short memory.
    virtual void clearShortMem() = 0;
    // A short sample of a voice, or no clip when it could not be had.
    virtual void SpeakTextTest(int voiceid, std::function<void(std::shared_ptr<engine::AudioClip>)> callback) = 0;
    // Plays a clip on the current character without a typed bubble.
    virtual void PlayVoiceNoType(std::shared_ptr<engine::AudioClip> clip) = 0;
    // A chat turn with this text, refused while a turn runs.
    virtual void SendData(const std::string& postWord) = 0;
    // A turn of a request type (10 greeting, 1000 continue, ...); nothing while a turn runs.
    virtual void SendInteractChat(const std::string& userAct, int type) = 0;
};

// The built-in dance and song performer.
class NPCPerformer {
public:
    virtual ~NPCPerformer() = default;
    virtual bool present() const { return true; }
    virtual bool isDancing() const = 0;
    // Takes another character as the performer's (a running performance stops first).
    virtual void UpdateNPC(engine::GameObject* /*npc*/) {}
};

// A hub component C with the members above.
template <class C>
class NPCChatHubRef : public NPCChatHub {
public:
    explicit NPCChatHubRef(engine::Ref<C> hub) : hub_(hub) {}
    bool present() const override { return static_cast<bool>(hub_); }
    bool isChatting() const override { return hub_ && hub_->isChatting; }
    void UpdateNPC(engine::GameObject* npc) override {
        if (hub_) hub_->UpdateNPC(npc);
    }
    void clearChatHistoryAndMem() override {
        if (hub_) hub_->clearChatHistoryAndMem();
    }
    void clearShortMem() override {
        if (hub_) hub_->clearShortMem();
    }
    void SpeakTextTest(int voiceid, std::function<void(std::shared_ptr<engine::AudioClip>)> callback) override {
        if (hub_) {
            hub_->SpeakTextTest(voiceid, std::move(callback));
        } else if (callback) {
            callback(nullptr);
        }
    }
    void PlayVoiceNoType(std::shared_ptr<engine::AudioClip> clip) override {
        if (hub_) hub_->PlayVoiceNoType(std::move(clip));
    }
    void SendData(const std::string& postWord) override {
        if (hub_) hub_->SendData(postWord);
    }
    void SendInteractChat(const std::string& userAct, int type) override {
        if (hub_) hub_->SendInteractChat(userAct, type);
    }
    C* get() const { return hub_.get(); }

private:
    engine::Ref<C> hub_;
};

// A performer component C with a bool member isDancing.
template <class C>
class NPCPerformerRef : public NPCPerformer {
public:
    explicit NPCPerformerRef(engine::Ref<C> performer) : performer_(performer) {}
    bool present() const override { return static_cast<bool>(performer_); }
    bool isDancing() const override { return performer_ && performer_->isDancing; }
    C* get() const { return performer_.get(); }

private:
    engine::Ref<C> performer_;
};
