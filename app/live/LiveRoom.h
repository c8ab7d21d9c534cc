#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chat/ChatSample.h"
#include "chat/StageServices.h"
#include "engine/Button.h"
#include "engine/Event.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Slider.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "live/AppStartInfo.h"
#include "live/InteractivePlayHeartBeat.h"
#include "live/WebSocketLiveClient.h"

namespace Cantrel::Runtime {

// The identity code of the last live-room login, kept in the preference store.
struct LiveLoginInfo {
    std::string roomCode;
};
JSON_RECORD(LiveLoginInfo, roomCode)

// The streamer's live room driving the character: a session started through the back-end,
// the platform's message stream, the back-end heartbeat, audience notices queued in the chat
// hub and the points bar.
class LiveRoom : public engine::MonoBehaviour {
public:
    static inline const std::string kLoginInfoKey = "key_blive_login_info";

    std::unique_ptr<WebSocketLiveClient> m_WebSocketLiveClient;
    std::unique_ptr<InteractivePlayHeartBeat> m_PlayHeartBeat;
    // Raised when the stream has opened and authenticated, and when a start or a stream fails.
    std::function<void()> ConnectSuccess;
    std::function<void()> ConnectFailure;
    // Raised with ConnectFailure; the login panel listens to show itself again.
    engine::Event<> LinkFailed;

    engine::Ref<ChatSample> chatSample;
    std::mutex lockObject;
    std::int64_t maxPoint = 100;
    std::int64_t point = 0;
    engine::Ref<engine::Slider> pointSlider;
    engine::Ref<engine::Text> pointText;
    engine::Ref<BuiltInPerformer> npcDance;
    engine::Ref<engine::Text> vodMsg;
    std::string initVodMsgStr;
    float pointTimer = 0.0f;
    bool isLiving = false;
    std::optional<AppStartInfo> liveResponse;
    // Empty: ParloraSettings::LIVE_START_URL / LIVE_END_URL at the time of the call.
    std::string liveStartUrl;
    std::string liveEndUrl;
    // Seconds of the back-end requests, and that the stream may take to open (unscaled clock).
    int requestTimeout = 15;
    float streamOpenTimeout = 30.0f;
    // The socket heartbeat of the clients this room creates.
    std::chrono::milliseconds socketHeartbeatPeriod{30000};

    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override { quitting_ = true; }

    void StartLive(const std::string& roomCode);
    void LinkStart(const std::string& code);
    // Ends the running session, if any: the client and heartbeat stop at once, the room is idle
    // at once, and the end request goes out on its own.
    void LinkEnd();
    void EndLive() { LinkEnd(); }

    static std::optional<LiveLoginInfo> GetLiveLoginInfo();
    static LiveLoginInfo CreateLiveLoginInfo(const std::string& roomCode);

    // GETs with the user's token: the reply text on a 2xx status, nothing on another status
    // ("Error: <status>" logged); a transport failure throws.
    engine::Task<std::optional<std::string>> RequestLiveStart(std::string url);
    engine::Task<std::optional<std::string>> RequestLiveEnd(std::string gameId);

    void addPoint(std::int64_t n);
    void enqueueChatQueue(const std::string& speaktext, const std::string& chattext, int level);

    void WebSocketLiveClientOnDanmaku(const Dm& dm);
    void WebSocketLiveClientOnGift(const SendGift& gift);
    void WebSocketLiveClientOnGuardBuy(const Guard& guard);
    void WebSocketLiveClientOnSuperChat(const SuperChat& sc);
    void M_PlayHeartBeat_HeartBeatSucceed();
    void M_PlayHeartBeat_HeartBeatError(const std::string& json);

    bool streamOpened() const { return streamOpened_; }

private:
    engine::Routine LaunchSequence(std::string code, int serial);
    void StartFailed();
    void StreamLost();
    std::string StartUrl() const;
    std::string EndUrl() const;

    int startSerial_ = 0;
    bool quitting_ = false;
    bool streamOpened_ = false;
    float connectStartedAt_ = 0.0f;
};

// The live-room panel: the identity code field and the login and exit buttons.
class LivePanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> liveLoginPanel;
    engine::Ref<engine::Button> loginBtn;
    engine::Ref<engine::Button> logoutBtn;
    engine::Ref<engine::InputField> codeInput;
    engine::Ref<LiveRoom> liveRoom;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    void LiveLogin();
    void LiveLogout();

private:
    engine::Ref<LiveRoom> listened_;
    engine::Event<>::ListenerId failedListener_ = 0;
};

// Shows the operator's manual mode ("1" or "0").
class LiveRoomSetting : public engine::MonoBehaviour {
public:
    // Written by the operator link: while set, the room queues nothing and counts no time.
    static inline bool isManualLiveMode = false;
    engine::Ref<engine::Text> infoText;

    void Update() override;
};

class ILiveRoom : public engine::MonoBehaviour {};
class LiveController : public engine::MonoBehaviour {};

}  // namespace Cantrel::Runtime
