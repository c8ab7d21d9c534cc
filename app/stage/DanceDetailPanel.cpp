/*
 * Shows one dance for editing and turns its motion and music URLs into local files for the viewer.
 * Setting a dance or showing the panel leads to refreshPanel, whose routine resolves first the
 * motion and then the music, from the unpacked folders if present and otherwise by download. The
 * local paths this leaves behind are what an upload later zips and sends. A serial number tells
 * the current resolution from one that was replaced.
 */
#include "stage/DanceDetailPanel.h"

#include <algorithm>
#include <filesystem>

#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Toast.h"
#include "engine/WebRequest.h"
#include "shell/KivoFileUtil.h"
#include "shell/MD5Util.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"
#include "stage/DanceListPanelScriptV2.h"

namespace fs = std::filesystem;
using engine::Debug;

namespace {

std::string UrlDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Decodes a percent sign only when two hex digits follow, so "%20" becomes a space while
        // "100%" stays as it is.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else if (s[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The last segment of a name (either slash); nullopt when that is no usable file name.
std::optional<std::string> SafeSegment(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    // "." and ".." name folders and would lead out of the intended place; a NUL character would
    // cut the path short when it reaches the system.
    if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string::npos) return std::nullopt;
    return last;
}

std::string Trim(const std::string& s, const char* chars) {
    const std::size_t a = s.find_first_not_of(chars);
    if (a == std::string::npos) return "";
    // A kept character exists at this point, so the search from the end also finds one.
    return s.substr(a, s.find_last_not_of(chars) - a + 1);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    // The error_code form makes a missing or unreadable path false instead of throwing.
    return fs::is_regular_file(path, ec);
}

constexpr const char* kSyncFailed = "同步云端模型失败。原因：";

}  // namespace

void DanceDetailPanel::Start() {
    if (CloseButton)
        if (auto* b = CloseButton->GetComponent<engine::Button>()) b->onClick.AddListener([this] { HideNPCDetailPanel(); });
    if (SaveButton)
        if (auto* b = SaveButton->GetComponent<engine::Button>()) b->onClick.AddListener([this] { ShowSaveDialog(); });
    if (uploadModelButton) uploadModelButton->onClick.AddListener([this] { UploadModelClick(); });
}

void DanceDetailPanel::OnEnable() { refreshPanel(); }

void DanceDetailPanel::ShowLoading(const std::string& text) {
    if (_globalNPCScript) _globalNPCScript->ShowLoadingView(text);
}

void DanceDetailPanel::HideLoading() {
    if (_globalNPCScript) _globalNPCScript->HideLoadingView();
}

std::string DanceDetailPanel::FieldText(const engine::Ref<engine::GameObject>& field) const {
    auto* input = field ? field->GetComponent<engine::InputField>() : nullptr;
    return input ? input->text() : "";
}

void DanceDetailPanel::SetFieldText(const engine::Ref<engine::GameObject>& field, const std::string& text) {
    if (auto* input = field ? field->GetComponent<engine::InputField>() : nullptr) input->SetText(text);
}

void DanceDetailPanel::HideNPCDetailPanel() { gameObject()->SetActive(false); }

void DanceDetailPanel::SetDanceData(const UserDance& data) {
    // The panel works on its own copy; saved edits reach it only after the server accepts them.
    _userDance = data;
    if (_viewerUI) _viewerUI->StopMotion();
    refreshPanel();
}

void DanceDetailPanel::updateNpcDanceModelPath(const std::string& path) {
    // Both an empty path and "0" mean that there is no file. The full path is kept for uploading,
    // while the label shows just the file name.
    danceModelPath = path.empty() || path == "0" ? "" : path;
    if (danceModelPathText) danceModelPathText->text = danceModelPath.empty() ? "" : KivoFileUtil::GetFileNameFromPath(path).value_or("");
}

void DanceDetailPanel::updateDanceMusicPath(const std::string& path) {
    danceMusicPath = path.empty() || path == "0" ? "" : path;
    if (danceMusicPathText) danceMusicPathText->text = danceMusicPath.empty() ? "" : KivoFileUtil::GetFileNameFromPath(path).value_or("");
}

// ---- resolving the dance's files ----

