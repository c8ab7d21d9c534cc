#pragma once
// What the language-model client asks of the panels its replies reach: the drama panel and the
// affection display. Each is a small interface held by the client; a component plugs in through
// the Ref adapters below (the adapter reads as absent once the component is destroyed), and
// tests use the recording stand-ins. The character side (current character, extra characters,
// expression) goes through ChatNpcServices.

#include <string>
#include <vector>

#include "engine/Object.h"

// The drama challenge panel, as the client reads and writes it.
class LLMDramaPanel {
public:
    virtual ~LLMDramaPanel() = default;
    virtual bool present() const { return true; }
    virtual int dramaId() const = 0;  // -1 when no drama runs
    virtual int maxround() const = 0;
    virtual void StartChat() = 0;
    virtual void SetScore(int score) = 0;
    virtual void SetSumscore(int sumscore) = 0;
    virtual void SetStatus(int status) = 0;
    virtual void SetReward(int rewardType, int rewardValue, int rewardBaseBefore, int rewardBaseAfter,
                           const std::string& rewardMessage) = 0;
};

// The affection display of the chat screen.
class LLMFavorDisplay {
public:
    virtual ~LLMFavorDisplay() = default;
    virtual bool present() const { return true; }
    virtual void UpdateFavorPercentChange(const std::string& reason, int change, int percent) = 0;
};

// A drama panel component C with the members the client uses (dramaId, maxround, score,
// sumscore, status, StartChat, SetReward).
template <class C>
class LLMDramaPanelRef : public LLMDramaPanel {
public:
    explicit LLMDramaPanelRef(engine::Ref<C> panel) : panel_(panel) {}
    bool present() const override { return static_cast<bool>(panel_); }
    int dramaId() const override { return panel_ ? panel_->dramaId : -1; }
    int maxround() const override { return panel_ ? panel_->maxround : 0; }
    void StartChat() override {
        if (panel_) panel_->StartChat();
    }
    void SetScore(int v) override {
        if (panel_) panel_->score = v;
    }
    void SetSumscore(int v) override {
        if (panel_) panel_->sumscore = v;
    }
    void SetStatus(int v) override {
        if (panel_) panel_->status = v;
    }
    void SetReward(int type, int value, int before, int after, const std::string& message) override {
        if (panel_) panel_->SetReward(type, value, before, after, message);
    }

private:
    engine::Ref<C> panel_;
};

// An affection display component C with UpdateFavorPercentChange(reason, change, percent).
template <class C>
class LLMFavorDisplayRef : public LLMFavorDisplay {
public:
    explicit LLMFavorDisplayRef(engine::Ref<C> display) : display_(display) {}
    bool present() const override { return static_cast<bool>(display_); }
    void UpdateFavorPercentChange(const std::string& reason, int change, int percent) override {
        if (display_) display_->UpdateFavorPercentChange(reason, change, percent);
    }

private:
    engine::Ref<C> display_;
};

// Stand-ins that record what the client did.
class RecordingDramaPanel : public LLMDramaPanel {
public:
    struct Reward {
        int type, value, baseBefore, baseAfter;
        std::string message;
    };
    int id = -1;
    int rounds = 0;
    int score = 0, sumscore = 0, status = 0;
    int startChatCalls = 0;
    std::vector<Reward> rewards;

    int dramaId() const override { return id; }
    int maxround() const override { return rounds; }
    void StartChat() override { ++startChatCalls; }
    void SetScore(int v) override { score = v; }
    void SetSumscore(int v) override { sumscore = v; }
    void SetStatus(int v) override { status = v; }
    void SetReward(int type, int value, int before, int after, const std::string& message) override {
        rewards.push_back({type, value, before, after, message});
    }
};

class RecordingFavorDisplay : public LLMFavorDisplay {
public:
    struct Change {
        std::string reason;
        int change, percent;
    };
    std::vector<Change> changes;
    void UpdateFavorPercentChange(const std::string& reason, int change, int percent) override {
        changes.push_back({reason, change, percent});
    }
};
