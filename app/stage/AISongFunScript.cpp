/*
 * Runs the AI song panel: it generates lyrics, styles and songs through the server, lists the
 * songs and plays them. Panel requests share one pattern: check that the panel is active, show the
 * loading view, run a coroutine, and hide the view through EndRequest or GotoError. A successful
 * generation reloads the list, which rebuilds its entries. An entry whose song is unfinished polls
 * the server itself until the song is complete. The record stored on the entry's SongItemInfo is
 * what its buttons read, and one MusicScript plays for all entries.
 */
#include "stage/AISongFunScript.h"

#include "character/GlobalNPCScript.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "engine/Window.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/SafeBrowser.h"
#include "shell/ServerRequest.h"
#include "stage/StageSprites.h"

using engine::Debug;
using engine::GameObject;

namespace {

// Background of an entry that is not playing; LoadPlayMusic paints the playing one black.
const engine::Color kEntryGrey(0.19f, 0.19f, 0.19f, 1);

// Puts a cause into a failure text: "生成歌曲失败" and "timeout" give "生成歌曲失败，原因：timeout，请稍后再试".
std::string Reason(const std::string& failure, const std::string& reason) {
    return failure + "，原因：" + reason + "，请稍后再试";
}

// Paths are relative to `root`, with slashes between levels. A missing root or child gives null,
// so callers can skip parts that a prefab does not have.
GameObject* ChildAt(GameObject* root, const char* path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

template <class T>
T* ChildComponent(GameObject* root, const char* path) {
    GameObject* child = ChildAt(root, path);
    return child ? child->GetComponent<T>() : nullptr;
}

// Turns a waiting entry into a playable one. Storing the record is what arms the buttons: until
// then their callbacks find no songInfo and do nothing.
void ShowReady(GameObject* entry, const SongInfo& song) {
    if (auto* info = entry->GetComponent<SongItemInfo>()) info->songInfo = song;
    if (GameObject* loading = ChildAt(entry, "SongItemLoading")) loading->SetActive(false);
    if (GameObject* fun = ChildAt(entry, "SongFunItem")) fun->SetActive(true);
}

void LoadCover(GameObject* entry, const std::string& url) {
    auto* icon = ChildComponent<engine::Image>(entry, "SongIcon");
    auto* host = entry->GetComponent<SongItemInfo>();
    // A coroutine needs an active object to run on, so an inactive entry gets no cover here.
    if (!icon || !host || !entry->activeInHierarchy()) return;
    // Started on the entry's own component, so the download belongs to the entry and not to the
    // panel.
    host->StartCoroutine(GlobalNPCScript::LoadImage(url, icon));
}

}  // namespace

// ---- MusicScript

void MusicScript::Start() {
    _playSprite = StageSprites::Load("Images/play");
    _stopSprite = StageSprites::Load("Images/stop");
}

void MusicScript::SetPlayIcon(GameObject* entry, const std::shared_ptr<engine::Sprite>& sprite) {
    if (auto* image = ChildComponent<engine::Image>(entry, "SongFunItem/PlayButton")) image->sprite = sprite;
}

// Makes `entry` the current one, gives it the playing look at once and starts its download. The
// sound itself begins only when Download has decoded the clip.
void MusicScript::LoadPlayMusic(GameObject* entry, const std::string& musicPath) {
    Debug::Log("LoadPlayMusic in. musicPath=" + musicPath);
    if (!entry) return;
    if (auto* image = entry->GetComponent<engine::Image>()) image->color = engine::Color(0, 0, 0, 1);
    // Only a different previous entry is reset; replaying the same one must not undo the black set
    // just above.
    if (_currentItemObject && _currentItemObject.get() != entry) {
        if (auto* image = _currentItemObject->GetComponent<engine::Image>()) image->color = kEntryGrey;
        SetPlayIcon(_currentItemObject.get(), _playSprite);
    }
    SetPlayIcon(entry, _stopSprite);
    // Must be set before Download starts, because Download gives up when its entry is no longer
    // the current one.
    _currentItemObject = entry;
    // The old song falls silent now, not when the new one has arrived.
    if (_musicAudioSource && _musicAudioSource->clip) _musicAudioSource->Stop();
    // A new play drops the download under way.
    StopCoroutine(download_);
    if (gameObject()->activeInHierarchy()) download_ = StartCoroutine(Download(entry, musicPath));
    Debug::Log("LoadPlayMusic end");
}

// The parameters are held by value because the coroutine outlives the call that started it.
engine::Routine MusicScript::Download(engine::Ref<GameObject> entry, std::string musicPath) {
    auto request = engine::WebRequest::Get(musicPath);
    co_await request.Send();
    // During the wait the list may have been rebuilt or another entry chosen; this result then
    // must not touch the player.
    if (!entry || _currentItemObject.get() != entry.get()) co_return;
    std::shared_ptr<engine::AudioClip> clip;
    std::string error;
    // A failed transfer and undecodable data both leave the clip null, with `error` filled from
    // whichever step failed, so one branch below handles both.
    if (request.Succeeded()) clip = engine::AudioClip::Decode(request.data(), engine::AudioType::MPEG, &error);
    else error = request.error();
    if (!clip) {
        Debug::LogError("LoadPlayMusic Error" + error);
        engine::Toast::Show("歌曲加载失败，请稍后再试");
        if (auto* image = entry->GetComponent<engine::Image>()) image->color = kEntryGrey;
        SetPlayIcon(entry.get(), _playSprite);
        // With no current entry left, the next click on any entry starts from a clean state.
        _currentItemObject = nullptr;
        co_return;
    }
    if (!_musicAudioSource) co_return;
    _musicAudioSource->clip = clip;
    _musicAudioSource->Play();
}

// ---- AISongFunScript

engine::InputField* AISongFunScript::Field(const char* name) const {
    // Null when the panel or the named field is missing; callers treat that as empty text.
    return modelPanel ? ChildComponent<engine::InputField>(modelPanel.get(), name) : nullptr;
}

void AISongFunScript::Start() {
    engine::Ref<AISongFunScript> self(this);
    if (genSongBtn) genSongBtn->onClick.AddListener([self] { if (self) self->GenSongClick(); });
    if (genLyricsBtn)
        genLyricsBtn->onClick.AddListener([self] {
            if (!self) return;
            auto* f = self->Field("LyricsInputField");
            // Type 0 asks for lyrics and type 1, below, for a style. GenSongText uses the same
            // number to choose the field that receives the answer.
            self->RequestGenSongText(0, f ? f->text() : "");
        });
    if (genStyleBtn)
        genStyleBtn->onClick.AddListener([self] {
            if (!self) return;
            auto* f = self->Field("StyleInputField");
            self->RequestGenSongText(1, f ? f->text() : "");
        });
}

void AISongFunScript::OnEnable() {
    RequestSongList();
    // The app information is fetched by UserAvatarScript; until it has arrived, the label keeps
    // its present text.
    if (msgText && ParloraSettings::appInfoResponse) msgText->text = ParloraSettings::appInfoResponse->song;
}

void AISongFunScript::StartRequest() {
    if (loadingView) loadingView->SetActive(true);
}

void AISongFunScript::EndRequest() {
    if (loadingView) loadingView->SetActive(false);
}

// Ends a request whose transfer failed. It already hides the loading view, so callers return right
// after it.
void AISongFunScript::GotoError(const std::string& msg) {
    engine::Toast::Show(msg);
    EndRequest();
}

void AISongFunScript::GenSongClick() {
    auto text = [this](const char* name) {
        auto* f = Field(name);
        return f ? f->text() : std::string();
    };
    const std::string lyrics = text("LyricsInputField"), style = text("StyleInputField"), title = text("TitleInputField");
    // Lyrics and style are checked before the title, so a user who filled in nothing is told about
    // those first.
    if (lyrics.empty() || style.empty()) {
        engine::Toast::Show("请输入歌词和风格");
        return;
    }
    if (title.empty()) {
        engine::Toast::Show("请输入歌名");
        return;
    }
    RequestGenSong(lyrics, style, title);
}

void AISongFunScript::RequestGenSong(const std::string& lyrics, const std::string& style, const std::string& title) {
    // Tested before StartRequest: with no coroutine to end the request, the loading view would
    // stay on.
    if (!gameObject()->activeInHierarchy()) return;
    StartRequest();
    // The record is filled by position as lyrics, title, style, which is not the order of this
    // method's parameters.
    StartCoroutine(GenSong(SunoGenRequest{lyrics, title, style}));
}

engine::Routine AISongFunScript::GenSong(SunoGenRequest body) {
    auto request = ServerRequest::PostRecord(ParloraSettings::AI_SONG_GEN, body);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        GotoError(Reason("生成歌曲失败", request.error()));
        co_return;
    }
    Debug::Log("GenSong responseJson=" + request.text());
    auto reply = engine::json::Read<ResponseData>(request.text());
    // An empty message counts as failure even with code 200. Success reloads the list, where the
    // new song appears as an entry.
    if (!reply || reply->message.empty()) engine::Toast::Show("生成歌曲失败，请稍后再试");
    else if (reply->code == 200) RequestSongList();
    else engine::Toast::Show(Reason("生成歌曲失败", reply->message));
    EndRequest();
}

