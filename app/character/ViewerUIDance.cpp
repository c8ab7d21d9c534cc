// The viewer's dance side: motion and music files picked into the motion folder, a motion player
// per loaded motion, and one routine that plays or stops motions and music together.
#include <filesystem>

#include "character/FilePicker.h"
#include "character/GlobalNPCScript.h"
#include "character/ViewerUI.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/HumanBodyBones.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Toast.h"
#include "engine/Worker.h"
#include "model/VrmModelLoader.h"
#include "shell/KivoFileUtil.h"
#include "shell/StringUtil.h"

namespace fs = std::filesystem;
using engine::Debug;
using engine::GameObject;

namespace {

// The test ignores case by lowering a copy: "Song.MP3" becomes "song.mp3", and its last four
// characters match. DecodeMusicFile uses the result to choose the decoder.
bool EndsWithMp3(const std::string& path) {
    std::string lower = path;
    // std::tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first; paths with non-ASCII bytes would otherwise break it.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length is tested first because size() - 4 would wrap around for a shorter name.
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".mp3") == 0;
}

bool IsMusic(const std::string& path) { return StringUtil::isMusicExtension(path); }

// Copies a picked file into the motion folder; "" when the copy fails.
std::string CopyToMotionFolder(const std::string& path) {
    // An exception becomes a warning and an empty string, so the picker routines have one failure
    // value to test and can answer it with a toast.
    try {
        return KivoFileUtil::CopyToWrapperFolder(GlobalNPCScript::GetMotionDir(), path);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("copy to the motion folder failed: ") + e.what());
        return "";
    }
}

