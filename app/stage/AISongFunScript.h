#pragma once
// AI songs: composing a song from lyrics, a style and a title on the back-end server, writing the
// lyrics or the style text there, the list of songs made (pending ones poll until complete) and
// the player of one song at a time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

struct SunoGenRequest {
    std::string prompt;  // the lyrics
    std::string title;
    std::string tags;  // the style
};
JSON_RECORD(SunoGenRequest, prompt, title, tags)

struct GenSongTextRequest {
    int type = 0;  // 0 lyrics, 1 style
    std::string prompt;
    int language = 0;
};
JSON_RECORD(GenSongTextRequest, type, prompt, language)

struct SongInfo {
    std::string sid;
    std::string image_url;
    std::string image_large_url;
    std::string title;
    std::string tags;
    std::string prompt;
    std::string video_url;
    std::string audio_url;
    std::string status;
};
JSON_RECORD(SongInfo, sid, image_url, image_large_url, title, tags, prompt, video_url, audio_url, status)

struct SongList {
    std::optional<std::vector<SongInfo>> songs;
};
JSON_RECORD(SongList, songs)

// The song record of one list entry; absent while the song is pending.
class SongItemInfo : public engine::MonoBehaviour {
public:
    std::optional<SongInfo> songInfo;
};

class MusicScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::AudioSource> _musicAudioSource;
    engine::Ref<engine::GameObject> _currentItemObject;
    std::shared_ptr<engine::Sprite> _playSprite, _stopSprite;

    void Start() override;
    void LoadPlayMusic(engine::GameObject* entry, const std::string& musicPath);

private:
    engine::Routine Download(engine::Ref<engine::GameObject> entry, std::string musicPath);
    void SetPlayIcon(engine::GameObject* entry, const std::shared_ptr<engine::Sprite>& sprite);
    engine::Coroutine download_;
};

class AISongFunScript : public engine::MonoBehaviour {
public:
    engine::Ref<MusicScript> musicScript;
    engine::Ref<engine::Button> genSongBtn, genLyricsBtn, genStyleBtn;
    engine::Ref<engine::GameObject> modelPanel;  // "LyricsInputField", "StyleInputField", "TitleInputField"
    engine::Ref<engine::GameObject> loadingView;
    engine::Ref<engine::Text> msgText;
    engine::Ref<engine::GameObject> layoutGroup, itemPrefab;

    void Start() override;
    void OnEnable() override;

    void RequestGenSong(const std::string& lyrics, const std::string& style, const std::string& title);
    void RequestGenSongText(int type, const std::string& prompt);
    void RequestSongList();
    void RequestSongFeed(const std::string& sid);
    void RefreshListView(const std::optional<SongList>& list);
    void GenSongClick();

    void StartRequest();
    void EndRequest();
    void GotoError(const std::string& msg);

    engine::InputField* Field(const char* name) const;

private:
    engine::Routine GenSong(SunoGenRequest body);
    engine::Routine GenSongText(GenSongTextRequest body);
    engine::Routine SongListRoutine();
    engine::Routine SongFeed(std::string sid);
    void AddItem(const SongInfo& song);
};

// One pending entry's status poll: every 10 s until the song is complete or a poll fails. Runs on
// the entry, so it ends with it.
engine::Routine RefreshSongStatus(engine::Ref<engine::GameObject> entry, std::string sid);