void AISongFunScript::RequestGenSongText(int type, const std::string& prompt) {
    if (!gameObject()->activeInHierarchy()) return;
    StartRequest();
    StartCoroutine(GenSongText(GenSongTextRequest{type, prompt, 0}));
}

engine::Routine AISongFunScript::GenSongText(GenSongTextRequest body) {
    auto request = ServerRequest::PostRecord(ParloraSettings::AI_SONG_TEXT, body);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        GotoError(Reason("生成文本失败", request.error()));
        co_return;
    }
    Debug::Log("GenSong responseJson=" + request.text());
    auto reply = engine::json::Read<ResponseData>(request.text());
    if (!reply || reply->message.empty()) {
        engine::Toast::Show("生成文本失败，请稍后再试");
    } else if (reply->code == 200) {
        // On success the message is the generated text itself. It replaces the prompt in the field
        // it came from: type 1 writes to StyleInputField.
        if (auto* f = Field(body.type == 0 ? "LyricsInputField" : "StyleInputField")) f->SetText(reply->message);
    } else {
        engine::Toast::Show(Reason("生成文本失败", reply->message));
    }
    EndRequest();
}

void AISongFunScript::RequestSongList() {
    if (!gameObject()->activeInHierarchy()) return;
    StartRequest();
    StartCoroutine(SongListRoutine());
}

