/*
 * Manages the main chat character and two extra ones, from server record to object in the scene.
 * Start fetches the character list, loads one entry and then restores the saved extra slots. A
 * model path beginning with "/" goes through LoadServerModel, which uses a cached file or
 * downloads it, and BuildAndReplace hands the result to replaceChattingNPC or AdjustExNpcInfo;
 * other paths use the defaultNpc template. Serial numbers discard results that a newer request has
 * overtaken. The template is hidden when not needed, not destroyed, since later characters are
 * copied from it.
 */
#include "character/GlobalNPCScript.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "character/BlinkController.h"
#include "character/ModelResourceTracker.h"
#include "character/NPCAnimator.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/ImageConversion.h"
#include "engine/Permission.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "engine/WebRequest.h"
#include "model/VRMBlendShapeProxy.h"
#include "shell/GlobalConstants.h"
#include "shell/GlobalValue.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// Parking place for copies of the template that only carry a character's record while the real
// model loads.
const engine::Vector3 kOffScreen{10000.0f, 10000.0f, 10000.0f};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Turns obj to face the main camera horizontally.
void FaceMainCamera(engine::Transform* obj) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !obj) return;
    engine::Vector3 look = camera->transform()->position() - obj->position();
    // Dropping the height difference makes the character turn about the vertical only, without
    // leaning towards the camera.
    look.y = 0.0f;
    // With the camera straight above or below nothing is left of the vector, and a zero vector
    // gives no direction to look in.
    if (look.sqrMagnitude() > 0.0f) obj->SetRotation(engine::Quaternion::LookRotation(look));
}

// The avatar picture: a direct address by GET without the token, else the avatar request by id.
engine::Task<std::shared_ptr<engine::Sprite>> FetchAvatar(std::string imagepath, int npcId, bool direct) {
    engine::WebRequest request;
    // Only a direct address is requested as such. Otherwise imagepath is ignored and the server
    // finds the picture by npcId.
    if (direct) request = ServerRequest::Get(imagepath, {.withToken = false});
    else request = ServerRequest::PostForm(ParloraSettings::USER_NPC_AVATAR_GET_URL, {{"npcId", std::to_string(npcId)}});
    co_await request.Send();
    // Null stands for a failed transfer as well as for empty or undecodable bytes, so callers need
    // a single test.
    if (!ServerRequest::TransferSucceeded(request)) co_return nullptr;
    co_return GlobalNPCScript::SpriteFromBytes(request.data());
}

}  // namespace

// These statics outlive any one component, so they have to be cleared by hand. Only the references
// are dropped; the objects they named are not destroyed here.
void GlobalNPCScript::ResetStatics() {
    chattingNPC.reset();
    chattingScene.reset();
    chattingNPCActPath.clear();
    chattingNPCEmo = 0;
    isNpcMoving = false;
    isExNpcAdding = false;
    exChatingNpcDictionary.clear();
    exNpcIndex = 0;
    selectExNpcAvatarImage.reset();
    _selectedSimpleNpc.reset();
    _selectNpcProperty.reset();
}

void GlobalNPCScript::Start() {
    requestUserNpc();
    requestReadPermission();
    saveDefaultObjectTransform();
}

// ---- storage folders ----

std::string GlobalNPCScript::GetPersistentDir(const std::string& folderName) {
    const std::string dir = engine::Application::persistentDataPath() + "/" + folderName;
    // Errors are collected here and not reported: the path is returned even if the folder could
    // not be made, and a caller finds out when it uses it.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
    return dir;
}

// ---- start-up ----

void GlobalNPCScript::requestUserNpc() {
    ShowLoadingView("正在连接服务器");
    engine::Ref<GlobalNPCScript> self(this);
    // GetUserNpcRequest already hides the loading view when the list arrives; this callback hides
    // it again once the extra slots are done.
    StartCoroutine(SequentialLoadStartNpc([self] {
        if (self) self->HideLoadingView();
    }));
}

void GlobalNPCScript::requestReadPermission() {
    using engine::Permission;
    if (!Permission::HasUserAuthorizedPermission(Permission::ExternalStorageRead))
        Permission::RequestUserPermission(Permission::ExternalStorageRead);
    if (!Permission::HasUserAuthorizedPermission(Permission::ExternalStorageWrite))
        Permission::RequestUserPermission(Permission::ExternalStorageWrite);
}

void GlobalNPCScript::saveDefaultObjectTransform() {
    if (firstPerson) {
        savedPositionFirst = firstPerson->transform()->position();
        savedRotationFirst = firstPerson->transform()->rotation();
    }
    if (defaultNpc) {
        savedPositionSecond = defaultNpc->transform()->position();
        savedRotationSecond = defaultNpc->transform()->rotation();
    }
}

