/*
 * Builds the live-room part of the main scene in one pass: a LiveRoom object at the scene root, a
 * panel under the canvas whose slider and texts are wired back into that room, and a separate
 * manual-mode object. It reads the canvas, the chat sample and the dance component from Parts, so
 * those must be set before the call. It leaves liveRoom, livePanel and manualLive in Parts for
 * later builders.
 */
#include <memory>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "live/LiveRoom.h"
#include "live/ManualLive.h"
#include "scenes/SampleScene.h"

using engine::GameObject;

namespace SampleScene {

// The live room with its panel, points bar and caption, the manual-mode display and the
// operator link.
void BuildLiveRoom(engine::Scene& scene, Parts& parts) {
    using namespace Cantrel::Runtime;
    // Dereferences the parent at once, so a container has to exist before its children are made;
    // the order of the calls below follows from that.
    auto widget = [&scene](const std::string& name, GameObject* parent) {
        return scene.CreateObject(name, parent->transform());
    };

    GameObject* roomObject = scene.CreateObject("LiveRoom");
    parts.liveRoom = roomObject->AddComponent<LiveRoom>();
    parts.liveRoom->chatSample = parts.chatSample;
    parts.liveRoom->npcDance = parts.npcDance;

    GameObject* panel = widget("LivePanel", parts.canvas);
    parts.livePanel = panel->AddComponent<LivePanelScript>();
    parts.livePanel->liveRoom = parts.liveRoom;
    GameObject* gui = widget("SettingGUI", panel);
    GameObject* login = widget("LiveLoginPanel", gui);
    widget("LoginButton", login)->AddComponent<engine::Button>();
    GameObject* codeRow = widget("RoomCodeInput", login);
    widget("InputField", codeRow)->AddComponent<engine::InputField>();
    widget("ExitButton", gui)->AddComponent<engine::Button>();
    parts.liveRoom->pointSlider = widget("PointSlider", gui)->AddComponent<engine::Slider>();
    parts.liveRoom->pointText = widget("PointText", gui)->AddComponent<engine::Text>();
    parts.liveRoom->vodMsg = widget("VodMsg", gui)->AddComponent<engine::Text>();
    auto* setting = widget("LiveRoomSetting", gui)->AddComponent<LiveRoomSetting>();
    setting->infoText = widget("InfoText", setting->gameObject())->AddComponent<engine::Text>();
    // Hidden only once the whole tree is wired. The room and Parts keep their pointers into it, so
    // showing the panel later needs no rebuilding.
    panel->SetActive(false);

    // The end of a built-in performance goes on with the hub's queue.
    if (!parts.npcDance->chatSample)
        parts.npcDance->chatSample = std::make_shared<LiveChatQueueRef<ChatSample>>(engine::Ref<ChatSample>(parts.chatSample));

    parts.manualLive = scene.CreateObject("ManualLive")->AddComponent<ManualLiveEx>();
    parts.manualLive->chatSample = parts.chatSample;
    parts.manualLive->npcDance = parts.npcDance;
}

}  // namespace SampleScene