engine::Routine AISongFunScript::SongListRoutine() {
    auto request = ServerRequest::Get(ParloraSettings::AI_SONG_LIST);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        GotoError(Reason("获取歌曲列表失败", request.error()));
        co_return;
    }
    Debug::Log("AISongFunScript responseJson: " + request.text());
    auto reply = engine::json::Read<ResponseData>(request.text());
    if (!reply || reply->message.empty()) {
        engine::Toast::Show("获取歌曲列表失败，请稍后再试");
    } else if (reply->code == 200) {
        Debug::Log("AISongFunScript songList: " + reply->message);
        // The message is JSON inside JSON, so it is read a second time. If that fails, the empty
        // optional makes RefreshListView return early and the old entries stay.
        RefreshListView(engine::json::Read<SongList>(reply->message));
    } else {
        engine::Toast::Show(Reason("获取歌曲列表失败", reply->message));
    }
    EndRequest();
}

void AISongFunScript::RequestSongFeed(const std::string& sid) {
    if (!gameObject()->activeInHierarchy()) return;
    StartRequest();
    StartCoroutine(SongFeed(sid));
}

engine::Routine AISongFunScript::SongFeed(std::string sid) {
    // The id is escaped so that characters such as & or = in it cannot split the query.
    auto request = ServerRequest::Get(
        ServerRequest::Url(ParloraSettings::AI_SONG_FEED, {{"sid", ServerRequest::EscapeQueryValue(sid)}}));
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        GotoError(Reason("获取歌曲信息失败", request.error()));
        co_return;
    }
    auto reply = engine::json::Read<ResponseData>(request.text());
    // Success only logs the record; entries in the list are updated by RefreshSongStatus instead.
    if (!reply || reply->message.empty()) engine::Toast::Show("获取歌曲信息失败，请稍后再试");
    else if (reply->code == 200) Debug::Log("AISongFunScript songInfo: " + reply->message);
    else engine::Toast::Show(Reason("获取歌曲信息失败", reply->message));
    EndRequest();
}

// Replaces all entries with copies of itemPrefab, which itself lives under the same parent and is
// hidden between rebuilds.
void AISongFunScript::RefreshListView(const std::optional<SongList>& list) {
    if (!list || !list->songs || !itemPrefab || !layoutGroup) return;
    // The copies take over the active state, and AddItem starts covers and polling only on active
    // entries, so the template stays on until the last one is made.
    itemPrefab->SetActive(true);
    engine::Transform* parent = layoutGroup->transform();
    // DestroyImmediate removes a child at once and shifts the later ones down, so the loop runs
    // backwards. With the template at 0 and entries at 1 and 2, it removes 2, then 1, and keeps 0.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        GameObject* child = parent->GetChild(i)->gameObject();
        if (child != itemPrefab.get()) engine::Object::DestroyImmediate(child);
    }
    for (const SongInfo& song : *list->songs) AddItem(song);
    itemPrefab->SetActive(false);
}

