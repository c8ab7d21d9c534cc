#include "character/ViewerUI.h"

#include <filesystem>
#include <typeinfo>

#include "character/FilePicker.h"
#include "character/GlobalNPCScript.h"
#include "character/ModelFaceRig.h"
#include "character/ModelResourceTracker.h"
#include "character/NPCAnimator.h"
#include "character/NPCProperty.h"
#include "character/NpcModelSelect.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Toast.h"
#include "engine/Worker.h"
#include "model/MMDModel.h"
#include "model/PMXModelLoader.h"
#include "model/VrmModelLoader.h"
#include "shell/FileOperaUtil.h"
#include "shell/GlobalConstants.h"
#include "shell/KivoFileUtil.h"
#include "shell/StringUtil.h"

namespace fs = std::filesystem;
using engine::Debug;
using engine::GameObject;

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Md5OfFile(const std::string& path) { return FileOperaUtil::CalculateMd5(engine::File::ReadAllBytes(path)); }

// Copies the folder's files and sub-folders (links left out) into an existing folder.
void CopyFolder(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.is_symlink()) continue;
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory()) {
            fs::create_directories(target);
            CopyFolder(entry.path(), target);
        } else if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

// Copies the folder holding the .pmx into root/pmx-<md5> (once), with the chosen file renamed
// to <md5>.pmx; the cached model path, or "" when it is not there after the copy.
std::string CachePmxFolder(const std::string& path, const std::string& rootDir, bool reCopy, const std::string& logName) {
    const std::string md5 = Md5OfFile(path);
    const std::string folderName = "pmx-" + md5;
    const std::string destination = rootDir + "/" + folderName;
    Debug::Log(logName + " dstDirPath=" + destination);
    std::error_code ec;
    if (reCopy && fs::exists(destination, ec)) fs::remove_all(destination, ec);
    // A folder whose model file is missing (an interrupted copy) is copied again.
    if (fs::exists(destination, ec) && !fs::is_regular_file(destination + "/" + md5 + ".pmx", ec)) {
        Debug::Log(logName + " dstDirPath has no " + md5 + ".pmx, copied again");
        fs::remove_all(destination, ec);
    }
    std::string modelFile;
    bool copied = false;
    if (fs::exists(destination, ec)) {
        Debug::Log(logName + " dstDirPath already exist");
        modelFile = destination + "/" + md5 + ".pmx";
    } else {
        Debug::Log(logName + " dstDirPath not exist");
        const bool made = fs::create_directories(destination, ec);
        Debug::Log(logName + " CreateDirectory " + folderName + " " + (made ? "true" : "false"));
        CopyFolder(fs::path(path).parent_path(), destination);
        modelFile = destination + "/" + fs::path(path).filename().string();
        copied = true;
    }
    Debug::Log(logName + " dstPmxPath = " + modelFile);
    if (!fs::is_regular_file(modelFile, ec)) return "";
    if (copied) {
        auto renamed = FileOperaUtil::RenameFile(modelFile, md5 + ".pmx");
        if (!renamed) return "";
        modelFile = *renamed;
    }
    return modelFile;
}

// Places a built model as the template stands, else at the viewer's defaults.
void Place(GameObject* model, GlobalNPCScript* npcs, const engine::Vector3& position, const engine::Quaternion& rotation) {
    if (npcs && npcs->defaultNpc) {
        model->transform()->SetPositionAndRotation(npcs->defaultNpc->transform()->position(),
                                                   npcs->defaultNpc->transform()->rotation());
    } else {
        model->transform()->SetPositionAndRotation(position, rotation);
    }
}

ModelResourceTracker* AddTracker(GameObject* model, engine::SkinnedMeshRenderer* renderer) {
    auto* tracker = model->AddComponent<ModelResourceTracker>();
    tracker->Mesh = renderer->sharedMesh();
    for (const auto& m : renderer->sharedMaterials()) {
        tracker->Materials.push_back(m);
        if (m && m->mainTexture()) tracker->Textures.push_back(m->mainTexture());
    }
    return tracker;
}

}  // namespace

const std::vector<std::string>& ViewerUI::ZipEncodingChoices() {
    static const std::vector<std::string> choices = [] {
        std::vector<std::string> c = {"auto", "Shift_JIS"};
        c.insert(c.end(), KivoFileUtil::gEncodingsNameList.begin(), KivoFileUtil::gEncodingsNameList.end());
        return c;
    }();
    return choices;
}

