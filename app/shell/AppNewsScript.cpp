/*
 * Enabling the component starts a coroutine that fetches the news, keeps the reply in
 * ParloraSettings and compares its version with the one in PlayerPrefs to show or hide the dot. A
 * click makes no request: it reads the kept reply and offers its message in the dialog. Only
 * Confirm stores the version as seen, so news that was opened but not confirmed is marked again at
 * the next fetch.
 */
#include "shell/AppNewsScript.h"

#include <charconv>

#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/SafeBrowser.h"
#include "shell/ServerRequest.h"

namespace {

const std::string kNoData = "未请求到服务端数据，请稍后再试...";

// The whole text must be one integer: "12" gives 12, while "", "1.2" and "12a" give nullopt.
std::optional<int> ParseVersion(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

void AppNewsScript::Start() {
    if (auto* button = gameObject()->GetComponent<engine::Button>())
        button->onClick.AddListener([this] { OnClick(); });
}

void AppNewsScript::OnEnable() { StartCoroutine(requestAppNews()); }

void AppNewsScript::ShowDot(bool shown) {
    if (tipsImage) tipsImage->SetActive(shown);
}

engine::Routine AppNewsScript::requestAppNews() {
    engine::Debug::Log("requestAppNews in app_news:" + ParloraSettings::APP_NEWS);
    auto request =
        ServerRequest::Get(ParloraSettings::APP_NEWS, {.withToken = false, .timeoutSeconds = kTimeoutSeconds});
    co_await request.Send();
    engine::Debug::Log("requestAppNews request.downloadHandler.text: " + request.text());
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::LogError("requestAppNews Request failed: " + request.error());
        co_return;
    }
    auto news = engine::json::Read<AppNewsResponse>(request.text());
    if (!news) {
        engine::Debug::LogError("requestAppNews Error parsing JSON response: not a JSON object");
        co_return;
    }
    // Kept before the version is parsed, so a reply with an unreadable version still serves
    // OnClick; the dot then stays as it was.
    ParloraSettings::appNewsResponse = *news;

    if (tipsText) tipsText->text = news->tips;
    const int stored = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_NEWS_VERSION, 0);
    const auto version = ParseVersion(news->ver);
    if (!version) {
        engine::Debug::LogError("requestAppNews Error parsing version number");
        co_return;
    }
    // With 3 stored, version 4 shows the dot; with 4 stored, both 4 and 3 hide it. Nothing stored
    // counts as 0.
    if (stored < *version) {
        engine::Debug::Log("requestAppNews has news. version=" + std::to_string(stored) +
                           ",newVersion=" + std::to_string(*version));
        ShowDot(true);
    } else {
        ShowDot(false);
    }
}

void AppNewsScript::OnClick() {
    const auto& news = ParloraSettings::appNewsResponse;
    if (!news || news->url.empty()) {
        engine::Toast::Show(kNoData);
        return;
    }
    // The callback tests its Ref first, since this component may be gone by the time the dialog is
    // confirmed.
    if (selectDialog)
        selectDialog->Show(news->msg, [self = engine::Ref<AppNewsScript>(this)] { if (self) self->Confirm(); },
                           nullptr);
}

void AppNewsScript::Confirm() {
    const auto news = ParloraSettings::appNewsResponse;
    if (news) {
        if (const auto version = ParseVersion(news->ver))
            engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_NEWS_VERSION, *version);
        SafeBrowser::OpenURL(news->url);
    }
    ShowDot(false);
    if (selectDialog) selectDialog->Hide();
}
