#pragma once
// The character manager: owns the current character and the extra ones, brings the user's last
// character in when the main scene starts, and is the one place through which a character object
// becomes current. Its statics are the app-wide state of which characters stand in the scene.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "character/LoadVRMPanelScript.h"
#include "character/NPCChatLinks.h"
#include "character/NPCDetailPanel.h"
#include "character/NPCProperty.h"
#include "character/NpcRecords.h"
#include "character/UserNpcFavorController.h"
#include "character/ViewerUI.h"
#include "character/VoiceQuickPanelScript.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Vector3.h"
#include "engine/WebRequest.h"
#include "shell/LoadingViewScript.h"

class GlobalNPCScript : public engine::MonoBehaviour {
public:
    using ObjectCallback = std::function<void(engine::GameObject*)>;
    using NpcCallback = std::function<void(const std::optional<Npc>&)>;

    // Scene references.
    engine::Ref<engine::GameObject> firstPerson;
    engine::Ref<engine::GameObject> defaultNpc;  // the template character; never destroyed
    std::string defaultNpcActPath;
    engine::Ref<ViewerUI> vrmLoader;
    std::shared_ptr<NPCChatHub> chatSample;
    engine::Ref<LoadVRMPanelScript> loadVRMPanelScript;
    engine::Ref<LoadingViewScript> loadingViewScript;
    engine::Ref<NPCDetailPanel> npcDetailPanel;
    engine::Ref<engine::Text> chatPanelNpcName;
    engine::Ref<engine::GameObject> chatPanel;
    engine::Ref<engine::GameObject> chatPanelPortrait;
    engine::Ref<VoiceQuickPanelScript> voiceQuickPanelScript;
    engine::Ref<UserNpcFavorController> _userNpcFavorController;

    // Written at run time.
    engine::Vector3 savedPositionFirst;
    engine::Quaternion savedRotationFirst = engine::Quaternion::identity;
    engine::Vector3 savedPositionSecond;
    engine::Quaternion savedRotationSecond = engine::Quaternion::identity;
    std::shared_ptr<engine::Sprite> _selectNpcAvatarSprite;

    // App-wide state (main thread only).
    static inline engine::Ref<engine::GameObject> chattingNPC;
    static inline engine::Ref<engine::GameObject> chattingScene;
    static inline std::string chattingNPCActPath;
    static inline int chattingNPCEmo = 0;
    static inline bool isNpcMoving = false;
    static inline bool isExNpcAdding = false;
    static inline std::map<int, engine::Ref<engine::GameObject>> exChatingNpcDictionary;
    static inline int exNpcIndex = 0;
    static inline engine::Ref<engine::Image> selectExNpcAvatarImage;
    static inline std::optional<SimpleNpc> _selectedSimpleNpc;
    static inline engine::Ref<NPCProperty> _selectNpcProperty;
    // Back to the state of a fresh start (tests).
    static void ResetStatics();

    void Start() override;

    // Storage folders under the persistent data folder, made on demand.
    static std::string GetPersistentDir(const std::string& folderName);
    static std::string GetTempDir() { return GetPersistentDir("temp"); }
    static std::string GetModelDir() { return GetPersistentDir("model"); }
    static std::string GetSceneModelDir() { return GetPersistentDir("scenemodel"); }
    static std::string GetMotionDir() { return GetPersistentDir("motion"); }
    static std::string GetDownloadDir() { return GetPersistentDir("Download"); }
    static std::string GetAvatarDir() { return GetPersistentDir("avatar"); }
    static std::string GetMusicDir() { return GetPersistentDir("music"); }

    // Start-up and records.
    void requestUserNpc();
    void requestReadPermission();
    void saveDefaultObjectTransform();
    engine::Vector3 getSavedPositionFirst() const { return savedPositionFirst; }
    engine::Quaternion getSavedRotationFirst() const { return savedRotationFirst; }
    engine::Vector3 getSavedPositionSecond() const { return savedPositionSecond; }
    engine::Quaternion getSavedRotationSecond() const { return savedRotationSecond; }
    engine::Routine SequentialLoadStartNpc(std::function<void()> callback);
    engine::Routine GetUserNpcRequest(ObjectCallback callback);
    engine::Routine GetUserNpcInfoRequest(int npcId, NpcCallback callback);
    void LoadSimpleNpc(const SimpleNpc& npc, engine::GameObject* npcObj, ObjectCallback callback);
    void LoadNpc(const Npc& npc, engine::GameObject* npcObj, bool reload);
    void LoadSimpleNpc2D(const SimpleNpc& npc, engine::GameObject* npcObj);
    void LoadNpc2D(const Npc& npc, engine::GameObject* npcObj, bool reload);
    static void SetSelectNpcProperty(NPCProperty* property);
    static void updateNPCProperty(engine::GameObject* npcObj, const SimpleNpc& npc);
    static void updateNPCProperty(engine::GameObject* npcObj, const Npc& npc);