void ViewerUI::Start() {
    if (m_openMotionFirstPerson) m_openMotionFirstPerson->onClick.AddListener([this] { OnOpenMotionFirstPersonClicked(); });
    if (m_openMotion) m_openMotion->onClick.AddListener([this] { OnOpenMotionClicked(); });
    if (m_openMotionMusic) m_openMotionMusic->onClick.AddListener([this] { OnOpenMotionMusicClicked(); });
    ShowPlaySprite(isMotionPlaying);
    if (!commandLineModelPath.empty()) StartCoroutine(BuildCommandLineModel(commandLineModelPath));
    const std::string scenePath = engine::PlayerPrefs::GetString(GlobalConstants::KEY_LAST_CUSTOM_SCENE_PATH, "");
    const int show = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_LAST_CUSTOM_SCENE_SHOW, 0);
    if (!scenePath.empty()) CopyLoadLocalPMXScene(scenePath, show == 1);
}

engine::Routine ViewerUI::BuildCommandLineModel(std::string path) { co_await LoadPathAsync(path); }

void ViewerUI::ShowLoading(const std::string& text) {
    if (_loadingViewScript) _loadingViewScript->Show(text);
}

void ViewerUI::HideLoading() {
    if (_loadingViewScript) _loadingViewScript->Hide();
}

GameObject* ViewerUI::SourceCharacter() const {
    if (GlobalNPCScript::chattingNPC) return GlobalNPCScript::chattingNPC.get();
    return globalNPCScript && globalNPCScript->defaultNpc ? globalNPCScript->defaultNpc.get() : nullptr;
}

// ---- pickers ----

void ViewerUI::OnOpenClicked(const std::string& initPath, int modelType) {
    if (modelType == 0) OnOpenClickedAndroid(initPath);
    else if (modelType == 1) OnOpenClickedAndroidLoadScene(initPath);
}

void ViewerUI::OnOpenClickedAndroid(const std::string& initPath) { StartCoroutine(PickCharacterModel(initPath)); }

void ViewerUI::OnOpenClickedAndroidLoadScene(const std::string& initPath) { StartCoroutine(PickSceneModel(initPath)); }

engine::Routine ViewerUI::PickCharacterModel(std::string initPath) {
    FilePickerDialog dialog{initPath, "加载文件", "加载", true};
    auto answer = co_await FilePicker::WaitForLoadDialog(std::move(dialog));
    Debug::Log(std::string("file picker success: ") + (answer ? "true" : "false"));
    if (!answer || answer->empty()) {
        engine::Toast::Show("选择本地模型文件失败");
        co_return;
    }
    const std::string path = answer->front();
    if (StringUtil::isExtension(path, ".pmx")) CopyLoadLocalPMX(path);
    else if (StringUtil::isExtension(path, ".vrm")) CopyLoadLocalVRM(path);
    else if (StringUtil::isExtension(path, ".zip")) CopyLoadLocalZip(path);
    else engine::Toast::Show("只支持加载后缀为pmx/vrm/zip文件");
}

engine::Routine ViewerUI::PickSceneModel(std::string initPath) {
    FilePickerDialog dialog{initPath, "加载场景文件", "加载", true};
    auto answer = co_await FilePicker::WaitForLoadDialog(std::move(dialog));
    Debug::Log(std::string("file picker success: ") + (answer ? "true" : "false"));
    if (!answer || answer->empty()) {
        engine::Toast::Show("选择本地模型文件失败");
        co_return;
    }
    const std::string path = answer->front();
    if (StringUtil::isExtension(path, ".pmx")) CopyLoadLocalPMXScene(path, true);
    else if (StringUtil::isExtension(path, ".zip")) CopyLoadLocalZip(path, 1);
    else engine::Toast::Show("只支持加载后缀为pmx/zip文件");
}

// ---- copies ----

void ViewerUI::CopyLoadLocalPMXALL(const std::string& path, int modelType, bool reCopy) {
    if (modelType == 0) CopyLoadLocalPMX(path, reCopy);
    else if (modelType == 1) CopyLoadLocalPMXScene(path, true);
}

void ViewerUI::CopyLoadLocalPMX(const std::string& path, bool reCopy) { StartCoroutine(CopyLoadLocalPMXRoutine(path, reCopy)); }

void ViewerUI::CopyLoadLocalPMXScene(const std::string& path, bool autoShow) {
    StartCoroutine(CopyLoadLocalPMXSceneRoutine(path, autoShow));
}

void ViewerUI::CopyLoadLocalVRM(const std::string& path) { StartCoroutine(CopyLoadLocalVRMRoutine(path)); }

