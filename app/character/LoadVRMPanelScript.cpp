/*
 * Drives the upload and reset of the current character's custom model. Button clicks open a
 * confirmation dialog, and confirming starts a coroutine that talks to the server and reports the
 * result in a toast. A PMX model is first packed on a worker thread into a zip whose name carries
 * its MD5, while other models are sent as the single file they are. Both coroutines write the path
 * returned by the server into the character's NPCProperty and then refresh the upload button,
 * whose state is worked out from that same record. Characters can change or vanish during a wait,
 * so the property is looked up again afterwards.
 */
#include "character/LoadVRMPanelScript.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Toast.h"
#include "engine/Worker.h"
#include "model/ModelReader.h"
#include "model/RawMMDModel.h"
#include "model/TextureLoader.h"
#include "shell/FileOperaUtil.h"
#include "shell/KivoFileUtil.h"
#include "shell/MD5Util.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"
#include "shell/StringUtil.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

const std::string kBadTarget = "当前目标角色模型异常，无法更新";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of non-ASCII names can be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string LastSegment(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = s.find(separator, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Accepts null and returns null when the component is missing, so callers need a single check for
// "no character" and "character without a record".
NPCProperty* PropertyOf(GameObject* npc) { return npc ? npc->GetComponent<NPCProperty>() : nullptr; }

}  // namespace

void LoadVRMPanelScript::Start() {
    // The handlers hold a Ref and test it on each click, because a button may still fire when the
    // panel is gone.
    engine::Ref<LoadVRMPanelScript> self(this);
    if (uploadButton) uploadButton->onClick.AddListener([self] {
        if (self) self->uploadButtonClick();
    });
    if (clearButton) clearButton->onClick.AddListener([self] {
        if (self) self->clearButtonClick();
    });
    if (thirdpartButton) thirdpartButton->onClick.AddListener([self] {
        if (self) self->thirdpartButtonClick();
    });
}

// Only names are compared, not contents or folders: "x/Cat.vrm" and "y/cat.VRM" both reduce to
// "cat.vrm" and count as the same model.
bool LoadVRMPanelScript::isModelDifferent(const std::string& tempModelPath, const std::string& modelpath) {
    return Lower(LastSegment(tempModelPath)) != Lower(LastSegment(modelpath));
}

// With the check off, the button is simply enabled. Otherwise it needs a loaded model, and either
// no custom model on record or one with another file name. With "a.vrm" loaded and a custom
// "b.vrm" on record it is enabled; once the record also ends in "a.vrm" it is disabled.
void LoadVRMPanelScript::checkUploadButtonState() {
    if (!uploadButton) return;
    if (!openUploadCheck) {
        uploadButton->interactable = true;
        return;
    }
    NPCProperty* property = PropertyOf(GlobalNPCScript::chattingNPC.get());
    uploadButton->interactable = property && !property->tempModelPath.empty() &&
                                 (!property->isModelPathCustom() ||
                                  isModelDifferent(property->tempModelPath, property->modelpath));
}

void LoadVRMPanelScript::uploadButtonClick() {
    if (!selectDialog) return;
    engine::Ref<LoadVRMPanelScript> self(this);
    selectDialog->Show("确认该角色替换为该模型吗?", [self] {
        if (self) self->confirmUpload();
    }, nullptr);
}

// The loading view goes up before the coroutine starts, and each exit of UploadVRMModel takes it
// down again. A new early return there must call hideLoading as well.
void LoadVRMPanelScript::confirmUpload() {
    if (globalNPCScript) globalNPCScript->ShowLoadingView("正在上传自定义模型");
    if (selectDialog) selectDialog->Hide();
    StartCoroutine(UploadVRMModel());
}

void LoadVRMPanelScript::clearButtonClick() {
    if (!selectDialog) return;
    engine::Ref<LoadVRMPanelScript> self(this);
    selectDialog->Show("你想要清除云端自定义模型\n 使用初始模型吗？", [self] {
        if (self) self->confirmClear();
    }, nullptr);
}

void LoadVRMPanelScript::confirmClear() {
    // The character being reset is the one current before the template takes its place: its id
    // goes to the server and its record onto the template, which then shows it.
    NPCProperty* current = PropertyOf(GlobalNPCScript::chattingNPC.get());
    // The id is copied out before the template becomes current, so the request below does not
    // depend on the old character's record still existing.
    std::optional<int> npcId;
    if (current) npcId = current->npcId;
    if (globalNPCScript) {
        NPCProperty* shown = PropertyOf(globalNPCScript->defaultNpc.get());
        // The copy is skipped when the template is already the current character, since source and
        // destination would be the same record.
        if (current && shown && shown != current) current->copyTo(shown);
        globalNPCScript->setChattingNPCDefault();
    }
    if (npcId) StartCoroutine(RequestModelReset(*npcId));
    else engine::Toast::Show(kBadTarget);
    if (selectDialog) selectDialog->Hide();
}

void LoadVRMPanelScript::thirdpartButtonClick() { engine::Toast::Show("功能即将开放，敬请期待..."); }

// Loads the model only to walk its materials. Each texture name has its separators normalised, is
// dropped if it is a shared toon, and is then resolved against the model's folder. Two parts that
// both use "tex/a.png" yield one entry for it after the .pmx.
std::vector<std::string> LoadVRMPanelScript::ModelFiles(const std::string& pmxPath) {
    const std::string dir = fs::path(pmxPath).parent_path().string();
    std::vector<std::string> files{pmxPath};
    // Canonical paths serve as the duplicate key, so different spellings of one file count once.
    // The .pmx is entered up front because it is already in the list.
    std::set<std::string> seen{fs::weakly_canonical(pmxPath).string()};
    auto model = Figura::Reader::ModelReader::LoadMmdModel(pmxPath, {});
    TextureLoader resolver(dir + "/", 0);
    for (const auto& part : model->Parts) {
        for (const auto& texture : {part.Material.Texture, part.Material.SubTexture, part.Material.Toon}) {
            if (!texture || texture->TexturePath.empty()) continue;
            const std::string named = TextureLoader::ReplaceFileSeperator(texture->TexturePath);
            if (TextureLoader::SysToonNames().count(named)) continue;
            const std::string file = resolver.ResolveInModelFolder(named);
            if (file.empty() || !fs::is_regular_file(file)) continue;
            if (seen.insert(fs::weakly_canonical(file).string()).second) files.push_back(file);
        }
    }
    return files;
}

// For a model in "m/pmx-cat" the archive is written to "m/pmx-cat.zip" and, with an MD5 of "9f",
// moved to "m/pmx-cat-9f.zip". The hash can only be taken from the finished file, hence two names.
// Exceptions become the error text, so none of them leaves the worker.
LoadVRMPanelScript::Archive LoadVRMPanelScript::MakeUploadArchive(const std::string& pmxPath) {
    Archive archive;
    const std::string dir = fs::path(pmxPath).parent_path().string();
    const std::string first = dir + ".zip";
    try {
        KivoFileUtil::CompressFilesToZip(first, "", dir, ModelFiles(pmxPath), "UTF-8");
        archive.made.push_back(first);
        const std::string md5 = MD5Util::GetFileMD5(first);
        const std::string named = fs::path(dir).filename().string() + "-" + md5 + ".zip";
        const std::string target = fs::path(dir).parent_path().string() + "/" + named;
        // The target name is recorded before the move, so the caller's cleanup covers both names
        // whatever the move does.
        if (target != first) archive.made.push_back(target);
        auto moved = FileOperaUtil::RenameFile(first, named);
        if (!moved) {
            archive.error = "cannot move " + first;
            return archive;
        }
        archive.path = *moved;
    } catch (const std::exception& e) {
        archive.error = e.what();
    }
    return archive;
}

// Packs if needed, reads the file into memory, posts it and stores the returned path. Archives
// made on the way are temporary, so each exit after the packing deletes them.
engine::Routine LoadVRMPanelScript::UploadVRMModel() {
    engine::Ref<LoadVRMPanelScript> self(this);
    // The character is fixed here. If the user switches to another one during the upload, the
    // result still goes to the one whose model was sent.
    engine::Ref<GameObject> target = GlobalNPCScript::chattingNPC;
    NPCProperty* property = PropertyOf(target.get());
    auto hideLoading = [this] {
        if (globalNPCScript) globalNPCScript->HideLoadingView();
    };
    if (!property) {
        engine::Toast::Show(kBadTarget);
        hideLoading();
        co_return;
    }
    // Id and path are copied before the first co_await, because the property pointer may no longer
    // be valid after a wait.
    const int npcId = property->npcId;
    std::string uploadPath = property->tempModelPath;
    std::vector<std::string> archives;
    if (StringUtil::isExtension(uploadPath, ".pmx")) {
        // The lambda owns a copy of the path and calls a static function, so the worker does not
        // touch the panel or the scene.
        auto pack = [uploadPath] { return MakeUploadArchive(uploadPath); };
        Archive archive = co_await engine::RunOnWorker(std::move(pack));
        archives = archive.made;
        if (!archive.error.empty()) {
            engine::Debug::LogWarning("UploadVRMModel archive failed: " + archive.error);
            for (const auto& made : archives) engine::File::Delete(made);
            engine::Toast::Show("上传模型失败: 模型压缩失败");
            hideLoading();
            co_return;
        }
        uploadPath = archive.path;
    }
    const std::string fileName = fs::path(uploadPath).filename().string();
    const std::string stem = fs::path(uploadPath).stem().string();
    // The hash sent is the whole stem unless it starts with "pmx-", in which case it is the third
    // field: "pmx-cat-9f.zip" sends "9f", while "cat.vrm" sends "cat". Fewer than three fields
    // send an empty hash.
    std::string hash = stem;
    if (stem.starts_with("pmx-")) {
        const auto fields = Split(stem, '-');
        hash = fields.size() > 2 ? fields[2] : "";
    }
    std::string bytes;
    try {
        const auto data = engine::File::ReadAllBytes(uploadPath);
        bytes.assign(data.begin(), data.end());
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("UploadVRMModel read failed: ") + e.what());
        for (const auto& made : archives) engine::File::Delete(made);
        engine::Toast::Show("上传模型失败: 模型文件读取失败");
        hideLoading();
        co_return;
    }
    const std::string url = ServerRequest::Url(ParloraSettings::USER_NPC_MODEL_UPDATE_URL,
                                               {{"npcId", std::to_string(npcId)}, {"hash", hash}});
    engine::Debug::Log("UploadVRMModel url=" + url + " file=" + fileName);
    auto request = ServerRequest::PostMultipart(
        url, {engine::MultipartFormSection::File("file", std::move(bytes), fileName, "application/octet-stream")});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::LogWarning("UploadVRMModel failed: " + request.error());
        engine::Toast::Show("上传模型失败: " + request.error());
    } else {
        // An unreadable reply and a code other than 200 both count as failure. The message field
        // holds the reason in that case and the new model path on success.
        auto reply = engine::json::Read<Response>(request.text());
        if (!reply || reply->code != 200) {
            engine::Toast::Show("上传模型失败。原因：" + (reply ? reply->message : std::string("响应格式异常")));
        } else {
            engine::Toast::Show("上传模型成功");
            // The path belongs to the character that was uploaded, if it is still there.
            if (NPCProperty* uploaded = PropertyOf(target.get())) uploaded->modelpath = reply->message;
            checkUploadButtonState();
        }
    }
    // The list is filled only for a PMX upload, so the user's own VRM file is not deleted here.
    for (const auto& made : archives) engine::File::Delete(made);
    hideLoading();
}

// Asks the server to drop the custom model and takes the path it returns. On a failure the local
// record is left as it was.
engine::Routine LoadVRMPanelScript::RequestModelReset(int npcId) {
    const std::string url = ServerRequest::Url(ParloraSettings::USER_NPC_MODEL_RESET_URL, {{"npcId", std::to_string(npcId)}});
    engine::Debug::Log("RequestModelReset url=" + url);
    auto request = ServerRequest::Get(url);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Toast::Show("重置模型失败: " + request.error());
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (!reply || reply->code != 200) {
        engine::Toast::Show("重置模型失败。原因：" + (reply ? reply->message : std::string("响应格式异常")));
        co_return;
    }
    engine::Toast::Show("重置模型成功");
    if (NPCProperty* current = PropertyOf(GlobalNPCScript::chattingNPC.get())) {
        // The current character may have changed while the request ran, so the path is written
        // only if the id still matches. The button is refreshed either way, as it reflects whoever
        // is current.
        if (current->npcId == npcId) current->modelpath = reply->message;
        checkUploadButtonState();
    }
}
