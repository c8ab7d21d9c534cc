/*
 * Start hides the dialog and runs CheckUpdate, which asks the server for the latest version and
 * compares it with the app's own. A failed transfer, an unreadable reply or a version that is not
 * newer ends the check without a dialog. Otherwise the download address is kept in the component,
 * where the dialog's upgrade callback picks it up.
 */
#include "shell/AppUpgradeScript.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "shell/SafeBrowser.h"
#include "shell/ServerRequest.h"

namespace {

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part,
// which the comparison then rejects as no number.
std::vector<std::string> SplitAtDots(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// Succeeds only when the number takes up the whole text. "12a" returns false although out already
// holds 12, so callers must not use out after a failure.
template <class I>
bool ParseWhole(const std::string& text, I& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && !text.empty();
}

bool IsBlank(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

}  // namespace

void AppUpgradeScript::Start() {
    if (selectDialog) selectDialog->Hide();
    StartCoroutine(CheckUpdate());
}

// Parts compare as numbers, not text: "1.10" against "1.9" gives 1 because 10 > 9, and "1.2.1"
// against "1.2" gives 1 because the lacking part is 0. The first difference decides, so later
// parts are not even parsed.
int AppUpgradeScript::CompareVersionBySemantic(const std::string& version1, const std::string& version2) {
    const auto parts1 = SplitAtDots(version1);
    const auto parts2 = SplitAtDots(version2);
    for (size_t i = 0; i < parts1.size(); ++i) {
        long long a = 0, b = 0;
        if (!ParseWhole(parts1[i], a)) throw std::invalid_argument("version part is not a number: " + version1);
        if (i < parts2.size() && !ParseWhole(parts2[i], b))
            throw std::invalid_argument("version part is not a number: " + version2);
        if (a > b) return 1;
        if (a < b) return -1;
    }
    return 0;
}

std::string AppUpgradeScript::FormatSize(const std::string& size) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    std::int64_t value = 0;
    if (!ParseWhole(size, value)) return size;
    size_t unit = 0;
    // Integer division drops the remainder, so 1536 becomes "1 KB". The bound on unit stops at the
    // last name, and larger values stay in TB.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return std::to_string(value) + " " + units[unit];
}

engine::Routine AppUpgradeScript::CheckUpdate() {
    const bool android = engine::Application::platform() == engine::RuntimePlatform::Android;
    auto request = ServerRequest::Get(ServerRequest::Url(upgradeURL, {{"plat", android ? "android" : "pc"}}),
                                      {.withToken = false, .timeoutSeconds = kTimeoutSeconds});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::LogError("Update check failed: " + request.error());
        co_return;
    }
    const std::string text = request.text();
    engine::Debug::Log("CheckUpdate webRequest.result = " + text);
    // A blank reply means no update and ends quietly; without this test it would go on to the JSON
    // reader.
    if (IsBlank(text)) co_return;
    auto info = engine::json::Read<UpgradeInfo>(text);
    if (!info) {
        engine::Debug::LogError("Update check failed: the reply is not a JSON object");
        co_return;
    }
    engine::Debug::Log("CheckUpdate response = " + engine::json::Write(*info));

    int newer = 0;
    try {
        // The server's version goes first, so 1 means that the server has the newer one.
        newer = CompareVersionBySemantic(info->versionName, engine::Application::version());
    } catch (const std::invalid_argument& e) {
        engine::Debug::LogError(std::string("Update check failed: ") + e.what());
        co_return;
    }
    if (newer != 1) co_return;
    isForceUpdate = info->isForceUpdate == 1;
    // Set before the dialog appears, because OnUpgradeButtonClick reads it from the member.
    downloadURL = info->downurl;
    const std::string message = "检测到新版本: " + info->versionName + "\n更新日志: \n" + info->updateLog +
                                "\n大小: " + FormatSize(info->size) + "\n";
    if (selectDialog)
        selectDialog->Show(
            message, [self = engine::Ref<AppUpgradeScript>(this)] { if (self) self->OnUpgradeButtonClick(); },
            [self = engine::Ref<AppUpgradeScript>(this)] { if (self) self->OnCancelButtonClick(); });
}

void AppUpgradeScript::OnUpgradeButtonClick() { SafeBrowser::OpenURL(downloadURL); }

void AppUpgradeScript::OnCancelButtonClick() {
    if (selectDialog) selectDialog->Hide();
}