engine::Routine ViewerUI::CopyLoadLocalPMXRoutine(std::string path, bool reCopy) {
    Debug::Log("CopyLoadLocalPMX path = " + path + ",reCopy=" + (reCopy ? "True" : "False"));
    ShowLoading("模型加载中...");
    std::string modelFile;
    try {
        modelFile = CachePmxFolder(path, GlobalNPCScript::GetModelDir(), reCopy, "CopyLoadLocalPMX");
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("CopyLoadLocalPMX failed: ") + e.what());
    }
    if (modelFile.empty()) {
        engine::Toast::Show("加载PMX模型文件失败，请检查应用存储权限或存储已满");
    } else {
        Debug::Log("path = " + modelFile);
        engine::Ref<GameObject> built = co_await LoadPMX(modelFile, SourceCharacter());
        if (built && globalNPCScript) globalNPCScript->replaceChattingNPC(built.get(), modelFile);
    }
    HideLoading();
}

engine::Routine ViewerUI::CopyLoadLocalPMXSceneRoutine(std::string path, bool autoShow) {
    Debug::Log("CopyLoadLocalPMXScene path = " + path + ",autoShow:" + (autoShow ? "True" : "False"));
    ShowLoading("场景模型加载中...");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        engine::Toast::Show("当前场景文件不存在");
        HideLoading();
        co_return;
    }
    std::string modelFile;
    try {
        modelFile = CachePmxFolder(path, GlobalNPCScript::GetSceneModelDir(), false, "CopyLoadLocalPMXScene");
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("CopyLoadLocalPMXScene failed: ") + e.what());
    }
    if (modelFile.empty()) {
        engine::Toast::Show("加载PMX模型文件失败，请检查应用存储权限或存储已满");
        HideLoading();
        co_return;
    }
    // The old scene model goes only once the new one stands.
    engine::Ref<GameObject> built = co_await LoadPMXScene(modelFile, autoShow);
    if (built) {
        if (GameObject* old = GlobalNPCScript::chattingScene.get(); old && old != built.get()) {
            if (auto* mmd = old->GetComponent<Figura::Rendo3D::MMDModel>()) mmd->HideModel();
            if (auto* tracker = old->GetComponent<ModelResourceTracker>()) tracker->ReleaseAll();
            engine::Object::Destroy(old);
            engine::Resources::UnloadUnusedAssets();
        }
        GlobalNPCScript::chattingScene = built.get();
        if (autoShow) {
            if (_defaultSceneObject) _defaultSceneObject->SetActive(false);
        } else {
            if (auto* mmd = built->GetComponent<Figura::Rendo3D::MMDModel>()) mmd->HideModel();
            if (_defaultSceneObject) _defaultSceneObject->SetActive(true);
        }
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_LAST_CUSTOM_SCENE_PATH, modelFile);
    }
    HideLoading();
}

engine::Routine ViewerUI::CopyLoadLocalVRMRoutine(std::string path) {
    ShowLoading("模型加载中...");
    std::string cached;
    try {
        const std::string md5 = Md5OfFile(path);
        const std::string modelDir = GlobalNPCScript::GetModelDir();
        std::error_code ec;
        if (!fs::is_directory(modelDir, ec)) {
            engine::Toast::Show("Model文件夹不存在，请检查权限");
            HideLoading();
            co_return;
        }
        cached = modelDir + "/" + md5 + ".vrm";
        if (!fs::exists(cached, ec)) engine::File::Copy(path, cached);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("CopyLoadLocalVRM failed: ") + e.what());
        cached.clear();
    }
    if (!cached.empty()) {
        engine::Ref<GameObject> built = co_await LoadVRM(cached, SourceCharacter());
        if (built && globalNPCScript) globalNPCScript->replaceChattingNPC(built.get(), cached);
    }
    HideLoading();
}

void ViewerUI::CopyLoadLocalZip(const std::string& path, int modelType) {
    if (!_selectDialog) return;
    _selectDialog->SetDropdownOptions(ZipEncodingChoices());
    engine::Ref<ViewerUI> self(this);
    engine::Ref<SelectDialog> dialog = _selectDialog;
    _selectDialog->Show(
        "检测到加载ZIP压缩包，如出现白模，请尝试选择其他选项再加载", "",
        [self, dialog, path, modelType] {
            if (!self || !dialog) return;
            const std::string encodeName = dialog->GetSelectedOption();
            dialog->Hide();
            self->StartCoroutine(self->CopyLoadLocalZipImpl(path, modelType, encodeName));
        },
        nullptr, false, true);
}