bool FileExists(const std::string& path) {
    // With the error_code form a path that cannot be examined counts as missing instead of
    // throwing. A folder also gives false, since only a regular file passes.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The result carried back from the worker: a clip, or a null clip with the reason in error.
struct DecodedMusic {
    std::shared_ptr<engine::AudioClip> clip;
    std::string error;
};

// Runs on a worker, so it takes everything it needs as its argument and touches no viewer state. A
// read or decode exception is turned into error text, leaving clip null for the caller to test.
DecodedMusic DecodeMusicFile(const std::string& path) {
    DecodedMusic out;
    try {
        const auto bytes = engine::File::ReadAllBytes(path);
        // The extension alone picks the decoder: whatever does not end in .mp3 is decoded as WAV.
        const auto type = EndsWithMp3(path) ? engine::AudioType::MPEG : engine::AudioType::WAV;
        out.clip = engine::AudioClip::Decode(bytes, type, &out.error, fs::path(path).stem().string());
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

}  // namespace

// ---- loading ----

// A figure's new player replaces its previous one, which is stopped and removed, so its end action
// can no longer end a newer dance.
RendoVMDPlayer* ViewerUI::AddMotionPlayer(GameObject* figure, engine::Ref<RendoVMDPlayer>& current) {
    if (RendoVMDPlayer* old = current.get()) {
        // The end action is replaced before Stop, so stopping the old player cannot reach
        // StopMotion through it.
        old->SetEndAction([] {});
        old->Stop();
        engine::Object::Destroy(old);
    }
    auto* player = figure->AddComponent<RendoVMDPlayer>();
    // A figure without an animator still gets its player, only without the two upper arm bones.
    if (auto* animator = figure->GetComponent<engine::Animator>()) {
        player->LeftUpperArmTwist = animator->GetBoneTransform(engine::HumanBodyBones::LeftUpperArm);
        player->RightUpperArmTwist = animator->GetBoneTransform(engine::HumanBodyBones::RightUpperArm);
    }
    current = player;
    return player;
}

// An empty path is stored too and means no motion: MotionPlayOrStop then skips this player, which
// allows a dance of music alone.
void ViewerUI::LoadVMDMotion(const std::string& path) {
    motionPath = path;
    GameObject* npc = GlobalNPCScript::chattingNPC.get();
    if (!npc) return;  // the path is kept for the next character
    AddMotionPlayer(npc, vmdPlayer);
}

void ViewerUI::LoadVMDMotionFirstPerson(const std::string& path) {
    // Unlike LoadVMDMotion, an empty path is ignored here, so the earlier first-person motion
    // stays selected.
    if (path.empty()) return;
    motionPathFirstPerson = path;
    GameObject* figure = globalNPCScript && globalNPCScript->firstPerson ? globalNPCScript->firstPerson.get() : nullptr;
    if (!figure) return;
    AddMotionPlayer(figure, vmdPlayerFirstPerson);
}

void ViewerUI::LoadMusic(const std::string& path) {
    if (_danceDetailPanel) _danceDetailPanel->updateDanceMusicPath(path);
    musicPath = path;
}

void ViewerUI::LoadAndPlayMotion(const std::string& motion, const std::string& music) {
    // Both loads come before the start because MotionPlayOrStop reads the paths and the player
    // from the members, not from arguments.
    LoadVMDMotion(motion);
    LoadMusic(music);
    MotionPlayOrStopAsync();
}

// ---- play and stop ----

void ViewerUI::MotionPlayOrStopAsync() { StartCoroutine(MotionPlayOrStop()); }

// The picture shows what the next press does: the stop picture while a dance plays, the play
// picture while it is idle. If the texture is missing, the button keeps its present sprite.
void ViewerUI::ShowPlaySprite(bool playing) {
    if (!m_playMotion) return;
    const char* path = playing ? "Images/stop" : "Images/play";
    auto texture = engine::Resources::Load<engine::Texture2D>(path);
    if (!texture) {
        Debug::LogWarning(std::string("play button picture not found: ") + path);
        return;
    }
    // The sprite covers the whole texture, with its pivot in the middle.
    m_playMotion->sprite = engine::Sprite::Create(
        texture, engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), {0.5f, 0.5f});
}

void ViewerUI::StartMotion(RendoVMDPlayer* player, const std::string& path) {
    engine::Ref<ViewerUI> self(this);
    // Both figures' players get this same end action, so whichever motion finishes first ends the
    // whole dance, music included. The viewer is held through a Ref and tested, because the player
    // sits on another object and may finish after the viewer is gone.
    player->SetEndAction([self] {
        if (self) self->StopMotion();
    });
    // The parse is watched by its own coroutine, so the start does not wait for it. A failure can
    // therefore arrive before or after isMotionPlaying is set, and both cases are handled.
    StartCoroutine(WatchMotionParse(player->PlayAsync(path), danceSerial_));
}

// A motion that cannot be read ends the dance it was started for.
engine::Routine ViewerUI::WatchMotionParse(engine::Task<void> parse, unsigned serial) {
    bool failed = false;
    try {
        co_await parse;
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("dance motion failed: ") + e.what());
        failed = true;
    }
    // A failure from an older start is only logged. For example, a parse started under serial 3
    // and failing after StopMotion has raised the counter to 4 leaves the newer state alone.
    if (!failed || serial != danceSerial_) co_return;
    // While the start is still waiting, for instance on the music, isMotionPlaying is false and
    // nothing is stopped here; the recorded serial lets MotionPlayOrStop end the dance itself once
    // it gets there.
    parseFailedSerial_ = serial;
    if (isMotionPlaying) StopMotion();
}

