// The character manager's model download: the address request, the file, the model folder and
// the unpacked archive, then the build.
#include <filesystem>

#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Toast.h"
#include "shell/KivoFileUtil.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// This prefix ends in an open "reason:" label, so each use appends the cause: the transport error
// or the text of a caught exception.
const std::string kFailure = "同步云端模型失败。原因：";
const std::string kBadAddressReply = "同步云端模型失败。原因：生成模型地址响应格式异常";

// The length test comes first because s.size() - tail.size() is unsigned and would wrap round for
// an s shorter than tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One path segment that stays inside the model folder: the last segment, no control characters;
// nothing usable gives "".
std::string SafeSegment(std::string name) {
    // Both slash kinds count as separators whatever the platform, so "a/b\c.vrm" gives "c.vrm",
    // and a name that ends in a separator is left with nothing and gives "".
    const auto cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    std::string out;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    // This check has to follow the filtering: a dot, a control character and another dot only
    // become ".." once the control character has been dropped.
    if (out.empty() || out == "." || out == "..") return "";
    return out;
}

// Empty pieces are kept and there is at least one piece, so "pmx--1.zip" split on '-' gives "pmx",
// "" and "1.zip". Callers therefore test the pieces themselves as well as their count.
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

}  // namespace

// The loading view opened here is closed inside the coroutines, on failure as well as before a
// build starts. A new early exit there has to close it too.
void GlobalNPCScript::DownloadNPCModel(int npcId, GameObject* npcObj, bool isExNpc, ObjectCallback callback,
                                       std::string modelFileName) {
    ShowLoadingView("正在同步云端模型");
    StartCoroutine(PostNPCModelUrlGetRequest(npcId, npcObj, isExNpc, std::move(callback), std::move(modelFileName)));
}

// First of two steps: asks the server for the model's address, then waits for GetNPCModelRequest
// to fetch it. Failures in this step share the tail below, which hides the loading view, destroys
// an extra character object and reports null to the callback.
engine::Routine GlobalNPCScript::PostNPCModelUrlGetRequest(int npcId, engine::Ref<GameObject> npcObj, bool isExNpc,
                                                           ObjectCallback callback, std::string modelFileName) {
    const std::string url = ServerRequest::Url(ParloraSettings::USER_NPC_MODELURL_GET_URL, {{"npcId", std::to_string(npcId)}});
    engine::Debug::Log("apiUrl=" + url);
    auto request = ServerRequest::PostEmpty(url);
    co_await request.Send();
    std::optional<ResponseData> reply;
    if (ServerRequest::TransferSucceeded(request)) {
        reply = engine::json::Read<ResponseData>(request.text());
        // The address is used only from a successful envelope.
        if (reply && reply->code == 200 && !reply->message.empty()) {
            // From here the second step owns the callback and its own failure handling. The
            // co_return after it keeps the tail below from cleaning up and calling back a second
            // time.
            co_await GetNPCModelRequest(reply->message, npcObj, isExNpc, std::move(callback), std::move(modelFileName));
            co_return;
        }
        engine::Toast::Show(kBadAddressReply);
    } else {
        engine::Toast::Show(kFailure + request.error());
    }
    HideLoadingView();
    // The object is destroyed only when it was passed as an extra character and is not the
    // template defaultNpc, which has to outlive a failed download.
    if (isExNpc && npcObj && npcObj.get() != defaultNpc.get()) engine::Object::Destroy(npcObj.get());
    if (callback) callback(nullptr);
}