engine::Routine GlobalNPCScript::SequentialLoadStartNpc(std::function<void()> callback) {
    // Shared with the callback, which may run after GetUserNpcRequest itself has returned, when a
    // model build ends.
    auto done = std::make_shared<bool>(false);
    // Callbacks are named before the co_await (a lambda inside the operand is freed twice by GCC 12).
    ObjectCallback onList = [done](GameObject*) { *done = true; };
    // The main character comes first because the extra ones are compared with it and placed beside
    // it.
    co_await GetUserNpcRequest(std::move(onList));
    {
        // Waits for the model, not just the list. This works only as long as every path behind
        // GetUserNpcRequest and LoadSimpleNpc calls its callback, with null on failure; a path
        // that forgets it would stall the start-up here.
        engine::WaitUntil until{[flag = done.get()] { return *flag; }};
        co_await until;
    }

    // While this is set, a LoadNpc call goes to an extra slot and leaves the main character alone.
    isExNpcAdding = true;
    auto names = std::make_shared<std::string>();
    struct Slot {
        const std::string* key;
        int index;
    };
    const std::array<Slot, 2> slots{Slot{&GlobalConstants::KEY_EX_NPC_LEFT, GlobalConstants::INDEX_EXNPC_LEFT},
                                    Slot{&GlobalConstants::KEY_EX_NPC_RIGHT, GlobalConstants::INDEX_EXNPC_RIGHT}};
    for (const Slot& slot : slots) {
        // A slot that was never saved reads as -1; zero and negative ids are skipped alike.
        const int npcId = engine::PlayerPrefs::GetInt(*slot.key, -1);
        if (npcId <= 0) continue;
        auto record = std::make_shared<std::optional<Npc>>();
        NpcCallback onRecord = [record](const std::optional<Npc>& npc) { *record = npc; };
        co_await GetUserNpcInfoRequest(npcId, std::move(onRecord));
        // A failed request skips the slot for this run but keeps its saved id, so the next start
        // tries again.
        if (!*record || !defaultNpc) continue;
        // LoadExNpc saves the id and registers the character under this index, so it must be set
        // before the call.
        exNpcIndex = slot.index;
        GameObject* copy = engine::Object::Instantiate(defaultNpc.get());
        copy->transform()->SetPositionAndRotation(kOffScreen, engine::Quaternion::identity);
        auto finished = std::make_shared<bool>(false);
        const bool right = slot.index == GlobalConstants::INDEX_EXNPC_RIGHT;
        // The callback also runs with null after a refusal or a failed build; finished is set
        // either way and the next slot gets its turn.
        LoadExNpc(*record, copy, [names, finished, right](GameObject* obj) {
            if (engine::IsAlive(obj)) {
                if (auto* property = obj->GetComponent<NPCProperty>()) {
                    // Left "A" and right "B" give "A,B"; if the left slot did not load, the text
                    // is just "B".
                    if (right && !names->empty()) *names += ",";
                    *names += property->name;
                }
            }
            *finished = true;
        });
        engine::WaitUntil until{[flag = finished.get()] { return *flag; }};
        co_await until;
    }

    if (!names->empty() && chatSample) {
        // The opening turn of the new character may still run; the hub refuses a line meanwhile.
        engine::WaitWhile busy{[hub = chatSample.get()] { return hub->present() && hub->isChatting(); }};
        co_await busy;
        // One line announces all restored characters together; with none restored nothing is sent.
        chatSample->SendData("（" + *names + "进入场景）");
    }
    isExNpcAdding = false;
    if (callback) callback();
}

// Loads one page of the user's characters and puts one of them in the main role: the one
// remembered from last time if it is on this page, else the first. The callback gets the resulting
// object, or null on failure, for an empty list and in 2D mode.
engine::Routine GlobalNPCScript::GetUserNpcRequest(ObjectCallback callback) {
    // A saved page of 0 or less is raised to 1.
    const int page = std::max(1, engine::PlayerPrefs::GetInt(GlobalConstants::KEY_USER_NPC_LIST_PAGE_NUM, 1));
    auto request = ServerRequest::Get(ServerRequest::Url(
        ParloraSettings::USER_NPC_SIMPLE_LIST_URL,
        {{"page", std::to_string(page)}, {"limit", std::to_string(GlobalConstants::DEFAULT_PAGE_LIMIT)}}));
    co_await request.Send();

    // Common end of the failing paths. It captures locals by reference, so it must be used only
    // inside this coroutine and not stored. The null answer releases whoever waits for the
    // callback.
    auto fail = [&](const std::string& error) {
        HideLoadingView();
        ServerRequest::ReportFailure(error);
        if (callback) callback(nullptr);
    };
    if (!ServerRequest::TransferSucceeded(request)) {
        fail(request.error());
        co_return;
    }
    engine::Debug::Log("GetUserNpcRequest response=" + request.text());
    using Page = ParloraListPageData<SimpleNpc>;
    auto reply = engine::json::Read<ParloraResponse<std::optional<Page>>>(request.text());
    if (!reply || reply->code != 200 || !reply->data) {
        // A reply that could not be read says nothing about the saved choice: keep it.
        if (reply) {
            // A readable reply that refuses or lacks data drops the remembered character and page,
            // so the next start begins at page 1.
            engine::PlayerPrefs::DeleteKey(GlobalConstants::KEY_LAST_NPC_ID);
            engine::PlayerPrefs::DeleteKey(GlobalConstants::KEY_USER_NPC_LIST_PAGE_NUM);
        }
        fail(request.error());
        co_return;
    }
    HideLoadingView();
    const auto& list = reply->data->list;
    if (list.empty()) {
        if (callback) callback(nullptr);
        co_return;
    }
    SimpleNpc entry = list.front();
    const int lastId = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_LAST_NPC_ID);
    if (lastId >= 0) {
        // Searches this page only; if the remembered id is not on it, entry stays the first of the
        // list.
        for (const auto& item : list) {
            if (item.npcId == lastId) {
                engine::Debug::Log("GetUserNpcRequest npcId=" + std::to_string(item.npcId) +
                                   ",voiceid=" + std::to_string(list.front().voiceid));
                entry = item;
                break;
            }
        }
    }
    // 2D mode builds no model, so the callback can run at once.
    if (GlobalValue::is2D) {
        LoadSimpleNpc2D(entry, defaultNpc.get());
        if (callback) callback(nullptr);
    } else {
        LoadSimpleNpc(entry, defaultNpc.get(), callback);
    }
    if (chatPanel) chatPanel->SetActive(true);
    _selectedSimpleNpc = entry;
}

