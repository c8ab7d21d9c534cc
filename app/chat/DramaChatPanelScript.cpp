/*
 * Runs one drama round by round on top of the chat. Show loads the drama and opens the
 * conversation, the setters store a turn's score and status, and OnChatCallback turns them into
 * the score display, the result dialog and the progress bars. The setters have to run before
 * OnChatCallback, which reads their values as they stand. Replay and Hide both go through
 * resetData, so one run's scores do not reach the next.
 */
#include "chat/DramaChatPanelScript.h"

#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "shell/GlobalValue.h"
#include "shell/SelectDialog.h"

namespace {
// A null root, a path that is not found and a missing component all come back as null, so callers
// test a single pointer.
template <class T>
T* At(engine::Transform* root, const std::string& path) {
    if (!root) return nullptr;
    engine::Transform* t = root->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

void DramaChatPanelScript::Awake() {
    resetData();
    if (auto* quit = At<engine::Button>(transform(), "SceneBg/Quit")) {
        engine::Ref<DramaChatPanelScript> self(this);
        quit->onClick.AddListener([self] {
            if (self) self->Hide();
        });
    }
}

void DramaChatPanelScript::OnEnable() { GlobalValue::isDramaMode = true; }
void DramaChatPanelScript::OnDisable() { GlobalValue::isDramaMode = false; }

void DramaChatPanelScript::resetData() {
    groupName.clear();
    dramaName.clear();
    dramaDsc.clear();
    // -1 means no drama; DramaChatPanelRef reports the same value when it has no panel.
    dramaId = -1;
    round = maxround = score = sumscore = maxscore = status = 0;
    _rewardResult.reset();
}

void DramaChatPanelScript::SetTitle(const std::string& path, const std::string& text) {
    if (auto* label = At<engine::Text>(transform(), path)) label->text = text;
}

void DramaChatPanelScript::Show(const std::string& groupName_, int dramaId_, const std::string& dramaName_,
                                const std::string& dramaDsc_, int maxround_, int maxscore_) {
    // Activation comes before the fields are filled: Awake calls resetData, so an Awake run by the
    // first activation would otherwise wipe the new drama's data.
    gameObject()->SetActive(true);
    resetData();
    groupName = groupName_;
    dramaId = dramaId_;
    dramaName = dramaName_;
    dramaDsc = dramaDsc_;
    maxround = maxround_;
    maxscore = maxscore_;
    SetTitle("TitleBg/GroupTitle", groupName);
    SetTitle("TitleBg/ID", std::to_string(dramaId));
    SetTitle("TitleBg/Titie", dramaName);
    SetTitle("TitleBg/SubTitie", dramaDsc);
    refreshProgress();
    if (chatSample) {
        // The history goes first, so that the opening line starts a new conversation and is not
        // itself cleared.
        chatSample->clearChatHistoryAndMem();
        chatSample->SendData(std::string("怎么啦"));
    }
}

void DramaChatPanelScript::Replay() {
    // The string copies are needed. Show takes references and calls resetData before it reads
    // them, so passing the members themselves would hand it strings that had just been emptied.
    Show(std::string(groupName), dramaId, std::string(dramaName), std::string(dramaDsc), maxround, maxscore);
}

void DramaChatPanelScript::refreshProgress() {
    SetTitle("TitleBg/RoundProgressBar/Round", "(" + std::to_string(round) + "/" + std::to_string(maxround) + ")");
    SetTitle("TitleBg/ScoreProgressBar/Score", "(" + std::to_string(sumscore) + "/" + std::to_string(maxscore) + ")");
    // The check prevents a division by zero; with a maximum of 0 the label still changes but the
    // bar keeps its value. The casts keep the fraction: round 3 of 10 gives 0.3, where integer
    // division would give 0.
    if (maxround > 0)
        if (auto* bar = At<engine::Slider>(transform(), "TitleBg/RoundProgressBar"))
            bar->SetValue(static_cast<float>(round) / static_cast<float>(maxround));
    if (maxscore > 0)
        if (auto* bar = At<engine::Slider>(transform(), "TitleBg/ScoreProgressBar"))
            bar->SetValue(static_cast<float>(sumscore) / static_cast<float>(maxscore));
}

void DramaChatPanelScript::StartChat() {
    if (scoreWidget) scoreWidget->SetActive(false);
}

// A score of 4 gives a green "+4" and -3 a red "-3", whose sign comes from to_string. 0 counts as
// green and has no sign.
std::string DramaChatPanelScript::ScoreText(int score) {
    const std::string colour = score < 0 ? "#B91511" : "#50CC12";
    const std::string value = (score > 0 ? "+" : "") + std::to_string(score);
    return "<color=" + colour + ">原谅值:" + value + "</color>";
}

void DramaChatPanelScript::OnChatCallback(const std::string& /*response*/) {
    // The round is counted here, once per reply, and has to rise before refreshProgress at the end
    // shows it.
    ++round;
    if (scoreWidget) {
        scoreWidget->SetActive(true);
        if (auto* value = At<engine::Text>(scoreWidget->transform(), "ScoreValue")) value->text = ScoreText(score);
    }
    // Status 1 is won and 2 is lost. With another value no dialog opens and the drama goes on.
    if (status == 1 || status == 2) {
        if (chatHistoryPanel) chatHistoryPanel->SetActive(true);
        if (resultPanel) {
            resultPanel->SetActive(true);
            if (auto* dialog = At<SelectDialog2>(resultPanel->transform(), "ResultDialog")) {
                std::string title = status == 1 ? "哄哄成功" : "哄哄失败";
                std::string message = status == 1 ? "TA和你重归于好\n" : "TA离你而去了";
                // The reward text appears only for a win, and only if SetReward ran after the last
                // resetData.
                if (status == 1 && _rewardResult) message += _rewardResult->rewardMessage;
                engine::Ref<DramaChatPanelScript> self(this);
                // The first callback closes the result and starts the same drama again; the second
                // closes it and leaves the panel. Both test self, as the panel may be gone by the
                // time of the click.
                dialog->Show(
                    title, message,
                    [self] {
                        if (!self) return;
                        if (self->resultPanel) self->resultPanel->SetActive(false);
                        self->Replay();
                    },
                    [self] {
                        if (!self) return;
                        if (self->resultPanel) self->resultPanel->SetActive(false);
                        self->Hide();
                    });
            }
        }
    }
    refreshProgress();
}

void DramaChatPanelScript::Hide() {
    if (scoreWidget) scoreWidget->SetActive(false);
    if (chatSample) chatSample->clearChatHistoryAndMem();
    for (const char* path : {"TitleBg/GroupTitle", "TitleBg/ID", "TitleBg/Titie", "TitleBg/SubTitie"}) SetTitle(path, "");
    resetData();
    gameObject()->SetActive(false);
}

void DramaChatPanelScript::SetReward(int rewardType, int rewardValue, int rewardBaseBefore, int rewardBaseAfter,
                                     const std::string& rewardMessage) {
    _rewardResult = RewardResult{rewardType, rewardValue, rewardBaseBefore, rewardBaseAfter, rewardMessage};
}
