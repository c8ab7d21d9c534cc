#include "live/LiveLoginManager.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "live/LiveApi.h"
#include "live/LiveUtilities.h"
#include "live/SignUtility.h"

using Cantrel::Runtime::Utilities::SignUtility;

using engine::Debug;
using Cantrel::Runtime::Utilities::LivePrefs;

namespace Cantrel::Runtime {

// ---- the identity-code dialog ----

void LiveLoginManager::Initial() {
    engine::Ref<LiveLoginManager> self(this);
    if (StartToPlayButton) StartToPlayButton->onClick.AddListener([self] { if (self) self->StartToPlay(); });
    if (CloseButton) CloseButton->onClick.AddListener([self] { if (self) self->Hide(); });
    if (HyperLinkText) HyperLinkText->text = "<a href=" + HyperLinkUrl + ">去获取</a>";
    // What was remembered comes back with the dialog.
    IsSaveIdCode = LivePrefs::GetInt(IsSaveCodeSaveKey, 0) != 0;
    if (SaveIdCodeToggle) {
        SaveIdCodeToggle->SetIsOnWithoutNotify(IsSaveIdCode);
        SaveIdCodeToggle->onValueChanged.AddListener([self](bool isOn) { if (self) self->ChangeIsSaveIdCode(isOn); });
    }
    if (IsSaveIdCode) ChangeIdCode(LivePrefs::GetString(IdCodeSaveKey, ""));
    if (IdCodeInputField)
        IdCodeInputField->onValueChanged.AddListener([self](const std::string& code) { if (self) self->ChangeIdCode(code); });
}

void LiveLoginManager::ChangeIdCode(const std::string& code) {
    std::string clean = code;
    std::erase_if(clean, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
    if (IdCodeInputField) IdCodeInputField->SetTextWithoutNotify(clean);
    IdCode = clean;
}

void LiveLoginManager::ChangeIsSaveIdCode(bool isOn) {
    IsSaveIdCode = isOn;
    LivePrefs::SetInt(IsSaveCodeSaveKey, isOn ? 1 : 0);
    if (!isOn) LivePrefs::SetString(IdCodeSaveKey, "");
}

void LiveLoginManager::StartToPlay() {
    Debug::Log("开始直播");
    StartToPlayEvent.Invoke();
}

void LiveLoginManager::LinkSuccess() {
    if (IsSaveIdCode) LivePrefs::SetString(IdCodeSaveKey, IdCode);
    Debug::Log("连接成功");
    Hide();
    LinkSuccessEvent.Invoke();
}

void LiveLoginManager::LinkFailed() {
    LinkFailedEvent.Invoke();
    Debug::LogError("连接失败");
}

void LiveLoginManager::Show() {
    if (AnimationController) AnimationController->Play(showHash);
    ShowEvent.Invoke();
    Debug::Log("显示身份码弹框");
}

void LiveLoginManager::Hide() {
    if (AnimationController) AnimationController->Play(hideHash);
    HideEvent.Invoke();
    Debug::Log("关闭身份码弹框");
}

// ---- the sample driver ----

ConnectViaCode* ConnectViaCode::Instance() {
    if (instance) return instance;
    if (auto* scene = engine::SceneManager::GetActiveScene()) {
        for (auto* root : scene->GetRootGameObjects()) {
            if (auto* found = root->GetComponentInChildren<ConnectViaCode>(true)) return instance = found;
        }
    }
    return nullptr;
}

void ConnectViaCode::Awake() {
    if (!instance) instance = this;
}

void ConnectViaCode::LinkStart(const std::string& code) { StartCoroutine(StartSequence(code)); }

void ConnectViaCode::Failed(const std::string& error) {
    Debug::LogError(error);
    if (ConnectFailure) ConnectFailure();
}

engine::Routine ConnectViaCode::StartSequence(std::string code) {
    // The app id goes into the body as a bare number.
    if (appId.empty() || !std::all_of(appId.begin(), appId.end(), [](char c) { return c >= '0' && c <= '9'; }))
        co_return Failed("appId is not set to a number");
    SignUtility::accessKeySecret = accessKeySecret;
    SignUtility::accessKeyId = accessKeyId;
    const std::string reply = co_await LiveApi::StartInteractivePlay(code, appId);
    const auto info = engine::json::Read<AppStartInfo>(reply);
    if (!info) co_return Failed("Unreadable reply");
    if (info->Code != 0) co_return Failed(info->Message);
    if (!info->GetWssLink() || !info->GetGameId()) co_return Failed("No session in the reply");

    m_WebSocketLiveClient = std::make_unique<WebSocketLiveClient>(*info);
    auto& client = *m_WebSocketLiveClient;
    client.OnDanmaku.Add([](const Dm& dm) { Debug::Log("收到弹幕!\n用户：" + dm.userName + "\n弹幕内容：" + dm.msg); });
    client.OnGift.Add([](const SendGift& g) {
        Debug::Log("收到礼物!\n来自用户：" + g.userName + "\n赠送了" + std::to_string(g.giftNum) + "个" + g.giftName);
    });
    client.OnGuardBuy.Add([](const Guard& g) {
        Debug::Log("收到大航海!\n来自用户：" + g.userInfo.userName + "\n赠送了" + g.guardUnit);
    });
    client.OnSuperChat.Add([](const SuperChat& sc) {
        Debug::Log("收到SC!\n来自用户：" + sc.userName + "\n留言内容：" + sc.message + "\n金额：" + std::to_string(sc.rmb) +
                   "元");
    });
    client.Connect(std::chrono::seconds(1), 1000000);
    if (ConnectSuccess) ConnectSuccess();
    Debug::Log("连接成功");

    gameId = *info->GetGameId();
    m_PlayHeartBeat = std::make_unique<InteractivePlayHeartBeat>(gameId, 20000);
    m_PlayHeartBeat->HeartBeatSucceed.Add([] { Debug::Log("心跳成功"); });
    m_PlayHeartBeat->HeartBeatError.Add([](const std::string& json) { Debug::Log("心跳失败" + json); });
    m_PlayHeartBeat->Start();
}

void ConnectViaCode::LinkEnd() {
    if (!m_WebSocketLiveClient) return;
    m_WebSocketLiveClient->Dispose();
    m_WebSocketLiveClient.reset();
    if (m_PlayHeartBeat) m_PlayHeartBeat->Dispose();
    m_PlayHeartBeat.reset();
    StartCoroutine(EndSequence(appId, gameId));
}

engine::Routine ConnectViaCode::EndSequence(std::string app, std::string game) {
    co_await LiveApi::EndInteractivePlay(app, game);
    Debug::Log("游戏关闭");
}

void ConnectViaCode::Update() {
    if (!m_WebSocketLiveClient) return;
    auto& ws = m_WebSocketLiveClient->ws;
    if (ws && ws->State() == engine::WebSocketState::Open) {
        try {
            ws->DispatchMessageQueue();
        } catch (const std::exception& e) {
            Debug::LogError(e.what());
        }
    }
}

void ConnectViaCode::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (m_WebSocketLiveClient) {
        if (m_PlayHeartBeat) m_PlayHeartBeat->Dispose();
        m_WebSocketLiveClient->Dispose();
    }
}

}  // namespace Cantrel::Runtime