// Fetches one full record. The callback runs in every case, with an empty optional if the transfer
// failed, the server refused or the record could not be read.
engine::Routine GlobalNPCScript::GetUserNpcInfoRequest(int npcId, NpcCallback callback) {
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_NPC_GETINFO_URL, UserNPCInfoRequest(npcId));
    co_await request.Send();
    HideLoadingView();
    std::optional<Npc> npc;
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
    } else {
        auto reply = engine::json::Read<Response>(request.text());
        // The record travels as JSON text inside the reply's message field, hence the second
        // parse.
        if (reply && reply->code == 200) npc = engine::json::Read<Npc>(reply->message);
        else engine::Toast::Show("获取角色失败");
    }
    if (callback) callback(npc);
}

void GlobalNPCScript::updateNPCProperty(GameObject* npcObj, const SimpleNpc& npc) {
    if (!engine::IsAlive(npcObj)) return;
    if (auto* property = npcObj->GetComponent<NPCProperty>()) property->CopyFrom(npc);
}

void GlobalNPCScript::updateNPCProperty(GameObject* npcObj, const Npc& npc) {
    if (!engine::IsAlive(npcObj)) return;
    if (auto* property = npcObj->GetComponent<NPCProperty>()) property->CopyFrom(npc, true);
}

// Puts a list entry in the main role. Name, avatar and favour are updated at once; the model may
// follow later, and the callback runs when it is settled.
void GlobalNPCScript::LoadSimpleNpc(const SimpleNpc& npc, GameObject* npcObj, ObjectCallback callback) {
    engine::Debug::Log("LoadSimpleNpc voiceid=" + std::to_string(npc.voiceid));
    // Remembered so that GetUserNpcRequest picks this character at the next start.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, npc.npcId);
    if (chatPanelNpcName) chatPanelNpcName->text = npc.name;
    StartCoroutine(LoadAvatarSprite(npc.imagepath, npc.npcId));
    updateNPCProperty(npcObj, npc);
    UpdateFavorPercent(npc.favorPercent);
    // A leading "/" marks a model kept on the server; any other path means the built-in template.
    if (StartsWith(npc.modelpath, "/")) {
        LoadServerModel(npc.npcId, npc.modelpath, npcObj, false, std::move(callback));
        return;
    }
    // Outdates a server model still being built, which would otherwise take over from the template
    // when it is done.
    ++currentLoadSerial_;
    if (defaultNpc) {
        // replaceChattingNPC hides the template when a built model takes its place, so it must be
        // shown again.
        defaultNpc->SetActive(true);
        updateNPCProperty(defaultNpc.get(), npc);
        replaceChattingNPC(defaultNpc.get(), "");
    }
    if (callback) callback(defaultNpc.get());
}

// Loads a full record into the main role or, while isExNpcAdding is set, into the extra slot named
// by exNpcIndex; npcObj and reload are ignored in that second case.
void GlobalNPCScript::LoadNpc(const Npc& npc, GameObject* npcObj, bool reload) {
    engine::Debug::Log(std::string("LoadNpc in isExNpcAdding=") + (isExNpcAdding ? "True" : "False"));
    if (isExNpcAdding) {
        if (!defaultNpc) return;
        GameObject* copy = engine::Object::Instantiate(defaultNpc.get());
        copy->transform()->SetPositionAndRotation(kOffScreen, engine::Quaternion::identity);
        // The model may arrive much later. A weak pointer does not keep the hub alive until then,
        // and the line is dropped if the hub is gone.
        std::weak_ptr<NPCChatHub> hub = chatSample;
        LoadExNpc(npc, copy, [hub](GameObject* obj) {
            // LoadExNpc answers null when it refuses or the build fails; no entrance is announced
            // then.
            if (!engine::IsAlive(obj)) return;
            auto* property = obj->GetComponent<NPCProperty>();
            if (auto h = hub.lock(); h && property) h->SendData("（" + property->name + "进入场景）");
        });
        return;
    }
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, npc.npcId);
    if (chatPanelNpcName) chatPanelNpcName->text = npc.name;
    updateNPCProperty(npcObj, npc);
    UpdateFavorPercent(npc.favorPercent);
    StartCoroutine(LoadAvatarSprite(npc.imagepath, npc.npcId));
    if (StartsWith(npc.modelpath, "/")) {
        // Without reload only the record and the panels change, and the model on show stays.
        if (!reload) {
            if (npcDetailPanel) npcDetailPanel->refreshPanel();
        } else {
            LoadServerModel(npc.npcId, npc.modelpath, npcObj, false, nullptr);
        }
        return;
    }
    // As in LoadSimpleNpc, a build still under way must not replace the template later.
    ++currentLoadSerial_;
    if (defaultNpc) {
        defaultNpc->SetActive(true);
        updateNPCProperty(defaultNpc.get(), npc);
        replaceChattingNPC(defaultNpc.get(), "");
    }
}