void DanceDetailPanel::refreshPanel() {
    if (!_userDance) return;
    // One resolution at a time: the same dance is not resolved again while it resolves, another
    // dance replaces the resolution under way.
    if (refreshing_) {
        // Compares the paths as well as the id, so the same dance with new files is resolved
        // afresh.
        if (_userDance->id == refreshingId_ && _userDance->modelPath == refreshingModelPath_) return;
        // Raised before the stop, so the old routine's cleanup sees a different serial and leaves
        // the flag alone. The flag and the loading view are then reset here, since the stopped
        // routine will not get to its own HideLoading.
        ++refreshSerial_;
        StopCoroutine(refreshRoutine_);
        refreshing_ = false;
        HideLoading();
    }
    SetFieldText(_nameInputField, _userDance->name);
    SetFieldText(_triggleWordsInputField, _userDance->triggerWord);
    SetFieldText(_detailInputField, _userDance->detail);
    std::optional<DanceModelPath> paths;
    // modelPath holds a JSON object with the two URLs. Text that does not start with a brace, or
    // does not parse, counts as a dance without files.
    if (_userDance->modelPath.starts_with("{")) paths = engine::json::Read<DanceModelPath>(_userDance->modelPath);
    if (!paths) {
        updateNpcDanceModelPath("");
        updateDanceMusicPath("");
        if (_viewerUI) {
            // Empty paths are passed on so that the viewer is not left with the files of the dance
            // shown before.
            _viewerUI->LoadVMDMotion("");
            _viewerUI->LoadMusic("");
        }
        return;
    }
    if (!gameObject()->activeInHierarchy()) return;  // runs again when the panel is shown
    // Set before the start, so that a routine which ends at once has the last word on the flag.
    refreshing_ = true;
    refreshingId_ = _userDance->id;
    refreshingModelPath_ = _userDance->modelPath;
    refreshRoutine_ = StartCoroutine(RefreshRoutine(*paths, ++refreshSerial_));
}

engine::Routine DanceDetailPanel::RefreshRoutine(DanceModelPath paths, unsigned serial) {
    // Clears the flag from a destructor, which also runs when the routine throws or its frame is
    // destroyed early. The serial test keeps a replaced routine from clearing the flag of its
    // successor.
    struct Done {
        DanceDetailPanel* panel;
        unsigned serial;
        ~Done() {
            if (panel->refreshSerial_ == serial) panel->refreshing_ = false;
        }
    } done{this, serial};
    ShowLoading("加载中...");
    std::optional<std::string> motion = co_await Resolve(paths.npc_dance);
    // A motion that could not be resolved becomes an empty path, and the music is still tried.
    updateNpcDanceModelPath(motion.value_or(""));
    if (_viewerUI) _viewerUI->LoadVMDMotion(motion.value_or(""));
    std::optional<std::string> music = co_await Resolve(paths.dance_music);
    HideLoading();
    updateDanceMusicPath(music.value_or(""));
    if (_viewerUI) _viewerUI->LoadMusic(music.value_or(""));
}

// Works out where Download would have unpacked this URL, without touching the disk. The file name
// "17-dance.vmd.zip" gives the folder "17-dance.vmd" and, after the first dash, the inner file
// "dance.vmd", both below the motion folder. A name without a dot or a dash has no cached path.
std::optional<std::string> DanceDetailPanel::CachedPathOf(const std::string& url) {
    auto fileName = KivoFileUtil::GetFileNameFromPath(url);
    if (!fileName) return std::nullopt;
    const std::size_t dot = fileName->rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string base = fileName->substr(0, dot);
    const std::string ext = fileName->substr(dot + 1);
    const std::size_t dash = base.find('-');
    if (dash == std::string::npos) return std::nullopt;
    std::string folder = *fileName;
    const std::string dotExt = "." + ext;
    for (std::size_t at; (at = folder.find(dotExt)) != std::string::npos;) folder.erase(at, dotExt.size());
    // Decoded before it is cut to its last segment: an encoded slash turns into a real one only on
    // decoding and would otherwise add a folder level.
    auto folderSeg = SafeSegment(UrlDecode(folder));
    auto innerSeg = SafeSegment(UrlDecode(base.substr(dash + 1)));
    if (!folderSeg || !innerSeg) return std::nullopt;
    return GlobalNPCScript::GetMotionDir() + "/" + *folderSeg + "/" + *innerSeg;
}

engine::Task<std::optional<std::string>> DanceDetailPanel::Resolve(std::string url) {
    if (!url.starts_with("http")) co_return std::nullopt;
    // The worked-out path is just a candidate, so the file must exist; otherwise the archive is
    // fetched again.
    if (auto cached = CachedPathOf(url); cached && IsFile(*cached)) co_return cached;
    co_return co_await Download(url);
}

void DanceDetailPanel::ProcessModelPath(const std::string& url, PathCallback callback) {
    StartCoroutine(ResolveRoutine(url, std::move(callback), false));
}