// One routine serves as a toggle: it stops a playing dance, otherwise it starts what is loaded.
// Each start owns a serial, and after a wait it compares that serial with danceSerial_ to learn
// whether it has been overtaken.
engine::Routine ViewerUI::MotionPlayOrStop() {
    if (isMotionPlaying) {
        StopMotion();
        co_return;
    }
    if (motionPath.empty() && musicPath.empty()) {
        StopMotion();
        co_await engine::NextFrame{};
        // Nothing at all to play: the dance stays idle.
        if (motionPathFirstPerson.empty() || !vmdPlayerFirstPerson) co_return;
    }
    // Taken after the StopMotion above, which raises the counter as well; taken earlier, this
    // start would cancel itself. From 5, the reset gives 6 and the start gets 7. A serial is at
    // least 1 here on the first start, so the initial 0 in parseFailedSerial_ does not match it.
    const unsigned serial = ++danceSerial_;
    if (vmdPlayerFirstPerson && !motionPathFirstPerson.empty()) {
        StartMotion(vmdPlayerFirstPerson.get(), motionPathFirstPerson);
        co_await engine::NextFrame{};
    }
    if (vmdPlayer && !motionPath.empty()) {
        StartMotion(vmdPlayer.get(), motionPath);
        co_await engine::NextFrame{};
    }
    if (!musicPath.empty()) {
        Debug::Log("musicPath=" + musicPath);
        // A copy, because LoadMusic may change musicPath while the worker runs. The warning below
        // then still names the file that was read.
        const std::string path = musicPath;
        auto decode = [path] { return DecodeMusicFile(path); };
        DecodedMusic music = co_await engine::RunOnWorker(std::move(decode));
        if (serial != danceSerial_) co_return;  // stopped and started anew meanwhile
        // Unreadable music does not end the dance; the motions go on in silence.
        if (!music.clip) Debug::LogWarning("dance music could not be read: " + path + " (" + music.error + ")");
        if (motionAudioSource) {
            // A null clip is assigned as well, which removes the previous dance's music so that it
            // is neither played here nor stopped later.
            motionAudioSource->clip = music.clip;
            if (motionAudioSource->clip) motionAudioSource->Play();
        }
    }
    // Needed again for a dance without music, which skips the check above. It stands before the
    // figures are moved, so a cancelled start leaves them where they are.
    if (serial != danceSerial_) co_return;
    // A double dance needs a player and a path for both figures. Both are then put at the origin
    // without rotation, so that the two motions share one coordinate space.
    if (vmdPlayer && vmdPlayerFirstPerson && !motionPath.empty() && !motionPathFirstPerson.empty()) {
        if (perspectScript) {
            perspectScript->EnableSwitchButton(false);
            perspectScript->SwitchToPerspFirstMode();
        }
        if (globalNPCScript && globalNPCScript->firstPerson)
            globalNPCScript->firstPerson->transform()->SetPositionAndRotation(engine::Vector3{}, engine::Quaternion::identity);
        if (GameObject* npc = GlobalNPCScript::chattingNPC.get())
            npc->transform()->SetPositionAndRotation(engine::Vector3{}, engine::Quaternion::identity);
        isDoubleDance = true;
    } else {
        isDoubleDance = false;
    }
    // Set only after all the waits; from here on a parse failure stops the dance directly.
    isMotionPlaying = true;
    ShowPlaySprite(true);
    // Catches a parse that failed during the waits, when WatchMotionParse could only record the
    // serial.
    if (parseFailedSerial_ == serial) StopMotion();
}

// Also used to reset an idle viewer, so each step checks that it has something to undo.
void ViewerUI::StopMotion() {
    ++danceSerial_;  // a start still under way ends here
    if (isDoubleDance) {
        // The places restored are those kept in globalNPCScript, not copies taken when the dance
        // began, so they must hold the wanted poses before a double dance is stopped.
        if (globalNPCScript && globalNPCScript->firstPerson)
            globalNPCScript->firstPerson->transform()->SetPositionAndRotation(globalNPCScript->savedPositionFirst,
                                                                              globalNPCScript->savedRotationFirst);
        if (GameObject* npc = GlobalNPCScript::chattingNPC.get(); npc && globalNPCScript)
            npc->transform()->SetPositionAndRotation(globalNPCScript->savedPositionSecond, globalNPCScript->savedRotationSecond);
        if (perspectScript) {
            perspectScript->EnableSwitchButton(true);
            perspectScript->SwitchToPerspFixMode();
        }
        isDoubleDance = false;  // restored once; a later stop does not move the figures again
    }
    if (vmdPlayerFirstPerson && !motionPathFirstPerson.empty()) vmdPlayerFirstPerson->Stop();
    if (vmdPlayer && !motionPath.empty()) vmdPlayer->Stop();
    if (motionAudioSource && motionAudioSource->clip) motionAudioSource->Stop();
    loadAnimator(GlobalNPCScript::chattingNPC.get(), "Dance/Act_Default");
    isMotionPlaying = false;
    ShowPlaySprite(false);
}