// No model is loaded here: the choice is saved, name and avatar are shown, and the object's
// property component becomes the selected one.
void GlobalNPCScript::LoadSimpleNpc2D(const SimpleNpc& npc, GameObject* npcObj) {
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, npc.npcId);
    if (chatPanelNpcName) chatPanelNpcName->text = npc.name;
    StartCoroutine(LoadAvatarSprite(npc.imagepath, npc.npcId));
    if (GlobalValue::is2D && engine::IsAlive(npcObj)) {
        auto* property = npcObj->GetComponent<NPCProperty>();
        engine::Debug::Log("LoadSimpleNpc2D npcProperty=" + (property ? property->ToString() : std::string("null")));
        SetSelectNpcProperty(property);
    }
}

void GlobalNPCScript::LoadNpc2D(const Npc& npc, GameObject* npcObj, bool /*reload*/) {
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, npc.npcId);
    if (chatPanelNpcName) chatPanelNpcName->text = npc.name;
    StartCoroutine(LoadAvatarSprite(npc.imagepath, npc.npcId));
    if (GlobalValue::is2D && engine::IsAlive(npcObj)) {
        SetSelectNpcProperty(npcObj->GetComponent<NPCProperty>());
        if (npcDetailPanel) npcDetailPanel->refreshPanel();
    }
}

void GlobalNPCScript::SetSelectNpcProperty(NPCProperty* property) {
    engine::Debug::Log("SetSelectNpcProperty property = " + (property ? property->ToString() : std::string("null")));
    _selectNpcProperty = property;
    engine::Debug::Log("SetSelectNpcProperty _selectNpcProperty out = " +
                       (_selectNpcProperty ? _selectNpcProperty->ToString() : std::string("null")));
}

// ---- models ----

void GlobalNPCScript::LoadServerModel(int npcId, const std::string& modelpath, GameObject* npcObj, bool isExNpc,
                                      ObjectCallback callback) {
    // Takes what follows the last slash; without a slash npos + 1 wraps to 0 and the whole text is
    // used. For "/m/pmx-ab12-x.zip" the steps below give kind "pmx" and digest "ab12", and the
    // cached file is "pmx-ab12/ab12.pmx" under the model folder.
    const std::string fileName = modelpath.substr(modelpath.find_last_of('/') + 1);
    const std::string modelDir = GetModelDir();
    std::error_code ec;
    // The size test comes first: for a shorter name, size() - 4 would wrap to a huge position and
    // compare would throw.
    if (fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".zip") == 0) {
        const std::string stem = fileName.substr(0, fileName.size() - 4);
        const auto dash = stem.find('-');
        // Without a dash there is no kind or digest to build the cache path from. The null
        // callback still releases a waiting caller.
        if (dash == std::string::npos) {
            engine::Toast::Show("同步云端模型失败。原因：生成模型地址响应格式异常");
            if (callback) callback(nullptr);
            return;
        }
        const std::string kind = stem.substr(0, dash);
        const std::string rest = stem.substr(dash + 1);
        // If no second dash follows, find returns npos and substr keeps the whole rest.
        const std::string digest = rest.substr(0, rest.find('-'));
        const std::string cached = modelDir + "/" + kind + "-" + digest + "/" + digest + "." + kind;
        if (fs::is_regular_file(cached, ec)) {
            // Of the cached archive kinds only "pmx" is built; any other one ends with null.
            if (kind == "pmx") LoadPMXAndReplace(cached, npcObj, isExNpc, std::move(callback));
            else if (callback) callback(nullptr);
        } else {
            DownloadNPCModel(npcId, npcObj, isExNpc, std::move(callback), fileName);
        }
        return;
    }
    // A file that is not an archive is cached under its own name and loaded as VRM.
    const std::string cached = modelDir + "/" + fileName;
    // A path ending in "/" leaves the name empty; it is not looked up in the cache but goes to the
    // download.
    if (!fileName.empty() && fs::is_regular_file(cached, ec)) LoadVRMAndReplace(cached, npcObj, isExNpc, std::move(callback));
    else DownloadNPCModel(npcId, npcObj, isExNpc, std::move(callback), fileName);
}

void GlobalNPCScript::LoadPMXAndReplace(const std::string& path, GameObject* srcNPC, bool isExNpc, ObjectCallback callback) {
    StartCoroutine(BuildAndReplace(path, srcNPC, isExNpc, false, std::move(callback)));
}

void GlobalNPCScript::LoadVRMAndReplace(const std::string& path, GameObject* srcNPC, bool isExNpc, ObjectCallback callback) {
    StartCoroutine(BuildAndReplace(path, srcNPC, isExNpc, true, std::move(callback)));
}