engine::Routine ViewerUI::CopyLoadLocalZipImpl(std::string path, int modelType, std::string encodeName) {
    ShowLoading("模型解压中...");
    std::error_code ec;
    Debug::Log("CopyLoadLocalZip check file " + path);
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        engine::Toast::Show("模型解压文件不存在");
        HideLoading();
        co_return;
    }
    const std::string tempDir = GlobalNPCScript::GetTempDir();
    if (!fs::is_directory(tempDir, ec)) {
        engine::Toast::Show("本地文件夹不存在，请检查权限");
        HideLoading();
        co_return;
    }
    Debug::Log("CopyLoadLocalZip clear " + tempDir);
    KivoFileUtil::ClearDirectory(tempDir);
    const std::string copy = tempDir + "/new_temp.zip";
    std::vector<std::string> files;
    try {
        Debug::Log("CopyLoadLocalZip copy to " + copy);
        engine::File::Copy(path, copy, true);
        auto read = [copy] { return engine::File::ReadAllBytes(copy); };
        auto bytes = co_await engine::RunOnWorker(std::move(read));
        Debug::Log("CopyLoadLocalZip read " + std::to_string(bytes.size()) + " bytes");
        auto digest = [bytes = std::move(bytes)] { return FileOperaUtil::CalculateMd5(bytes); };
        const std::string md5 = co_await engine::RunOnWorker(std::move(digest));
        Debug::Log("CopyLoadLocalZip md5 " + md5);
        const std::string unpackDir = tempDir + "/" + md5;
        fs::create_directories(unpackDir, ec);
        auto unpack = [copy, unpackDir, encodeName] {
            return encodeName == "auto" ? KivoFileUtil::UnCompressZipAuto(copy, unpackDir)
                                        : KivoFileUtil::UnCompressZipByEncodeName(copy, unpackDir, encodeName);
        };
        files = co_await engine::RunOnWorker(std::move(unpack));
        Debug::Log("CopyLoadLocalZip unpacked " + std::to_string(files.size()) + " files");
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("CopyLoadLocalZip failed: ") + e.what());
        files.clear();
    }
    if (files.empty()) {
        engine::Toast::Show("模型解压列表为空");
        HideLoading();
        co_return;
    }
    std::vector<std::string> models;
    for (const auto& file : files) {
        Debug::Log("CopyLoadLocalZip entry=" + file);
        if (EndsWith(file, ".pmx") || EndsWith(file, ".vrm")) models.push_back(file);
    }
    if (models.empty()) {
        engine::Toast::Show("未找到可加载的pmx和vrm文件");
    } else if (npcModelSelect) {
        npcModelSelect->RefreshListView(models, modelType);
    }
    HideLoading();
}

// ---- builds ----

engine::Task<GameObject*> ViewerUI::LoadPMX(std::string path, GameObject* srcNPC) {
    if (path.empty() || !srcNPC) co_return nullptr;
    engine::Ref<GameObject> source(srcNPC);
    engine::Transform* t = co_await PMXModelLoader::LoadPMXModel(path, nullptr);
    if (!t) co_return nullptr;
    engine::Ref<GameObject> model(t->gameObject());
    Place(model.get(), globalNPCScript.get(), defaultPosition, defaultRotation);
    loadAnimator(model.get(), "Dance/Act_Default");
    copyComponentsAndTag(source.get(), model.get());
    engine::Transform* root = model->transform()->Find("Root");
    auto* renderer = root ? root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
    if (!renderer) co_return model.get();
    AddTracker(model.get(), renderer);

    ModelFaceRig::PmxFace face;
    face.model = model.get();
    face.renderer = renderer;
    face.audioSource = model->GetComponent<engine::AudioSource>();
    if (const auto& mesh = renderer->sharedMesh()) {
        for (int i = 0; i < mesh->blendShapeCount(); ++i) {
            const std::string name = mesh->GetBlendShapeName(i);
            Debug::Log("BlendShape name: " + name);
            if (name == "ワ" || name == "ワ1" || name == "あ") {
                face.mouthIndex = i;
                break;
            }
        }
        for (const char* wink : {"ウィンク", "ウィンク右"}) {
            const int index = mesh->GetBlendShapeIndex(wink);
            if (index >= 0) face.blinkIndices.push_back(index);
        }
    }
    if (ModelFaceRig::equipPmxFace) ModelFaceRig::equipPmxFace(face);
    co_return model.get();
}

engine::Task<GameObject*> ViewerUI::LoadPMXScene(std::string path, bool autoShow) {
    if (path.empty()) co_return nullptr;
    engine::Transform* t = co_await PMXModelLoader::LoadPMXModel(path, autoShow);
    if (!t) co_return nullptr;
    GameObject* model = t->gameObject();
    Place(model, globalNPCScript.get(), defaultPosition, defaultRotation);
    engine::Transform* root = model->transform()->Find("Root");
    if (auto* renderer = root ? root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>() : nullptr) {
        AddTracker(model, renderer);
    }
    co_return model;
}