// ---- pickers ----

void ViewerUI::OnOpenMotionClicked() {
    OnOpenMotion([this](const std::string& copy) {
        // The panel and the player both get the path of the copy in the motion folder, not the
        // place the user picked from.
        if (_danceDetailPanel) _danceDetailPanel->updateNpcDanceModelPath(copy);
        LoadVMDMotion(copy);
    });
}

void ViewerUI::OnOpenMotionFirstPersonClicked() {
    OnOpenMotion([this](const std::string& copy) { LoadVMDMotionFirstPerson(copy); });
}

void ViewerUI::OnOpenMotionMusicClicked() { OnOpenMotionMusicAndroid(); }

void ViewerUI::OnOpenMotionMusicAndroid() {
    StartCoroutine(PickMusic([this](const std::string& copy) { LoadMusic(copy); }));
}

void ViewerUI::OnOpenMotion(std::function<void(const std::string&)> callback) { OnOpenMotionAndroid(std::move(callback)); }

void ViewerUI::OnOpenMotionAndroid(std::function<void(const std::string&)> callback) {
    StartCoroutine(PickMotion(std::move(callback)));
}

void ViewerUI::OnOpenMotionDefault(std::function<void(const std::string&)> callback) {
    StartCoroutine(PickMotionDefault(std::move(callback)));
}

void ViewerUI::OnOpenMotionMusicDefault() { StartCoroutine(PickMusicDefault()); }

engine::Routine ViewerUI::PickMotion(std::function<void(const std::string&)> callback) {
    return PickIntoMotionFolder({"", "LoadDance", "Load", true}, "选择本地动作文件失败",
                                [](const std::string& p) { return StringUtil::isExtension(p, ".vmd"); },
                                "只支持加载后缀为vmd的动作文件", std::move(callback));
}

engine::Routine ViewerUI::PickMusic(std::function<void(const std::string&)> callback) {
    return PickIntoMotionFolder({"", "Load Files and Folders", "Load", true}, "选择本地音频文件失败", IsMusic,
                                "只支持加载后缀为wav的音频文件", std::move(callback));
}

// A file from the load dialog, checked and copied into the motion folder; each failure toasts.
engine::Routine ViewerUI::PickIntoMotionFolder(FilePickerDialog dialog, std::string failToast,
                                               std::function<bool(const std::string&)> accepts,
                                               std::string wrongTypeToast,
                                               std::function<void(const std::string&)> callback) {
    auto answer = co_await FilePicker::WaitForLoadDialog(std::move(dialog));
    Debug::Log(std::string("file picker success: ") + (answer ? "True" : "False"));
    // No answer and an empty list are treated alike. Of several chosen files only the first is
    // used.
    if (!answer || answer->empty()) {
        engine::Toast::Show(failToast);
        co_return;
    }
    const std::string path = answer->front();
    Debug::Log(path);
    // Type and existence are checked before the copy, so a rejected file never reaches the motion
    // folder.
    if (!accepts(path)) {
        engine::Toast::Show(wrongTypeToast);
        co_return;
    }
    if (!FileExists(path)) {
        engine::Toast::Show("加载文件不存在");
        co_return;
    }
    const std::string copy = CopyToMotionFolder(path);
    if (copy.empty()) {
        engine::Toast::Show("加载拷贝文件失败");
        co_return;
    }
    if (callback) callback(copy);
}

engine::Routine ViewerUI::PickMotionDefault(std::function<void(const std::string&)> callback) {
    std::vector<std::string> filter{"vmd"};
    auto picked = co_await FilePicker::OpenFilePanel("Open VMD", std::move(filter));
    // Closing this dialog without a choice ends quietly, whereas PickIntoMotionFolder shows a
    // toast.
    if (picked.empty() || picked.front().empty()) co_return;
    const std::string path = picked.front();
    if (!StringUtil::isExtension(path, ".vmd")) {
        engine::Toast::Show("只支持加载后缀为vmd的动作文件");
        co_return;
    }
    if (!FileExists(path)) {
        engine::Toast::Show("加载文件不存在");
        co_return;
    }
    const std::string copy = CopyToMotionFolder(path);
    if (copy.empty()) {
        engine::Toast::Show("加载拷贝文件失败");
        co_return;
    }
    if (callback) callback(copy);
}