engine::Routine GlobalNPCScript::BuildAndReplace(std::string path, engine::Ref<GameObject> srcNPC, bool isExNpc, bool vrm,
                                                 ObjectCallback callback) {
    // Each main build takes a new number, while extra builds do not disturb the count. If A starts
    // as 1 and B as 2, A finds 2 at its end and is released, whichever finishes first.
    const int serial = isExNpc ? 0 : ++currentLoadSerial_;
    // An extra character goes to the slot asked for when it was chosen.
    int slot = exNpcIndex;
    // Read before the wait below, during which the user may choose another slot and change
    // exNpcIndex. The entry is erased because the key is a bare address, which a later object
    // could reuse.
    if (auto it = exSlotFor_.find(srcNPC.get()); it != exSlotFor_.end()) {
        slot = it->second;
        exSlotFor_.erase(it);
    }
    GameObject* built = nullptr;
    if (vrmLoader) {
        if (vrm) built = co_await vrmLoader->LoadVRM(path, srcNPC.get());
        else built = co_await vrmLoader->LoadPMX(path, srcNPC.get());
    }
    // A missing loader, a failed build and an object already destroyed are all treated as null
    // from here on.
    if (!engine::IsAlive(built)) built = nullptr;
    if (!isExNpc) {
        if (built && serial != currentLoadSerial_) {
            // A newer character was asked for while this one was built: it does not take over.
            engine::Debug::Log("replaced before its build ended: " + path);
            ReleaseNpcObject(built);
            built = nullptr;
        }
        if (built) replaceChattingNPC(built, path);
    } else {
        // The source object only carried the record, so it goes whether the build succeeded or
        // not. ReleaseNpcObject spares the template.
        ReleaseNpcObject(srcNPC.get());
        if (built) AdjustExNpcInfo(built, slot);
    }
    // Runs in every case, with null for a failed or overtaken build; SequentialLoadStartNpc waits
    // for it.
    if (callback) callback(built);
}

void GlobalNPCScript::ReleaseNpcObject(GameObject* npcObj) {
    // The template must survive, as later characters are copied from it or fall back to it.
    if (!engine::IsAlive(npcObj) || npcObj == defaultNpc.get()) return;
    // Comes before the destruction, because the tracker is a component of the object and goes with
    // it.
    if (auto* tracker = npcObj->GetComponent<ModelResourceTracker>()) tracker->ReleaseAll();
    engine::Object::Destroy(npcObj);
    engine::Resources::UnloadUnusedAssets();
}

// ---- current character ----

void GlobalNPCScript::replaceChattingNPC(GameObject* replaceNPC, const std::string& tempModelPath) {
    // With nothing valid to show, the current character stays as it is.
    if (!engine::IsAlive(replaceNPC)) return;
    GameObject* old = chattingNPC.get();
    // When the template follows itself, as with two built-in characters in a row, it keeps its
    // place and must not be hidden or released.
    if (old && old != replaceNPC) {
        // The old position has to be read before the old object is released below.
        replaceNPC->transform()->SetPosition(old->transform()->position());
        FaceMainCamera(replaceNPC->transform());
        if (old != defaultNpc.get()) ReleaseNpcObject(old);
        else old->SetActive(false);
    }
    if (chatSample) {
        // Clears the talk with the former character before the hub is given the new one.
        chatSample->clearChatHistoryAndMem();
        chatSample->UpdateNPC(replaceNPC);
    }
    // Holds the file the model was built from; the template is passed with an empty path.
    if (auto* property = replaceNPC->GetComponent<NPCProperty>()) property->tempModelPath = tempModelPath;
    chattingNPC = replaceNPC;
    if (npcDetailPanel) npcDetailPanel->refreshPanel();
    if (loadVRMPanelScript) loadVRMPanelScript->checkUploadButtonState();
    // Counts as switched on if the setting was never saved.
    if (engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_AUTO_START_CHAT, 1) == 1 && chatSample)
        chatSample->SendInteractChat("...", 10);
}

// Puts the template back in the main role. Unlike replaceChattingNPC it neither moves the template
// to the old character's place nor clears the chat history.
void GlobalNPCScript::setChattingNPCDefault() {
    // Keeps a main model still under construction from taking over after the reset.
    ++currentLoadSerial_;
    GameObject* old = chattingNPC.get();
    if (old) {
        if (old != defaultNpc.get()) ReleaseNpcObject(old);
        else old->SetActive(false);
    }
    chattingNPC = defaultNpc;
    if (defaultNpc) {
        defaultNpc->SetActive(true);
        if (chatSample) chatSample->UpdateNPC(defaultNpc.get());
        if (auto* property = defaultNpc->GetComponent<NPCProperty>()) {
            property->tempModelPath.clear();
            // "0" does not begin with "/", so a record with this path is handled as the built-in
            // model.
            property->modelpath = "0";
        }
    }
    if (loadVRMPanelScript) loadVRMPanelScript->checkUploadButtonState();
    if (voiceQuickPanelScript) voiceQuickPanelScript->refreshVoiceText();
}

