/*
 * Holds the state of one drama run and an adapter that passes ChatDramaPanel calls on to it.
 * DramaChatPanelRef tests its reference on each call, so without a panel the getters return
 * defaults and the other calls do nothing.
 */
#pragma once
// The drama challenge on top of the chat: one drama's rounds, forgiveness score and result.

#include <memory>
#include <optional>
#include <string>

#include "chat/ChatDramaPanel.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class ChatSample;

class DramaChatPanelScript : public engine::MonoBehaviour {
public:
    struct RewardResult {
        int rewardType = 0;
        int rewardValue = 0;
        int rewardBaseBefore = 0;
        int rewardBaseAfter = 0;
        // OnChatCallback appends this text to the success message.
        std::string rewardMessage;
    };
    // The list panel compares Drama::rewardtype with this to decide whether an entry shows its
    // reward.
    static constexpr int TYPE_REWARD_INTEGRAL = 2;

    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::GameObject> scoreWidget;
    engine::Ref<engine::GameObject> resultPanel;
    engine::Ref<engine::GameObject> chatHistoryPanel;  // may be absent
    std::string groupName, dramaName, dramaDsc;
    int dramaId = -1;
    // Goes up by one per OnChatCallback. Reaching maxround does not end the drama here; only
    // status does.
    int round = 0;
    int maxround = 0;
    // The value shown for the latest turn. The total in sumscore is set separately and not added
    // up from it.
    int score = 0;
    int sumscore = 0;
    int maxscore = 0;
    int status = 0;
    // Empty until SetReward, and emptied again by resetData.
    std::optional<RewardResult> _rewardResult;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void resetData();
    // The strings are read after resetData, so they must not refer to this panel's own members;
    // Replay passes copies for that reason.
    void Show(const std::string& groupName, int dramaId, const std::string& dramaName, const std::string& dramaDsc,
              int maxround, int maxscore);
    void Replay();
    void refreshProgress();
    void StartChat();
    void OnChatCallback(const std::string& response);
    void Hide();

    int getDramaId() const { return dramaId; }
    int getMaxRound() const { return maxround; }
    int getRound() const { return round; }
    // The setters only store. The display follows at the next refreshProgress or OnChatCallback.
    void SetSumScore(int v) { sumscore = v; }
    void SetScore(int v) { score = v; }
    void SetStatus(int v) { status = v; }
    void SetReward(int rewardType, int rewardValue, int rewardBaseBefore, int rewardBaseAfter,
                   const std::string& rewardMessage);

    // "<color=#50CC12>原谅值:+4</color>" and the like.
    static std::string ScoreText(int score);

private:
    void SetTitle(const std::string& path, const std::string& text);
};

// The hub's and the client's view of a DramaChatPanelScript.
class DramaChatPanelRef : public ChatDramaPanel {
public:
    explicit DramaChatPanelRef(engine::Ref<DramaChatPanelScript> panel) : panel_(panel) {}
    bool present() const override { return static_cast<bool>(panel_); }
    // -1 and 0 are also the values a panel has after resetData, so a caller that must tell the two
    // cases apart needs present().
    int dramaId() const override { return panel_ ? panel_->dramaId : -1; }
    int maxround() const override { return panel_ ? panel_->maxround : 0; }
    void StartChat() override {
        if (panel_) panel_->StartChat();
    }
    void SetScore(int v) override {
        if (panel_) panel_->SetScore(v);
    }
    void SetSumscore(int v) override {
        if (panel_) panel_->SetSumScore(v);
    }
    void SetStatus(int v) override {
        if (panel_) panel_->SetStatus(v);
    }
    void SetReward(int type, int value, int before, int after, const std::string& message) override {
        if (panel_) panel_->SetReward(type, value, before, after, message);
    }
    void OnChatCallback(const std::string& response) override {
        if (panel_) panel_->OnChatCallback(response);
    }
    void refreshProgress() override {
        if (panel_) panel_->refreshProgress();
    }

private:
    engine::Ref<DramaChatPanelScript> panel_;
};