// Second step: fetches the bytes, stores them in the model folder, unpacks them if the name ends
// in "zip", and passes a local path to the PMX or VRM loader. The outcome goes through built, so
// the caller's callback gets null on the failures handled here.
engine::Routine GlobalNPCScript::GetNPCModelRequest(std::string url, engine::Ref<GameObject> npcObj, bool isExNpc,
                                                    ObjectCallback callback, std::string modelFileName) {
    // The success toast waits for a model that was built.
    ObjectCallback built = [callback = std::move(callback)](GameObject* obj) {
        if (obj) engine::Toast::Show("同步云端模型成功");
        if (callback) callback(obj);
    };
    // It captures by reference, so it works on this coroutine's own parameters and on built. It
    // must not be called once built has been moved into a loader.
    auto fail = [&](const std::string& message) {
        engine::Toast::Show(message);
        HideLoadingView();
        if (isExNpc && npcObj && npcObj.get() != defaultNpc.get()) engine::Object::Destroy(npcObj.get());
        built(nullptr);
    };
    // The address was taken from a server reply and may name a different host, so the request is
    // made with the token switched off.
    auto request = ServerRequest::Get(url, {.withToken = false});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        fail(kFailure + request.error());
        co_return;
    }
    // Stored under the name the cache lookup uses; the reply's name only when there is none.
    std::string name = SafeSegment(modelFileName);
    // The name matters beyond storage: its ending picks the loader and, for an archive, its pieces
    // give the folder and the model file.
    if (name.empty()) name = GetFilenameFromResponse(request);
    engine::Debug::Log("filename:" + name);
    const auto stored = saveModelData(0, name, request.data());
    if (!stored) {
        fail("同步云端模型失败。原因：无法保存模型到本地");
        co_return;
    }
    if (EndsWith(name, "zip")) {
        // An archive name needs at least three pieces, the first two not empty. "pmx-cat-1.zip"
        // gives "pmx", "cat" and "1.zip": it is unpacked into "pmx-cat" beside the archive, and
        // the model is then expected at "pmx-cat/cat.pmx".
        const auto parts = Split(name, '-');
        if (parts.size() < 3 || parts[0].empty() || parts[1].empty()) {
            std::error_code ec;
            fs::remove(*stored, ec);
            fail(kBadAddressReply);
            co_return;
        }
        const std::string folder = fs::path(*stored).parent_path().string() + "/" + parts[0] + "-" + parts[1];
        try {
            fs::create_directories(folder);
            KivoFileUtil::UncompressFromZip(*stored, "", folder, "UTF-8");
        } catch (const std::exception& e) {
            // A broken archive leaves nothing that the cache would take for a model.
            std::error_code ec;
            // The error_code forms are used so that a failed removal cannot throw out of this
            // handler before fail has run.
            fs::remove(*stored, ec);
            fs::remove_all(folder, ec);
            fail(kFailure + e.what());
            co_return;
        }
        HideLoadingView();
        if (parts[0] == "pmx") {
            LoadPMXAndReplace(folder + "/" + parts[1] + "." + parts[0], npcObj.get(), isExNpc, std::move(built));
        } else {
            engine::Debug::LogWarning("downloaded archive of another kind than pmx: " + name);
            if (isExNpc && npcObj && npcObj.get() != defaultNpc.get()) engine::Object::Destroy(npcObj.get());
            built(nullptr);
        }
        co_return;
    }
    // Every name that does not end in "zip" is treated as a VRM, including the fallback
    // "output.vrm".
    HideLoadingView();
    LoadVRMAndReplace(*stored, npcObj.get(), isExNpc, std::move(built));
}

// Trims blanks first and quotes second, so that the quotes are at the ends when they are looked
// for; filename="cat.vrm" becomes cat.vrm. The result still goes through SafeSegment, since a
// header could carry a path.
std::string GlobalNPCScript::GetFilenameFromResponse(const engine::WebRequest& request) {
    const auto header = request.GetResponseHeader("Content-Disposition");
    if (header) {
        const auto at = header->find("filename=");
        if (at != std::string::npos) {
            std::string name = header->substr(at + 9);
            const auto first = name.find_first_not_of(" \t\r\n");
            const auto last = name.find_last_not_of(" \t\r\n");
            name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
            const auto q1 = name.find_first_not_of('"');
            const auto q2 = name.find_last_not_of('"');
            name = q1 == std::string::npos ? "" : name.substr(q1, q2 - q1 + 1);
            name = SafeSegment(name);
            if (!name.empty()) return name;
        }
    }
    return "output.vrm";
}

// Creates the model folder when needed and turns exceptions into nullopt, so the coroutine can
// report a failed save without a try block of its own. The id is not used.
std::optional<std::string> GlobalNPCScript::saveModelData(int /*npcId*/, const std::string& filename,
                                                          const std::vector<std::uint8_t>& data) {
    try {
        const std::string dir = GetModelDir();
        fs::create_directories(dir);
        const std::string path = dir + "/" + filename;
        engine::File::WriteAllBytes(path, data);
        engine::Debug::Log("Model data saved successfully at: " + path);
        return path;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Error saving model data: ") + e.what());
        return std::nullopt;
    }
}