    // Models.
    // The model source rule for a record whose modelpath begins with "/": the cached model is
    // built and swapped in, a missing one is downloaded first.
    void LoadServerModel(int npcId, const std::string& modelpath, engine::GameObject* npcObj, bool isExNpc,
                         ObjectCallback callback);
    // Fetches a model kept on the server into the model folder under `modelFileName` (the name
    // the cache lookup uses; "" takes the reply's file name), unpacks an archive and builds it.
    void DownloadNPCModel(int npcId, engine::GameObject* npcObj, bool isExNpc, ObjectCallback callback,
                          std::string modelFileName = "");
    engine::Routine PostNPCModelUrlGetRequest(int npcId, engine::Ref<engine::GameObject> npcObj, bool isExNpc,
                                              ObjectCallback callback, std::string modelFileName);
    engine::Routine GetNPCModelRequest(std::string url, engine::Ref<engine::GameObject> npcObj, bool isExNpc,
                                       ObjectCallback callback, std::string modelFileName = "");
    // The file name of the reply's "Content-Disposition" as one safe segment, else "output.vrm".
    static std::string GetFilenameFromResponse(const engine::WebRequest& request);
    // Writes the bytes to the model folder; the path, or nullopt (logged) on failure.
    static std::optional<std::string> saveModelData(int npcId, const std::string& filename,
                                                    const std::vector<std::uint8_t>& data);
    void LoadPMXAndReplace(const std::string& path, engine::GameObject* srcNPC, bool isExNpc, ObjectCallback callback);
    void LoadVRMAndReplace(const std::string& path, engine::GameObject* srcNPC, bool isExNpc, ObjectCallback callback);
    void ReleaseNpcObject(engine::GameObject* npcObj);

    // Current character.
    void replaceChattingNPC(engine::GameObject* replaceNPC, const std::string& tempModelPath);
    void setChattingNPCDefault();
    void SetChattingNPC(engine::GameObject* chatObj);
    void UpdateFavorPercent(int favorPercent);
    void ShowLoadingView(const std::string& text);
    void HideLoadingView();
    void SendContinueChat();
    static void SetAllNpcVisible(bool visible);
    static void SetMeshRendererVisible(engine::GameObject* target, bool visible);

    // Extra characters.
    void LoadExNpc(const std::optional<Npc>& npc, engine::GameObject* npcObj, ObjectCallback callback);
    void AdjustExNpcInfo(engine::GameObject* targetObject, int npcIndex);
    void AddExNpcToDictionary(int index, engine::GameObject* newObject);
    void RelocationExNpc(engine::GameObject* targetObject, int npcIndex);
    std::string RefreshChatNpcNamesText();
    engine::GameObject* IsNpcIn(const Npc& npc, const std::map<int, engine::Ref<engine::GameObject>>& dict) const;
    static bool isSameNpc(const Npc& npc, engine::GameObject* obj);

    // Expressions and animator controllers.
    static void setChattingNPCEmo(int emo);
    static int getChattingNPCEmo() { return chattingNPCEmo; }
    static void setTargetNPCEmo(engine::GameObject* targetNpcObj, int emo);
    static std::string UpdateNPCDefaultAnimator(engine::GameObject* npc);
    static std::string UpdateNPCAnimator(engine::GameObject* npc, const std::string& animPath);

    // Avatars.
    engine::Routine LoadAvatarSprite(std::string imagepath, int npcId);
    void RefreshSelectNpcAvatarSpriteAsync(const std::string& imagepath, int npcId);
    std::shared_ptr<engine::Sprite> GetSelectNpcAvatarSprite() const { return _selectNpcAvatarSprite; }
    engine::Routine LoadAvatarImageInner(Npc npc, engine::Ref<engine::Image> image);
    void LoadAvatarImageAsync(const Npc& npc, engine::Image* image);
    engine::Routine LoadAvatarImageInner(int npcId, engine::Ref<engine::Image> image);
    void LoadAvatarImageAsync(int npcId, engine::Image* image);
    static engine::Routine LoadImage(std::string imageurl, engine::Ref<engine::Image> image);
    // A sprite over the whole picture, pivot at the centre; null when the bytes do not decode.
    static std::shared_ptr<engine::Sprite> SpriteFromBytes(const std::vector<std::uint8_t>& bytes);

private:
    engine::Routine BuildAndReplace(std::string path, engine::Ref<engine::GameObject> srcNPC, bool isExNpc, bool vrm,
                                    ObjectCallback callback);
    // The slot each extra character's off-screen object was asked for, until its build ends.
    std::map<const engine::GameObject*, int> exSlotFor_;
    // Counts the builds asked for the current character, so a late one does not replace a newer one.
    int currentLoadSerial_ = 0;
    // Counts the avatar loads of the current character.
    int avatarSerial_ = 0;
};