void DanceDetailPanel::DownloadUrl(const std::string& url, PathCallback callback) {
    StartCoroutine(ResolveRoutine(url, std::move(callback), true));
}

// The callback receives nullopt on failure. With download set, the cached copy is passed over and
// the archive is fetched in any case.
engine::Routine DanceDetailPanel::ResolveRoutine(std::string url, PathCallback callback, bool download) {
    std::optional<std::string> path;
    if (download) path = co_await Download(url);
    else path = co_await Resolve(url);
    if (callback) callback(path);
}

engine::Task<std::optional<std::string>> DanceDetailPanel::Download(std::string url) {
    Debug::Log(url);
    auto request = ServerRequest::Get(url, {.withToken = false});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Toast::Show(kSyncFailed + request.error());
        co_return std::nullopt;
    }
    // Used when the reply names no file.
    std::string name = "output.zip";
    const std::string disposition = request.GetResponseHeader("Content-Disposition").value_or("");
    // The 9 is the length of "filename=". From attachment; filename="17-dance.vmd.zip" the spaces
    // and then the quotes are trimmed, leaving 17-dance.vmd.zip.
    if (const std::size_t at = disposition.find("filename="); at != std::string::npos)
        name = Trim(Trim(disposition.substr(at + 9), " \t\r\n"), "\"");
    auto segment = SafeSegment(name);
    // Dropping the extension from a bare ".zip" would leave the motion folder itself as the
    // target, and the emptying below would delete all dances.
    if (segment && *segment == ".zip") segment.reset();
    const std::string motionDir = GlobalNPCScript::GetMotionDir();
    std::string saved;
    if (segment) {
        try {
            engine::File::WriteAllBytes(motionDir + "/" + *segment, request.data());
            // Set only after the write succeeds, so an exception leaves it empty and the check
            // below reports the failure.
            saved = motionDir + "/" + *segment;
        } catch (const std::exception& e) {
            Debug::Log(std::string("Error saving model data: ") + e.what());
        }
    } else {
        Debug::Log("Error saving model data: unusable file name " + name);
    }
    if (saved.empty() || !IsFile(saved)) {
        engine::Toast::Show(std::string(kSyncFailed) + "无法保存模型到本地");
        co_return std::nullopt;
    }
    if (!saved.ends_with(".zip")) {
        engine::Toast::Show("同步云端模型格式异常");
        co_return std::nullopt;
    }
    // Each archive unpacks into its own emptied folder.
    const std::string folder = saved.substr(0, saved.size() - 4);
    std::vector<std::string> files;
    std::error_code ec;
    // Files from an earlier unpacking must go, or one of them could be returned as the result.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    try {
        KivoFileUtil::UncompressFromZip(saved, "", folder, "UTF-8");
        KivoFileUtil::GetDirectoryAllFiles(folder, files);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("dance archive refused: ") + e.what());
        // A half-unpacked folder would look like a cached dance to the next Resolve, so it is
        // removed.
        fs::remove_all(folder, ec);
        files.clear();
    }
    // Directory listings come in no fixed order; sorting makes the returned file the first by name
    // each time.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        engine::Toast::Show("同步云端模型失败：目标文件不存在");
        co_return std::nullopt;
    }
    engine::Toast::Show("同步云端模型成功");
    co_return files.front();
}

// ---- saving the texts ----

void DanceDetailPanel::ShowSaveDialog() {
    if (selectDialog) selectDialog->Show("确认是否修改信息？", [this] { PostDataUpdate(); }, [] {});
}

void DanceDetailPanel::HideSaveDialog() {
    if (selectDialog) selectDialog->Hide();
}

// The other members go as the dance holds them.
void DanceDetailPanel::PostDataUpdate() {
    if (!GlobalNPCScript::chattingNPC || !_userDance) return;
    // The edits go into a copy, so a refused or failed save leaves the dance as it was.
    UserDance body = *_userDance;
    body.name = FieldText(_nameInputField);
    body.triggerWord = FieldText(_triggleWordsInputField);
    body.detail = FieldText(_detailInputField);
    StartCoroutine(UpdateRoutine(body));
}