// Builds one entry: texts first, then the buttons, then either the ready look or the waiting look
// with its own polling.
void AISongFunScript::AddItem(const SongInfo& song) {
    GameObject* entry = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
    if (!entry->GetComponent<SongItemInfo>()) entry->AddComponent<SongItemInfo>();
    // Clears any record copied along with the template, so the buttons stay idle until ShowReady
    // stores this song's.
    entry->GetComponent<SongItemInfo>()->songInfo.reset();
    if (auto* t = ChildComponent<engine::Text>(entry, "SongInfo/Title")) t->text = song.title;
    if (auto* t = ChildComponent<engine::Text>(entry, "SongInfo/Tags")) t->text = song.tags;

    // Callbacks hold Refs, not raw pointers, because a later rebuild destroys the entry they point
    // to.
    engine::Ref<GameObject> ref(entry);
    engine::Ref<MusicScript> player = musicScript;
    auto play = [ref, player] {
        if (!ref || !player) return;
        auto* info = ref->GetComponent<SongItemInfo>();
        // The address is read at the click, not captured here, since an unfinished song gets its
        // record only later from polling.
        if (info && info->songInfo) player->LoadPlayMusic(ref.get(), info->songInfo->audio_url);
    };
    auto bind = [](engine::Button* button, std::function<void()> fn) {
        if (!button) return;
        // Without this, listeners already on the button would run beside the new one.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(fn));
    };
    bind(entry->GetComponent<engine::Button>(), [ref, play] {
        if (!ref) return;
        // Grey is the result only while the song is not ready; otherwise play() paints the entry
        // black right after.
        if (auto* image = ref->GetComponent<engine::Image>()) image->color = kEntryGrey;
        play();
    });
    bind(ChildComponent<engine::Button>(entry, "SongFunItem/PlayButton"), play);
    auto link = [ref](bool video) {
        if (!ref) return;
        auto* info = ref->GetComponent<SongItemInfo>();
        if (!info || !info->songInfo) return;
        const std::string url = video ? info->songInfo->video_url : info->songInfo->audio_url;
        engine::Toast::Show("链接已复制，正在打开浏览器下载");
        engine::Window::SetClipboardText(url);
        SafeBrowser::OpenURL(url);  // only http and https reach the browser
    };
    bind(ChildComponent<engine::Button>(entry, "SongFunItem/DownAudioButton"), [link] { link(false); });
    bind(ChildComponent<engine::Button>(entry, "SongFunItem/DownVideoButton"), [link] { link(true); });
    bind(ChildComponent<engine::Button>(entry, "SongFunItem/DeleteButton"), [] {});

    if (song.status == "complete") {
        ShowReady(entry, song);
        LoadCover(entry, song.image_url);
        return;
    }
    if (GameObject* loading = ChildAt(entry, "SongItemLoading")) loading->SetActive(true);
    if (GameObject* fun = ChildAt(entry, "SongFunItem")) fun->SetActive(false);
    // Runs on the entry's component so that each entry polls for itself. The id is copied, since
    // `song` belongs to a list that is gone once the reply is handled.
    if (entry->activeInHierarchy()) entry->GetComponent<SongItemInfo>()->StartCoroutine(RefreshSongStatus(ref, song.sid));
}

// Asks for one song about every ten seconds until it is complete or its entry is gone. A failed
// transfer or unusable reply also ends the polling; the next list rebuild starts it anew for a
// song still unfinished.
engine::Routine RefreshSongStatus(engine::Ref<GameObject> entry, std::string sid) {
    while (entry) {
        auto request = ServerRequest::Get(
            ServerRequest::Url(ParloraSettings::AI_SONG_FEED, {{"sid", ServerRequest::EscapeQueryValue(sid)}}));
        co_await request.Send();
        // The entry is tested again because it may have been destroyed while the request was under
        // way.
        if (!entry || !ServerRequest::TransferSucceeded(request)) co_return;
        auto reply = engine::json::Read<ResponseData>(request.text());
        if (!reply || reply->message.empty() || reply->code != 200) co_return;
        auto song = engine::json::Read<SongInfo>(reply->message);
        if (!song) co_return;
        Debug::Log("AISongFunScript songInfo: " + reply->message);
        auto* icon = ChildComponent<engine::Image>(entry.get(), "SongIcon");
        // The cover can be ready before the song. Once the icon has a sprite, later rounds do not
        // fetch it again.
        if (!song->image_url.empty() && icon && !icon->sprite) LoadCover(entry.get(), song->image_url);
        if (song->status == "complete") {
            ShowReady(entry.get(), *song);
            co_return;
        }
        // The wait follows the reply, so requests for one entry never overlap; the loop condition
        // then checks the entry before the next one.
        co_await engine::WaitForSeconds{10.0f};
    }
}
