#pragma once
// The viewer: turns model files into character objects. It copies a chosen local model into the
// model cache under its MD5 digest, builds PMX models through the model loader and VRM models
// through the VRM loader, equips every built character from the template (tag, box collider,
// audio source, record, animator component, lip sync) and keeps the custom scene model.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "character/DanceLinks.h"
#include "character/FilePicker.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "engine/Vector3.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "model/BvhMotion.h"
#include "motion/RendoVMDPlayer.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

class GlobalNPCScript;
#include "character/NpcModelSelect.h"

class ViewerUI : public engine::MonoBehaviour {
public:
    engine::Ref<GlobalNPCScript> globalNPCScript;
    engine::Ref<LoadingViewScript> _loadingViewScript;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<NpcModelSelect> npcModelSelect;
    engine::Ref<engine::GameObject> _defaultSceneObject;
    engine::Vector3 defaultPosition;
    engine::Quaternion defaultRotation = engine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
    // Options of the VRM build.
    bool m_useUrpMaterial = false;
    bool m_useAsync = true;
    bool m_useFastSpringBone = false;
    // A model file named on the command line, built as VRM when the viewer starts.
    static inline std::string commandLineModelPath;

    // The code pages offered for a zip import.
    static const std::vector<std::string>& ZipEncodingChoices();

    void Start() override;

    // Pickers: modelType 0 character, 1 scene.
    void OnOpenClicked(const std::string& initPath, int modelType);
    void OnOpenClickedAndroid(const std::string& initPath);
    void OnOpenClickedAndroidLoadScene(const std::string& initPath);

    // Copies (each ends with its own replacement; the loading view is hidden at the end).
    void CopyLoadLocalPMXALL(const std::string& path, int modelType, bool reCopy = false);
    void CopyLoadLocalPMX(const std::string& path, bool reCopy = false);
    void CopyLoadLocalPMXScene(const std::string& path, bool autoShow);
    void CopyLoadLocalVRM(const std::string& path);
    void CopyLoadLocalZip(const std::string& path, int modelType = 0);
    engine::Routine CopyLoadLocalZipImpl(std::string path, int modelType, std::string encodeName);

    // Builds; each completes with the built object or null.
    virtual engine::Task<engine::GameObject*> LoadPMX(std::string path, engine::GameObject* srcNPC);
    engine::Task<engine::GameObject*> LoadPMXScene(std::string path, bool autoShow);
    virtual engine::Task<engine::GameObject*> LoadVRM(std::string path, engine::GameObject* srcNPC);
    engine::Task<engine::GameObject*> LoadPathAsync(std::string path);
    engine::Task<engine::GameObject*> LoadBytesAsync(std::string path, std::vector<std::uint8_t> bytes);

    // Equipment.
    void copyComponentsAndTag(engine::GameObject* sourceObject, engine::GameObject* targetObject);
    static void loadAnimator(engine::GameObject* root, const std::string& actAnim);

    // ---- dances: a VMD motion for the current character, another for the first-person figure,
    // and their music, played and stopped together ----
    engine::Ref<engine::Button> m_openMotion;
    engine::Ref<engine::Button> m_openMotionFirstPerson;
    engine::Ref<engine::Button> m_openMotionMusic;
    engine::Ref<engine::Image> m_playMotion;  // shows "Images/play" or "Images/stop"
    engine::Ref<DanceDetailPanelBase> _danceDetailPanel;  // may be absent
    engine::Ref<PerspectScriptBase> perspectScript;       // may be absent
    engine::Ref<engine::AudioSource> motionAudioSource;
    engine::Ref<RendoVMDPlayer> vmdPlayer;
    engine::Ref<RendoVMDPlayer> vmdPlayerFirstPerson;
    std::string motionPath;  // "" when none
    std::string motionPathFirstPerson;
    std::string musicPath;
    bool isMotionPlaying = false;
    bool isDoubleDance = false;

    void LoadVMDMotion(const std::string& path);
    void LoadVMDMotionFirstPerson(const std::string& path);
    void LoadMusic(const std::string& path);
    void LoadAndPlayMotion(const std::string& motion, const std::string& music);
    void MotionPlayOrStopAsync();
    engine::Routine MotionPlayOrStop();
    void StopMotion();
    std::string getCurrentMotionPath() const { return motionPath; }
    std::string getCurrentMotionMusicPath() const { return musicPath; }
    // Pickers; each copies the chosen file into the motion folder.
    void OnOpenMotionClicked();
    void OnOpenMotionFirstPersonClicked();
    void OnOpenMotionMusicClicked();
    void OnOpenMotionMusicAndroid();
    void OnOpenMotion(std::function<void(const std::string&)> callback);
    void OnOpenMotionAndroid(std::function<void(const std::string&)> callback);
    // A BVH motion as the pose source of the loaded VRM model; throws VRM::BvhFormatException for
    // a malformed text and std::invalid_argument when the skeleton has no pose transfer.
    void LoadMotion(const std::string& path, const std::string& source);
    engine::Ref<VRM::HumanPoseTransfer> m_src;
    std::shared_ptr<VRM::HumanPoseTransfer::Pose> m_pose;  // the stored T-pose
    engine::Ref<engine::ToggleGroup> m_motionToggles;
    engine::Ref<engine::Toggle> m_ToggleMotionTPose;
    engine::Ref<engine::Toggle> m_ToggleMotionBVH;
    void Update() override;
    // Desktop forms: the native open-file dialog.
    void OnOpenMotionDefault(std::function<void(const std::string&)> callback);
    void OnOpenMotionMusicDefault();

private:
    engine::Routine PickMotion(std::function<void(const std::string&)> callback);
    engine::Routine PickMusic(std::function<void(const std::string&)> callback);
    engine::Routine PickIntoMotionFolder(FilePickerDialog dialog, std::string failToast,
                                         std::function<bool(const std::string&)> accepts, std::string wrongTypeToast,
                                         std::function<void(const std::string&)> callback);
    engine::Routine PickMotionDefault(std::function<void(const std::string&)> callback);
    engine::Routine PickMusicDefault();
    engine::Routine WatchMotionParse(engine::Task<void> parse, unsigned serial);
    RendoVMDPlayer* AddMotionPlayer(engine::GameObject* figure, engine::Ref<RendoVMDPlayer>& current);
    void StartMotion(RendoVMDPlayer* player, const std::string& path);
    void ShowPlaySprite(bool playing);
    // Counts the dance starts, so a parse failure ends only the start it belongs to.
    unsigned danceSerial_ = 0;
    engine::Toggle* lastMotionToggle_ = nullptr;
    // The model that follows the BVH source: the current character when it is a VRM model.
    engine::GameObject* LoadedVrm() const;
    unsigned parseFailedSerial_ = 0;

    engine::Routine PickCharacterModel(std::string initPath);
    engine::Routine PickSceneModel(std::string initPath);
    engine::Routine CopyLoadLocalPMXRoutine(std::string path, bool reCopy);
    engine::Routine CopyLoadLocalPMXSceneRoutine(std::string path, bool autoShow);
    engine::Routine CopyLoadLocalVRMRoutine(std::string path);
    engine::Routine BuildCommandLineModel(std::string path);
    // The character a build is equipped from: the current one, else the template.
    engine::GameObject* SourceCharacter() const;
    void ShowLoading(const std::string& text);
    void HideLoading();
};
