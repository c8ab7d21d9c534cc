/*
 * Runs a live session from the start request to the end request and turns audience notices into
 * chat lines and points. StartLive stores the code and launches a coroutine that asks the back-end
 * for a session, then builds the stream client and the heartbeat. From then on Update drives
 * everything: it dispatches the socket's queue, which raises the notice handlers, and ends the
 * session when the stream closes or opens too late. LinkEnd is the common way out, and a serial
 * number lets it cancel a start that is still waiting. The login panel calls into the room and
 * shows itself again through LinkFailed.
 */
#include "live/LiveRoom.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/WebRequest.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"

using engine::Debug;

namespace Cantrel::Runtime {

namespace {

// Length in UTF-16 code units, as the platform counts a comment's characters.
std::size_t Utf16Length(const std::string& s) {
    // Only lead bytes are examined: each gives the length of its sequence, and a four-byte
    // sequence counts as two units, a surrogate pair in UTF-16. "你好" is 6 bytes and gives 2; "hi😀"
    // is also 6 bytes and gives 4.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

// A GET with the signed-in user's token read at this moment.
engine::Task<std::optional<std::string>> GetWithToken(std::string url, int timeout) {
    // The parameters are taken by value because the coroutine may resume after the caller's
    // strings are gone.
    auto request = ServerRequest::Get(url, {.timeoutSeconds = timeout});
    co_await request.Send();
    const long status = request.responseCode();
    // Status 0 means no HTTP reply arrived at all, which throws; a reply with a status outside 2xx
    // is logged and returned as nullopt. Callers have to handle both.
    if (status == 0) throw std::runtime_error(request.error().empty() ? "No reply" : request.error());
    if (status >= 200 && status < 300) co_return request.text();
    Debug::LogError("Error: " + std::to_string(status));
    co_return std::nullopt;
}

// Carries a session's end request on its own, so that it completes after the room is gone.
class LiveRoomEnding : public engine::MonoBehaviour {};

engine::Routine EndRequest(std::string url, int timeout, engine::Ref<engine::GameObject> host) {
    try {
        co_await GetWithToken(url, timeout);
    } catch (const std::exception& e) {
        // Caught here so that the clean-up below still runs and the host object does not linger
        // after a failed request.
        Debug::LogError(e.what());
    }
    Debug::Log("游戏关闭");
    if (host) engine::Object::Destroy(host.get());
}

void SendEnd(const std::string& url, int timeout) {
    // With no active scene there is nowhere to put the host object, so no end request is sent.
    if (!engine::SceneManager::GetActiveScene()) return;
    auto* host = engine::GameObject::Create("LiveRoomEnding");
    // Keeps the host through a scene change, which may be the very thing that is destroying the
    // room.
    engine::Object::DontDestroyOnLoad(host);
    host->AddComponent<LiveRoomEnding>()->StartCoroutine(EndRequest(url, timeout, host));
}

}  // namespace

// ---- starting and ending ----

std::string LiveRoom::StartUrl() const { return liveStartUrl.empty() ? ParloraSettings::LIVE_START_URL : liveStartUrl; }
std::string LiveRoom::EndUrl() const { return liveEndUrl.empty() ? ParloraSettings::LIVE_END_URL : liveEndUrl; }

void LiveRoom::StartLive(const std::string& roomCode) {
    Debug::Log("直播间准备连接");
    const LiveLoginInfo info = CreateLiveLoginInfo(roomCode);
    // The identity code is a credential of the streamer: it is stored, never logged.
    Debug::Log("json=" + engine::json::Write(LiveLoginInfo{roomCode.empty() ? "" : "******"}));
    // Stored before the reply is known, so the panel can offer the code again even after a failed
    // start.
    engine::PlayerPrefs::SetString(kLoginInfoKey, engine::json::Write(info));
    LinkStart(roomCode);
    // Remembers the text shown at the start of the session; Update puts it back whenever the
    // character is not dancing.
    if (vodMsg) initVodMsgStr = vodMsg->text;
    pointTimer = 0.0f;
}

void LiveRoom::LinkStart(const std::string& code) {
    // One session at a time: a running one ends first.
    LinkEnd();
    // LinkEnd has already raised the serial, and it is raised again here. From 0, a first start
    // runs with 2; a second start makes it 3, then 4, so the first one finds 2 != 4 when its reply
    // comes and gives up.
    StartCoroutine(LaunchSequence(code, ++startSerial_));
}

engine::Routine LiveRoom::LaunchSequence(std::string code, int serial) {
    std::optional<std::string> reply;
    std::string failure;
    try {
        reply = co_await RequestLiveStart(StartUrl() + "?code=" + ServerRequest::EscapeQueryValue(code));
    } catch (const std::exception& e) {
        // Kept rather than logged at once, so that a transport error of a superseded start goes
        // unreported.
        failure = e.what();
    }
    if (serial != startSerial_) co_return;  // a newer start or an end came first
    if (!failure.empty()) Debug::LogError(failure);
    if (!reply) co_return StartFailed();
    liveResponse = engine::json::Read<AppStartInfo>(*reply);
    // A 2xx reply can still refuse the session: Code must be 0 and both the socket and the game
    // data must be present. They are tested in this order so that no empty optional is
    // dereferenced.
    const bool started = liveResponse && liveResponse->Code == 0 && liveResponse->Data &&
                         liveResponse->Data->WebsocketInfo && liveResponse->Data->GameInfo;
    if (!started) {
        if (liveResponse && liveResponse->Code != 0) Debug::LogError(liveResponse->Message);
        co_return StartFailed();
    }

    m_WebSocketLiveClient = std::make_unique<WebSocketLiveClient>(*liveResponse);
    auto& client = *m_WebSocketLiveClient;
    client.heartbeatPeriod = socketHeartbeatPeriod;
    // The handlers capture a bare `this`, which relies on the room owning the client. They are
    // added before Connect so that no early notice is missed.
    client.OnDanmaku.Add([this](const Dm& dm) { WebSocketLiveClientOnDanmaku(dm); });
    client.OnGift.Add([this](const SendGift& gift) { WebSocketLiveClientOnGift(gift); });
    client.OnGuardBuy.Add([this](const Guard& guard) { WebSocketLiveClientOnGuardBuy(guard); });
    client.OnSuperChat.Add([this](const SuperChat& sc) { WebSocketLiveClientOnSuperChat(sc); });
    // Raised on the main thread, inside this room's dispatch.
    client.Open.Add([this](LiveClient*) {
        // A repeated Open is ignored, so ConnectSuccess runs at most once per session.
        if (streamOpened_) return;
        streamOpened_ = true;
        if (ConnectSuccess) ConnectSuccess();
        Debug::Log("直播间连接成功");
    });
    Debug::Log("直播间连接中");
    // Flag and clock are set before Connect, so an Open raised during the call would not be wiped
    // out, and the opening time limit counts from here.
    streamOpened_ = false;
    connectStartedAt_ = engine::Time::realtimeSinceStartup();
    client.Connect(std::chrono::seconds(1), 1000000);

    m_PlayHeartBeat = std::make_unique<InteractivePlayHeartBeat>(liveResponse->GetGameId().value_or(""), 20000);
    m_PlayHeartBeat->HeartBeatSucceed.Add([this] { M_PlayHeartBeat_HeartBeatSucceed(); });
    m_PlayHeartBeat->HeartBeatError.Add([this](const std::string& json) { M_PlayHeartBeat_HeartBeatError(json); });
    m_PlayHeartBeat->Start();
    // Set last: Update does nothing until then, so the first dispatch finds both client and
    // heartbeat in place.
    isLiving = true;
}

void LiveRoom::StartFailed() {
    if (ConnectFailure) ConnectFailure();
    Debug::LogError("直播间连接失败");
    LinkFailed.Invoke();
}

void LiveRoom::StreamLost() {
    // The session is ended before anyone is told. The other way round, a new start made from
    // ConnectFailure or LinkFailed would be cancelled by this LinkEnd.
    LinkEnd();
    StartFailed();
}

void LiveRoom::LinkEnd() {
    ++startSerial_;  // a start still waiting for its reply is dropped
    // A second call stops here, so one session sends one end request.
    if (!m_WebSocketLiveClient) return;
    std::string gameId = liveResponse ? liveResponse->GetGameId().value_or("") : "";
    if (m_PlayHeartBeat) m_PlayHeartBeat->Dispose();
    m_PlayHeartBeat.reset();
    m_WebSocketLiveClient->Dispose();
    m_WebSocketLiveClient.reset();
    isLiving = false;
    streamOpened_ = false;
    SendEnd(EndUrl() + "?gameId=" + ServerRequest::EscapeQueryValue(gameId), requestTimeout);
}

engine::Task<std::optional<std::string>> LiveRoom::RequestLiveStart(std::string url) {
    return GetWithToken(std::move(url), requestTimeout);
}

// Lets a caller await the reply to an end request; LinkEnd goes through SendEnd instead because it
// does not wait.
engine::Task<std::optional<std::string>> LiveRoom::RequestLiveEnd(std::string gameId) {
    return GetWithToken(EndUrl() + "?gameId=" + ServerRequest::EscapeQueryValue(gameId), requestTimeout);
}

std::optional<LiveLoginInfo> LiveRoom::GetLiveLoginInfo() {
    const std::string text = engine::PlayerPrefs::GetString(kLoginInfoKey);
    if (text.empty()) return std::nullopt;
    return engine::json::Read<LiveLoginInfo>(text);
}

LiveLoginInfo LiveRoom::CreateLiveLoginInfo(const std::string& roomCode) {
    Debug::Log("loginInfo=LiveLoginInfo");
    return LiveLoginInfo{roomCode};
}

void LiveRoom::OnDestroy() {
    // The session ends with the room (its end request goes out on its own); at the program's end
    // only the client and the heartbeat stop, as no request could complete any more.
    if (quitting_) {
        // Reached when OnApplicationQuit ran first and set quitting_.
        if (m_PlayHeartBeat) m_PlayHeartBeat->Dispose();
        if (m_WebSocketLiveClient) m_WebSocketLiveClient->Dispose();
        return;
    }
    LinkEnd();
}

// ---- each frame ----

void LiveRoom::Update() {
    if (!isLiving) return;
    if (m_WebSocketLiveClient) {
        auto& ws = m_WebSocketLiveClient->ws;
        if (ws && ws->State() == engine::WebSocketState::Open) {
            try {
                ws->DispatchMessageQueue();
            } catch (const std::exception& e) {
                // A notice that fails to decode or handle is logged and does not end the session.
                Debug::LogError(e.what());
            }
        }
        // A stream that could not start, ended, or never opened in time: the session is over.
        const bool ended = !m_WebSocketLiveClient->ws ||
                           m_WebSocketLiveClient->ws->State() == engine::WebSocketState::Closed;
        // With the default of 30 seconds, a connection begun at 100 is given up on the first frame
        // at or after 130, unless Open was raised before. Once opened, only a missing or closed
        // socket ends the session.
        const bool late = !streamOpened_ &&
                          engine::Time::realtimeSinceStartup() - connectStartedAt_ >= streamOpenTimeout;
        if (ended || late) return StreamLost();
    }
    // Retried each frame until the object exists; notices arriving before that are dropped by
    // enqueueChatQueue.
    if (!chatSample) {
        if (auto* agent = engine::GameObject::Find("ChatAgent")) chatSample = agent->GetComponent<ChatSample>();
    }
    if (!npcDance) return;
    if (!npcDance->isDancing && vodMsg) vodMsg->text = initVodMsgStr;
    // Dancing and manual mode pause the timer without clearing it, so the count resumes where it
    // stopped.
    if (npcDance->isDancing || LiveRoomSetting::isManualLiveMode) return;
    pointTimer += engine::Time::deltaTime();
    if (pointTimer >= 2.0f) {
        // The overshoot is dropped rather than carried over: a timer at 2.03 restarts from 0, not
        // 0.03.
        pointTimer = 0.0f;
        addPoint(1);
    }
}

void LiveRoom::addPoint(std::int64_t n) {
    const std::int64_t sum = point + n;
    // Going past the maximum empties the bar, while reaching it exactly leaves it full. With
    // maxPoint 100 and point 95, adding 5 gives 100 and adding 10 gives 0, not 5.
    point = sum > maxPoint ? 0 : sum;
    if (pointSlider) pointSlider->SetValue(static_cast<float>(point) / static_cast<float>(maxPoint));
    if (pointText) pointText->text = "(" + std::to_string(point) + "/" + std::to_string(maxPoint) + ")";
}

void LiveRoom::enqueueChatQueue(const std::string& speaktext, const std::string& chattext, int level) {
    if (!chatSample || LiveRoomSetting::isManualLiveMode) return;
    chatSample->enqueueChatQueue(speaktext, chattext, level);
}

// ---- notices ----

void LiveRoom::WebSocketLiveClientOnDanmaku(const Dm& dm) {
    // The four notice handlers share this mutex, which is not recursive: a handler that called
    // another one would block itself.
    std::lock_guard lock(lockObject);
    Debug::Log("收到弹幕!\n用户：" + dm.userName + "\n弹幕内容：" + dm.msg);
    // Short comments get the viewer's name in front: "你好" (2 units) from 小明 is spoken as "小明说你好",
    // while one of 6 units or more is spoken alone. Three emoji already make 6. The chat text
    // names the viewer in either case.
    const std::string speak = Utf16Length(dm.msg) >= 6 ? dm.msg : dm.userName + "说" + dm.msg;
    enqueueChatQueue(speak, "名叫" + dm.userName + "的观众对你说 " + dm.msg, 0);
}

void LiveRoom::WebSocketLiveClientOnGift(const SendGift& gift) {
    std::lock_guard lock(lockObject);
    Debug::Log("收到礼物!\n来自用户：" + gift.userName + "\n赠送了" + std::to_string(gift.giftNum) + "个" +
               gift.giftName + "价值" + std::to_string(gift.price));
    // Integer division: a price of 990 adds 9 points and one of 99 adds none. Points are added in
    // manual mode too; only the chat line is held back there.
    addPoint(gift.price / 100);
    enqueueChatQueue("感谢" + gift.userName + "送的" + gift.giftName,
                     "名叫" + gift.userName + "的观众给你送了" + gift.giftName, 1);
}

void LiveRoom::WebSocketLiveClientOnGuardBuy(const Guard& guard) {
    std::lock_guard lock(lockObject);
    const std::string& uname = guard.userInfo.userName;
    Debug::Log("收到大航海!\n来自用户：" + uname + "\n赠送了" + guard.guardUnit);
    // Levels passed to the chat queue rise by kind of notice: 0 for a comment, 1 for a gift, 2
    // here and 3 for a super chat. This notice adds no points.
    enqueueChatQueue("感谢" + uname + "送的" + guard.guardUnit, "名叫" + uname + "的观众给你送了" + guard.guardUnit, 2);
}

void LiveRoom::WebSocketLiveClientOnSuperChat(const SuperChat& sc) {
    std::lock_guard lock(lockObject);
    Debug::Log("收到SC!\n来自用户：" + sc.userName + "\n留言内容：" + sc.message + "\n金额：" + std::to_string(sc.rmb) +
               "元");
    // Ten points per unit of rmb, so 5 takes the bar from 20 to 70; addPoint's rule for passing
    // the maximum applies here as well.
    addPoint(sc.rmb * 10);
    enqueueChatQueue("感谢" + sc.userName + "送的钱钱，他说" + sc.message,
                     "名叫" + sc.userName + "的观众给你送了" + std::to_string(sc.rmb) + "元钱并对你说" + sc.message, 3);
}

void LiveRoom::M_PlayHeartBeat_HeartBeatSucceed() { Debug::Log("心跳成功"); }

// A failed heartbeat is only logged; the session's fate hangs on the stream's state in Update.
void LiveRoom::M_PlayHeartBeat_HeartBeatError(const std::string& json) { Debug::Log("心跳失败" + json); }

// ---- the login panel ----

void LivePanelScript::Start() {
    // Every part is looked up by its path below this object and may be absent; its reference then
    // stays as it was, and the other methods test it before use.
    engine::Transform* t = transform();
    if (engine::Transform* b = t->Find("SettingGUI/LiveLoginPanel/LoginButton")) {
        loginBtn = b->gameObject()->GetComponent<engine::Button>();
        if (loginBtn) {
            // The listener holds a Ref and tests it, because the button may outlive the panel and
            // a bare `this` would then dangle.
            engine::Ref<LivePanelScript> self(this);
            loginBtn->onClick.AddListener([self] {
                if (self) self->LiveLogin();
            });
            Debug::Log("loginBtn " + loginBtn->gameObject()->name + " (Button)");
        }
    }
    if (engine::Transform* b = t->Find("SettingGUI/ExitButton")) {
        logoutBtn = b->gameObject()->GetComponent<engine::Button>();
        if (logoutBtn) {
            engine::Ref<LivePanelScript> self(this);
            logoutBtn->onClick.AddListener([self] {
                if (self) self->LiveLogout();
            });
        }
    }
    if (engine::Transform* f = t->Find("SettingGUI/LiveLoginPanel/RoomCodeInput/InputField"))
        codeInput = f->gameObject()->GetComponent<engine::InputField>();
    if (engine::Transform* p = t->Find("SettingGUI/LiveLoginPanel")) liveLoginPanel = p->gameObject();
    // A failed start or a lost stream brings the login back.
    if (liveRoom) {
        // liveRoom is public and may be pointed elsewhere later; the room actually subscribed to
        // is remembered so that OnDestroy removes the listener from the right one.
        listened_ = liveRoom;
        engine::Ref<LivePanelScript> self(this);
        failedListener_ = liveRoom->LinkFailed.AddListener([self] {
            if (self && self->liveLoginPanel) self->liveLoginPanel->SetActive(true);
        });
    }
}

void LivePanelScript::OnEnable() {
    // Does nothing until codeInput is set, by the scene or by Start. With no stored login the
    // field keeps its present text.
    if (!codeInput) return;
    if (auto info = LiveRoom::GetLiveLoginInfo()) codeInput->SetText(info->roomCode);
}

void LivePanelScript::OnDestroy() {
    if (listened_) listened_->LinkFailed.RemoveListener(failedListener_);
}

void LivePanelScript::LiveLogin() {
    Debug::Log("LiveLogin");
    if (liveRoom) liveRoom->StartLive(codeInput ? codeInput->text() : "");
    // Hidden without waiting for the reply; if the start fails later, the LinkFailed listener
    // shows the panel again.
    if (liveLoginPanel) liveLoginPanel->SetActive(false);
}

void LivePanelScript::LiveLogout() {
    if (liveRoom) liveRoom->LinkEnd();
    // Shown directly, since LinkEnd on its own does not raise LinkFailed.
    if (liveLoginPanel) liveLoginPanel->SetActive(true);
}

// ---- manual-mode display ----

void LiveRoomSetting::Update() {
    // The flag is static and announces no change, so the text is simply rewritten each frame.
    if (infoText) infoText->text = isManualLiveMode ? "1" : "0";
}

}  // namespace Cantrel::Runtime