engine::Routine DanceDetailPanel::UpdateRoutine(UserDance body) {
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_DANCE_UPDATE_URL, body);
    co_await request.Send();
    std::string message;
    if (!ServerRequest::TransferSucceeded(request)) {
        Debug::Log("Request error: " + request.error());
        message = "错误：" + request.error();
    } else if (auto reply = engine::json::Read<ParloraResponse<std::string>>(request.text()); !reply) {
        Debug::Log("Request error: unreadable reply");
        message = "错误：Unreadable reply";
    } else {
        // The reply declared in the condition above is still in scope in this branch and is known
        // to be present.
        message = reply->message;
        if (reply->code == 200) {
            Debug::Log(reply->message);
            _userDance = body;
            // Reloads the list so that it shows the saved texts.
            if (_danceListPanelScript) _danceListPanelScript->RequestUserDanceList();
        } else {
            Debug::Log("Error: " + std::to_string(reply->code) + " - " + reply->message);
        }
    }
    engine::Toast::Show(message);
    // The dialog closes after a failure too; the toast carries the reason.
    HideSaveDialog();
}

// ---- uploading ----

void DanceDetailPanel::UploadModelClick() {
    if (selectDialog) selectDialog->Show("是否上传该动作?", [this] { confirmUpload(); }, [] {});
}

void DanceDetailPanel::confirmUpload() {
    ShowLoading("正在上传");
    if (selectDialog) selectDialog->Hide();
    if (!_userDance) {
        HideLoading();
        engine::Toast::Show("上传失败，当前动作信息不存在");
        return;
    }
    // The routine takes copies, so picking another dance during the upload does not change what is
    // sent.
    StartCoroutine(UploadRoutine(*_userDance, danceModelPath, danceMusicPath));
}

engine::Routine DanceDetailPanel::UploadRoutine(UserDance dance, std::string modelPath, std::string musicPath) {
    // The result is not looked at, so the music is sent even when the motion fails.
    co_await UploadOne(dance.id, "npc_dance", modelPath);
    co_await UploadOne(dance.id, "dance_music", musicPath);
}

// Zips the file's folder, which must lie directly in the motion folder, and posts it.
engine::Task<bool> DanceDetailPanel::UploadOne(int danceId, std::string mark, std::string path) {
    Debug::Log("upload mark=" + mark + " path=" + path);
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    // The whole folder is zipped, so a file lying directly in the motion folder would send every
    // dance. With "17-dance.vmd/dance.vmd" below the motion folder, the folder's parent is the
    // motion folder and the file is accepted. equivalent compares the real directories, not their
    // spelling, and yields false on an error.
    const bool inMotion = !path.empty() && IsFile(path) &&
                          fs::equivalent(folder.parent_path(), fs::path(GlobalNPCScript::GetMotionDir()), ec);
    if (!inMotion) {
        engine::Toast::Show("上传失败: 文件不在动作目录中");
        HideLoading();
        co_return false;
    }
    const std::string zip = folder.string() + ".zip";
    std::vector<std::uint8_t> bytes;
    std::string hash;
    try {
        // Download leaves its archive under this same name, so the old one is removed before the
        // new one is built.
        fs::remove(zip, ec);
        KivoFileUtil::CompressFolderToZip(zip, "", folder.string(), "UTF-8");
        // Taken from the finished zip, so the hash belongs to the very bytes that are posted.
        hash = MD5Util::GetFileMD5(zip);
        bytes = engine::File::ReadAllBytes(zip);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("dance zip failed: ") + e.what());
        fs::remove(zip, ec);
        engine::Toast::Show(std::string("上传失败: ") + e.what());
        HideLoading();
        co_return false;
    }
    const std::string url = ParloraSettings::USER_DANCE_MODEL_UPLOAD_URL + "?id=" + std::to_string(danceId) + "&hash=" + hash +
                            "&mark=" + mark;
    Debug::Log(url);
    std::vector<engine::MultipartFormSection> form;
    // Built from iterators, so zero bytes in the archive do not end the string.
    form.push_back(engine::MultipartFormSection::File("file", std::string(bytes.begin(), bytes.end()),
                                                      fs::path(zip).filename().string(), "application/octet-stream"));
    auto request = ServerRequest::PostMultipart(url, std::move(form));
    co_await request.Send();
    bool ok = false;
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Toast::Show("上传失败: " + request.error());
    } else if (auto reply = engine::json::Read<Response>(request.text()); reply && reply->code == 200) {
        engine::Toast::Show("上传成功");
        Debug::Log("response.message:" + reply->message);
        ok = true;
    } else {
        // This branch also takes an unreadable reply, in which case there is no message to read
        // and a fixed text stands in.
        engine::Toast::Show("上传失败。原因：" + (reply ? reply->message : std::string("Unreadable reply")));
    }
    // Reached after success and failure alike; the zip was needed just for this request, and the
    // folder stays.
    fs::remove(zip, ec);
    HideLoading();
    co_return ok;
}