engine::Task<GameObject*> ViewerUI::LoadVRM(std::string path, GameObject* srcNPC) {
    if (path.empty() || !srcNPC) co_return nullptr;
    engine::Ref<GameObject> source(srcNPC);
    engine::Ref<GameObject> built = co_await LoadPathAsync(path);
    if (built) copyComponentsAndTag(source.get(), built.get());
    co_return built.get();
}

engine::Task<GameObject*> ViewerUI::LoadPathAsync(std::string path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) co_return nullptr;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = engine::File::ReadAllBytes(path);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("LoadPathAsync: ") + e.what());
        co_return nullptr;
    }
    co_return co_await LoadBytesAsync(path, std::move(bytes));
}

engine::Task<GameObject*> ViewerUI::LoadBytesAsync(std::string path, std::vector<std::uint8_t> bytes) {
    std::string extension = fs::path(path).extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".bvh") {
        try {
            LoadMotion(path, std::string(bytes.begin(), bytes.end()));
        } catch (const std::exception& e) {
            Debug::LogError("BVH load failed: " + path + ": " + e.what());
        }
        co_return nullptr;
    }
    VRM::VrmInstance* instance = nullptr;
    try {
        instance = co_await VRM::VrmModelLoader::LoadAsync(std::move(bytes), {m_useUrpMaterial, m_useAsync, m_useFastSpringBone});
    } catch (const std::exception& e) {
        Debug::LogError("VRM load failed: " + path + ": " + e.what());
        co_return nullptr;
    }
    if (!instance) co_return nullptr;
    instance->EnableUpdateWhenOffscreen();
    instance->ShowMeshes();
    GameObject* root = instance->gameObject();
    const engine::Vector3 e = root->transform()->rotation().eulerAngles();
    root->transform()->SetRotation(engine::Quaternion::Euler(e.x, e.y + 90.0f, e.z));
    loadAnimator(root, "Dance/Act_Default");
    co_return root;
}

// ---- equipment ----

void ViewerUI::loadAnimator(GameObject* root, const std::string& /*actAnim*/) {
    if (!engine::IsAlive(root)) return;
    auto* animator = root->GetComponent<engine::Animator>();
    if (!animator) return;
    auto controller = engine::Resources::Load<engine::RuntimeAnimatorController>("Dance/Act_Default");
    if (!controller) {
        Debug::LogWarning("animController is null");
        return;
    }
    animator->SetRuntimeAnimatorController(controller);
}

void ViewerUI::copyComponentsAndTag(GameObject* sourceObject, GameObject* targetObject) {
    if (!engine::IsAlive(sourceObject) || !engine::IsAlive(targetObject)) return;
    targetObject->tag = sourceObject->tag;
    std::vector<engine::Component*> components;
    for (const auto& c : sourceObject->components()) components.push_back(c.get());
    for (engine::Component* c : components) {
        const std::type_info& type = typeid(*c);
        if (type == typeid(engine::Transform)) continue;
        if (type == typeid(engine::BoxCollider)) {
            auto* from = static_cast<engine::BoxCollider*>(c);
            auto* box = targetObject->AddComponent<engine::BoxCollider>();
            box->center = from->center;
            box->size = from->size;
        } else if (type == typeid(engine::AudioSource)) {
            auto* from = static_cast<engine::AudioSource*>(c);
            auto* audio = targetObject->AddComponent<engine::AudioSource>();
            audio->clip = from->clip;
            audio->volume = from->volume;
        } else if (type == typeid(NPCProperty)) {
            static_cast<NPCProperty*>(c)->copyTo(targetObject->AddComponent<NPCProperty>());
        } else if (type == typeid(NPCAnimator)) {
            auto* from = static_cast<NPCAnimator*>(c);
            auto* animator = targetObject->AddComponent<NPCAnimator>();
            animator->npcDance = from->npcDance;
            animator->chatSample = from->chatSample;
        } else if (ModelFaceRig::copyComponent) {
            ModelFaceRig::copyComponent(*c, *targetObject);
        }
    }
    if (!globalNPCScript || globalNPCScript->defaultNpcActPath.empty()) {
        GlobalNPCScript::UpdateNPCDefaultAnimator(targetObject);
    } else {
        GlobalNPCScript::UpdateNPCAnimator(targetObject, globalNPCScript->defaultNpcActPath);
    }
}