// Only hands over the role. The former character is neither hidden nor destroyed, so that is up to
// the caller.
void GlobalNPCScript::SetChattingNPC(GameObject* chatObj) {
    chattingNPC = chatObj;
    if (chatSample) chatSample->UpdateNPC(chatObj);
    if (voiceQuickPanelScript) voiceQuickPanelScript->refreshVoiceText();
}

void GlobalNPCScript::UpdateFavorPercent(int favorPercent) {
    if (_userNpcFavorController) _userNpcFavorController->UpdateFavorPercent(favorPercent);
}

void GlobalNPCScript::ShowLoadingView(const std::string& text) {
    if (loadingViewScript) loadingViewScript->Show(text);
}

void GlobalNPCScript::HideLoadingView() {
    if (loadingViewScript) loadingViewScript->Hide();
}

void GlobalNPCScript::SendContinueChat() {
    if (chatSample) chatSample->SendInteractChat("...", 1000);
}

void GlobalNPCScript::SetAllNpcVisible(bool visible) {
    // Gathered first, so that a handler run by SetActive may change the dictionary without
    // upsetting this loop.
    std::vector<GameObject*> all;
    if (chattingNPC) all.push_back(chattingNPC.get());
    for (auto& [slot, obj] : exChatingNpcDictionary)
        if (obj) all.push_back(obj.get());
    for (GameObject* obj : all) {
        SetMeshRendererVisible(obj, visible);
        obj->SetActive(visible);
    }
}

void GlobalNPCScript::SetMeshRendererVisible(GameObject* target, bool visible) {
    if (!engine::IsAlive(target)) return;
    engine::Transform* root = target->transform()->Find("Root");
    // A model without a "Root" child has no renderer to switch here; SetAllNpcVisible still hides
    // it through SetActive.
    if (!root) return;
    if (auto* renderer = root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>()) renderer->SetEnabled(visible);
}

// ---- extra characters ----

void GlobalNPCScript::LoadExNpc(const std::optional<Npc>& npc, GameObject* npcObj, ObjectCallback callback) {
    // Every refusal gets rid of the parked copy and answers null, so neither a leftover object nor
    // a waiting caller remains. The lambda is used only during this call, hence the captures by
    // reference.
    auto refuse = [&](const std::string& message) {
        engine::Toast::Show(message);
        if (engine::IsAlive(npcObj) && npcObj != defaultNpc.get()) engine::Object::Destroy(npcObj);
        if (callback) callback(nullptr);
    };
    if (!npc) {
        refuse("角色加载异常");
        return;
    }
    GameObject* current = chattingNPC.get();
    // A character may be in the conversation once: its npcId is compared with the main character
    // and both slots. The test needs a main character that has a property component.
    if (current && current->GetComponent<NPCProperty>() &&
        (isSameNpc(*npc, current) || IsNpcIn(*npc, exChatingNpcDictionary))) {
        refuse("当前角色已在对话中");
        return;
    }
    // Saved before the model is loaded, so a character whose build fails is tried again at the
    // next start.
    if (exNpcIndex == GlobalConstants::INDEX_EXNPC_LEFT)
        engine::PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_LEFT, npc->npcId);
    else if (exNpcIndex == GlobalConstants::INDEX_EXNPC_RIGHT)
        engine::PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_RIGHT, npc->npcId);
    // For any other kind of path the slot's picture is left untouched.
    if (selectExNpcAvatarImage && (StartsWith(npc->imagepath, "/") || StartsWith(npc->imagepath, "http")))
        StartCoroutine(LoadAvatarImageInner(*npc, selectExNpcAvatarImage));
    updateNPCProperty(npcObj, *npc);
    if (StartsWith(npc->modelpath, "/")) {
        // Ties the slot to this object, since exNpcIndex may already name the other slot when the
        // download or build reaches BuildAndReplace.
        if (npcObj) exSlotFor_[npcObj] = exNpcIndex;
        LoadServerModel(npc->npcId, npc->modelpath, npcObj, true, std::move(callback));
        return;
    }
    // The built-in model: a fresh copy of the template; the off-screen object is not needed.
    if (engine::IsAlive(npcObj) && npcObj != defaultNpc.get()) engine::Object::Destroy(npcObj);
    if (!defaultNpc) {
        if (callback) callback(nullptr);
        return;
    }
    GameObject* copy = engine::Object::Instantiate(defaultNpc.get());
    // The template may be hidden behind a built model, and its copy is then hidden too.
    copy->SetActive(true);
    updateNPCProperty(copy, *npc);
    AddExNpcToDictionary(exNpcIndex, copy);
    if (callback) callback(copy);
}

void GlobalNPCScript::AdjustExNpcInfo(GameObject* targetObject, int npcIndex) {
    // Registered first, because the names text is built from the dictionary.
    AddExNpcToDictionary(npcIndex, targetObject);
    RefreshChatNpcNamesText();
    RelocationExNpc(targetObject, npcIndex);
}

// Makes newObject the slot's only occupant. An earlier one is hidden and, unless it is the
// template, destroyed; adding the same object again leaves it alive.
void GlobalNPCScript::AddExNpcToDictionary(int index, GameObject* newObject) {
    auto it = exChatingNpcDictionary.find(index);
    if (it != exChatingNpcDictionary.end()) {
        if (GameObject* old = it->second.get(); old && old != newObject) {
            old->SetActive(false);
            if (old != defaultNpc.get()) engine::Object::Destroy(old);
        }
        exChatingNpcDictionary.erase(it);
    }
    exChatingNpcDictionary[index] = newObject;
}