engine::Routine ViewerUI::PickMusicDefault() {
    std::vector<std::string> filter{"wav", "mp3"};
    auto picked = co_await FilePicker::OpenFilePanel("Open VMD", std::move(filter));
    if (picked.empty() || picked.front().empty()) co_return;
    const std::string path = picked.front();
    if (!IsMusic(path)) {
        engine::Toast::Show("只支持加载后缀为wav的音频文件");
        co_return;
    }
    // A missing file fails the copy.
    const std::string copy = FileExists(path) ? CopyToMotionFolder(path) : "";
    if (copy.empty()) {
        engine::Toast::Show("加载拷贝文件失败");
        co_return;
    }
    LoadMusic(copy);
}

// ---- BVH motions for VRM models ----

GameObject* ViewerUI::LoadedVrm() const {
    // A character without a VrmInstance yields null, so the BVH code leaves other kinds of model
    // untouched.
    GameObject* npc = GlobalNPCScript::chattingNPC.get();
    return npc && npc->GetComponent<VRM::VrmInstance>() ? npc : nullptr;
}

void ViewerUI::LoadMotion(const std::string& path, const std::string& source) {
    // Import may throw on malformed text; nothing has been changed yet, so the earlier source
    // stays in use.
    GameObject* skeleton = VRM::BvhImporter::Import(path, source);
    auto* transfer = skeleton->GetComponent<VRM::HumanPoseTransfer>();
    if (!transfer) {
        // The imported skeleton is destroyed before the throw, since nothing would refer to it
        // afterwards.
        engine::Object::Destroy(skeleton);
        throw std::invalid_argument("the motion has no pose transfer");
    }
    // The viewer keeps one source skeleton at a time, and the old one is destroyed only once its
    // replacement has proved usable.
    if (m_src && m_src.get() != transfer) engine::Object::Destroy(m_src->gameObject());
    m_src = transfer;
    GameObject* vrm = LoadedVrm();
    // Without a VRM model the source is still kept in m_src, and Update can attach it when the BVH
    // toggle becomes active.
    if (!vrm) return;
    auto* target = vrm->GetComponent<VRM::HumanPoseTransfer>();
    if (!target) {
        target = vrm->AddComponent<VRM::HumanPoseTransfer>();
        target->SetupFromAnimator();  // the model stands in its T-pose as built
        // The pose is stored before a source is attached; taken later, it would be a frame of the
        // motion instead of the T-pose that the toggle returns to.
        m_pose = std::make_shared<VRM::HumanPoseTransfer::Pose>(target->GetPose());
    }
    target->Source = m_src;
    target->sourceType = VRM::HumanPoseTransfer::SourceType::HumanPoseTransfer;
}

// The motion toggles: the T-pose or the BVH source.
void ViewerUI::Update() {
    if (!m_motionToggles) return;
    auto active = m_motionToggles->ActiveToggles();
    engine::Toggle* now = active.empty() ? nullptr : active.front();
    // Work is done only when the active toggle changes, so a source set by LoadMotion is not
    // overwritten on every frame.
    if (now == lastMotionToggle_) return;
    lastMotionToggle_ = now;
    GameObject* vrm = LoadedVrm();
    auto* target = vrm ? vrm->GetComponent<VRM::HumanPoseTransfer>() : nullptr;
    // Testing now first keeps an unset toggle reference, which is null, from matching the null
    // that stands for no active toggle.
    if (now && now == m_ToggleMotionTPose.get()) {
        if (target) {
            target->PoseClip = m_pose;
            target->sourceType = VRM::HumanPoseTransfer::SourceType::HumanPoseClip;
        }
    } else if (now && now == m_ToggleMotionBVH.get()) {
        if (target) {
            target->Source = m_src;
            target->sourceType = VRM::HumanPoseTransfer::SourceType::HumanPoseTransfer;
        }
    } else {
        Debug::Log("motion: no toggle");
    }
}
