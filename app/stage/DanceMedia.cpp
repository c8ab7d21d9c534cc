/*
 * Finds dance media in one folder and turns files there into audio clips or motion paths. The
 * folder comes from SetFolder or, failing that, from the environment, and is read again on each
 * call. MediaPath is the gate between a name stored in a resource and a path on disk: the clip
 * loader and MotionFileOf both go through it. RegisterLoaders must have run before the resource
 * system can resolve ".clip" entries through this code.
 */
#include "stage/DanceMedia.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <optional>

#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Json.h"
#include "engine/Resources.h"

namespace DanceMedia {

namespace {

// Unset and set to "" are different states: an empty string given to SetFolder still overrides the
// environment variable.
std::optional<std::string>& FolderSetting() {
    static std::optional<std::string> folder;
    return folder;
}

struct ClipEntry {
    std::string file;
};
JSON_RECORD(ClipEntry, file)

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string folder() {
    if (FolderSetting()) return *FolderSetting();
    const char* env = std::getenv("PARLORA_DANCE_MEDIA");
    return env ? std::string(env) : std::string();
}

// Clips read from the old folder are let go (those still held stay with their holders).
void SetFolder(const std::string& f) {
    FolderSetting() = f;
    engine::Resources::UnloadUnusedAssets();
}

std::string MediaPath(const std::string& name) {
    const std::string root = folder();
    if (root.empty() || name.empty() || name == "." || name == "..") return "";
    // Both separators are refused, so "a/b.mp3" and "a\b.mp3" give "" and a name can't lead out of
    // the folder.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return "";
    return root + "/" + name;
}

std::shared_ptr<engine::AudioClip> LoadAudioFile(const std::string& path, std::string* error) {
    if (path.empty() || !engine::File::Exists(path)) {
        if (error) *error = "no such file: " + path;
        return nullptr;
    }
    try {
        const auto bytes = engine::File::ReadAllBytes(path);
        const auto type = EndsWithNoCase(path, ".mp3") ? engine::AudioType::MPEG : engine::AudioType::WAV;
        return engine::AudioClip::Decode(bytes, type, error, BaseName(path));
    } catch (const std::exception& e) {
        // Failures while reading become a null result with a message, so callers need no try block
        // of their own.
        if (error) *error = e.what();
        return nullptr;
    }
}

void RegisterLoaders() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::Resources::RegisterLoader<engine::AudioClip>({".clip"}, [](const std::string& file) -> std::shared_ptr<engine::AudioClip> {
        std::optional<ClipEntry> entry;
        // A read that throws leaves `entry` empty, so it ends in the same warning as text that
        // doesn't parse.
        try {
            entry = engine::json::Read<ClipEntry>(engine::File::ReadAllText(file));
        } catch (const std::exception&) {
        }
        if (!entry) {
            engine::Debug::LogWarning("Unreadable clip entry: " + file);
            return nullptr;
        }
        const std::string path = MediaPath(entry->file);
        std::string error;
        auto clip = LoadAudioFile(path, &error);
        if (!clip) engine::Debug::LogWarning("Clip " + entry->file + " not loaded: " + error);
        return clip;
    });
}

std::string MotionFileOf(const engine::RuntimeAnimatorController* controller, const std::string& state) {
    if (!controller) return "";
    // The first state with the name decides; a later one with the same name is not looked at.
    for (const auto& s : controller->states)
        if (s.name == state) return EndsWithNoCase(s.motion, ".vmd") ? MediaPath(s.motion) : "";
    return "";
}

}  // namespace DanceMedia