void GlobalNPCScript::RelocationExNpc(GameObject* targetObject, int npcIndex) {
    if (!engine::IsAlive(targetObject)) return;
    // Without a main character the template's place is used; without either, the object is not
    // moved.
    GameObject* reference = chattingNPC ? chattingNPC.get() : defaultNpc.get();
    if (!reference) return;
    engine::Transform* ref = reference->transform();
    engine::Vector3 position = ref->position();
    // The side is taken from the reference character, which normally faces the camera, so its
    // right is the viewer's left. With the reference at the origin and right = (1, 0, 0), the left
    // slot stands at x = 0.8 and the right one at x = -0.8.
    if (npcIndex == GlobalConstants::INDEX_EXNPC_LEFT) position = position + ref->right() * 0.8f;
    else if (npcIndex == GlobalConstants::INDEX_EXNPC_RIGHT) position = position - ref->right() * 0.8f;
    targetObject->transform()->SetPosition(position);
    // Follows the move, because the direction to the camera depends on the new position.
    FaceMainCamera(targetObject->transform());
}

// Builds the chat title in viewing order: left "A", main "B" and right "C" give "A，B，C", and an
// empty slot adds no comma. Without a label nothing is built and the result is empty.
std::string GlobalNPCScript::RefreshChatNpcNamesText() {
    if (!chatPanelNpcName) return "";
    auto nameOf = [](GameObject* obj) -> std::string {
        if (!obj) return "";
        auto* property = obj->GetComponent<NPCProperty>();
        return property ? property->name : "";
    };
    std::string text;
    auto left = exChatingNpcDictionary.find(GlobalConstants::INDEX_EXNPC_LEFT);
    if (left != exChatingNpcDictionary.end() && left->second) text += nameOf(left->second.get()) + "，";
    text += nameOf(chattingNPC.get());
    auto right = exChatingNpcDictionary.find(GlobalConstants::INDEX_EXNPC_RIGHT);
    if (right != exChatingNpcDictionary.end() && right->second) text += "，" + nameOf(right->second.get());
    chatPanelNpcName->text = text;
    return text;
}

// Looks in the left slot, then the right, and returns the matching object or null. Empty entries
// need no test here, as isSameNpc returns false for an object that is not alive.
GameObject* GlobalNPCScript::IsNpcIn(const Npc& npc, const std::map<int, engine::Ref<GameObject>>& dict) const {
    for (int slot : {GlobalConstants::INDEX_EXNPC_LEFT, GlobalConstants::INDEX_EXNPC_RIGHT}) {
        auto it = dict.find(slot);
        if (it != dict.end() && isSameNpc(npc, it->second.get())) return it->second.get();
    }
    return nullptr;
}

bool GlobalNPCScript::isSameNpc(const Npc& npc, GameObject* obj) {
    if (!engine::IsAlive(obj)) return false;
    auto* property = obj->GetComponent<NPCProperty>();
    return property && property->npcId == npc.npcId;
}

// ---- expressions and animator controllers ----

void GlobalNPCScript::setChattingNPCEmo(int emo) {
    // Stays 0 if there is no main character to show the expression.
    chattingNPCEmo = 0;
    if (chattingNPC) {
        chattingNPCEmo = emo;
        setTargetNPCEmo(chattingNPC.get(), emo);
    }
}

void GlobalNPCScript::setTargetNPCEmo(GameObject* targetNpcObj, int emo) {
    if (!engine::IsAlive(targetNpcObj)) return;
    if (auto* animator = targetNpcObj->GetComponent<NPCAnimator>()) animator->SetEmo(emo);

    // Code 15 or 50 gives joy, 25 angry and 35 sorrow. A code such as 0 or 45 sets none of the
    // three, which means a neutral face.
    const bool joy = (emo >= 10 && emo <= 19) || emo == 50;
    const bool angry = emo >= 20 && emo <= 29;
    const bool sorrow = emo >= 30 && emo <= 39;
    // A model with this proxy is handled here completely; the mesh shapes and the blink pause
    // below are for models without it.
    if (auto* proxy = targetNpcObj->GetComponent<VRM::VRMBlendShapeProxy>()) {
        using VRM::BlendShapeKey;
        using VRM::BlendShapePreset;
        // All four are cleared first, so the previous expression does not mix with the new one.
        for (auto preset : {BlendShapePreset::Neutral, BlendShapePreset::Joy, BlendShapePreset::Angry, BlendShapePreset::Sorrow})
            proxy->SetValue(BlendShapeKey::CreateFromPreset(preset), 0.0f);
        const auto shown = joy ? BlendShapePreset::Joy
                           : angry ? BlendShapePreset::Angry
                           : sorrow ? BlendShapePreset::Sorrow
                                    : BlendShapePreset::Neutral;
        proxy->SetValue(BlendShapeKey::CreateFromPreset(shown), 1.0f);
        proxy->Apply();
        return;
    }
    engine::Transform* root = targetNpcObj->transform()->Find("Root");
    if (!root) return;
    auto* renderer = root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    auto* blink = targetNpcObj->GetComponent<BlinkController>();
    auto index = [renderer](const char* name) {
        // -1 stands for no mesh here and for a missing shape; set skips it, so a model shows those
        // expressions it has.
        if (!renderer || !renderer->sharedMesh()) return -1;
        return renderer->sharedMesh()->GetBlendShapeIndex(name);
    };
    const int smile = index("笑い"), angryEyes = index("怒り目"), sad = index("悲しむ");
    auto set = [renderer](int i, bool on) {
        if (renderer && i >= 0) renderer->SetBlendShapeWeight(i, on ? 100.0f : 0.0f);
    };
    set(smile, joy);
    set(angryEyes, angry);
    set(sad, sorrow);
    // Holds back new blinks while an expression is shown. A neutral code releases them, so an
    // expression has to be ended by such a call.
    if (blink) blink->isPause = joy || angry || sorrow;
}

