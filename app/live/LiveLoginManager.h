#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Event.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "live/InteractivePlayHeartBeat.h"
#include "live/WebSocketLiveClient.h"

namespace Cantrel::Runtime {

// The identity-code dialog of the live package: the code field, the remember switch, the link
// to the page where streamers find their code, and the start and close buttons.
class LiveLoginManager : public engine::MonoBehaviour {
public:
    std::string IsSaveCodeSaveKey = "IsSaveIdCode";
    bool IsSaveIdCode = false;
    engine::Ref<engine::Toggle> SaveIdCodeToggle;
    std::string IdCodeSaveKey = "IdCode";
    std::string IdCode;
    engine::Ref<engine::InputField> IdCodeInputField;
    std::string HyperLinkUrl;
    engine::Ref<engine::Text> HyperLinkText;
    engine::Ref<engine::Button> StartToPlayButton;
    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::Animator> AnimationController;
    std::string ShowAnim = "Show";
    std::string HideAnim = "Hide";
    int showHash = 0;
    int hideHash = 0;
    engine::Event<> StartToPlayEvent, LinkSuccessEvent, LinkFailedEvent, ShowEvent, HideEvent;

    void Start() override { Initial(); }

    virtual void Initial();
    virtual void ChangeIdCode(const std::string& code);
    virtual void ChangeIsSaveIdCode(bool isOn);
    virtual void StartToPlay();
    virtual void LinkSuccess();
    virtual void LinkFailed();
    virtual void Show();
    virtual void Hide();
};

// The package's sample driver: a whole session against the platform's open interface with the
// scene's own app id and key pair.
class ConnectViaCode : public engine::MonoBehaviour {
public:
    static inline ConnectViaCode* instance = nullptr;
    static ConnectViaCode* Instance();

    std::unique_ptr<WebSocketLiveClient> m_WebSocketLiveClient;
    std::unique_ptr<InteractivePlayHeartBeat> m_PlayHeartBeat;
    std::string gameId;
    // Scene settings; empty unless the scene gives them.
    std::string accessKeySecret;
    std::string accessKeyId;
    std::string appId;
    std::function<void()> ConnectSuccess;
    std::function<void()> ConnectFailure;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void LinkStart(const std::string& code);
    void LinkEnd();

private:
    engine::Routine StartSequence(std::string code);
    engine::Routine EndSequence(std::string appId, std::string gameId);
    void Failed(const std::string& error);
};

}  // namespace Cantrel::Runtime