std::string GlobalNPCScript::UpdateNPCDefaultAnimator(GameObject* npc) {
    const std::string male = "Dance/Act_Default_Male";
    if (!engine::IsAlive(npc)) return male;
    auto* animator = npc->GetComponent<engine::Animator>();
    if (!animator) return male;
    auto* property = npc->GetComponent<NPCProperty>();
    // Sex 1 selects the male controller; any other value, or no property component, selects the
    // other one.
    const std::string path = property && property->sex == 1 ? male : "Dance/Act_Default";
    animator->SetRuntimeAnimatorController(engine::Resources::Load<engine::RuntimeAnimatorController>(path));
    return path;
}

std::string GlobalNPCScript::UpdateNPCAnimator(GameObject* npc, const std::string& animPath) {
    if (!engine::IsAlive(npc)) return animPath;
    if (auto* animator = npc->GetComponent<engine::Animator>())
        animator->SetRuntimeAnimatorController(engine::Resources::Load<engine::RuntimeAnimatorController>(animPath));
    // The path comes back even if no animator was there to take the controller, so it is no sign
    // of success.
    return animPath;
}

// ---- avatars ----

std::shared_ptr<engine::Sprite> GlobalNPCScript::SpriteFromBytes(const std::vector<std::uint8_t>& bytes) {
    // Empty and undecodable bytes both give null, which FetchAvatar passes on to its callers.
    if (bytes.empty()) return nullptr;
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    if (!engine::ImageConversion::LoadImage(*texture, bytes)) return nullptr;
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                                        static_cast<float>(texture->height())),
                                  engine::Vector2(0.5f, 0.5f));
}

engine::Routine GlobalNPCScript::LoadAvatarSprite(std::string imagepath, int npcId) {
    // If A is asked for as 1 and B as 2, a late answer for A finds 2 and is dropped. A failed load
    // also leaves the former sprite in place.
    const int serial = ++avatarSerial_;
    auto sprite = co_await FetchAvatar(imagepath, npcId, StartsWith(imagepath, "http"));
    // Only the avatar of the character asked for last counts.
    if (sprite && serial == avatarSerial_) _selectNpcAvatarSprite = sprite;
}

void GlobalNPCScript::RefreshSelectNpcAvatarSpriteAsync(const std::string& imagepath, int npcId) {
    StartCoroutine(LoadAvatarSprite(imagepath, npcId));
}

engine::Routine GlobalNPCScript::LoadAvatarImageInner(Npc npc, engine::Ref<engine::Image> image) {
    if (!image) co_return;
    // Made transparent so that the slot does not show the former character's picture; it stays so
    // if the load fails.
    image->color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    auto sprite = co_await FetchAvatar(npc.imagepath, npc.npcId, StartsWith(npc.imagepath, "http"));
    // The image is tested again, as it may have been destroyed during the request.
    if (sprite && image) {
        image->sprite = sprite;
        image->color = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void GlobalNPCScript::LoadAvatarImageAsync(const Npc& npc, engine::Image* image) {
    StartCoroutine(LoadAvatarImageInner(npc, engine::Ref<engine::Image>(image)));
}

engine::Routine GlobalNPCScript::LoadAvatarImageInner(int npcId, engine::Ref<engine::Image> image) {
    if (!image) co_return;
    image->color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    // No address is known here, so the picture is requested by id.
    auto sprite = co_await FetchAvatar("", npcId, false);
    if (sprite && image) {
        image->sprite = sprite;
        image->color = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
        engine::Debug::Log("LoadAvatarImageInner success");
    } else {
        engine::Debug::Log("LoadAvatarImageInner failed");
    }
}

void GlobalNPCScript::LoadAvatarImageAsync(int npcId, engine::Image* image) {
    StartCoroutine(LoadAvatarImageInner(npcId, engine::Ref<engine::Image>(image)));
}

engine::Routine GlobalNPCScript::LoadImage(std::string imageurl, engine::Ref<engine::Image> image) {
    if (!image) co_return;
    image->color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    // Comes after the image was made transparent, so an address not starting with "http" leaves it
    // blank instead of showing an old picture.
    if (!StartsWith(imageurl, "http")) co_return;
    auto sprite = co_await FetchAvatar(imageurl, 0, true);
    if (sprite && image) {
        image->sprite = sprite;
        image->color = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
}
