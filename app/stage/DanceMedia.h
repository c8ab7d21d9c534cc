#pragma once
// The media behind the built-in numbers. The app's resources hold only small entries: controllers
// whose state names a motion file, and clip entries (".clip", JSON {"file": "music.mp3"}) naming an
// audio file. Both names are files in the media folder, set by the program's option or the
// environment variable PARLORA_DANCE_MEDIA.
#include <memory>
#include <string>

#include "engine/AudioClip.h"
#include "engine/RuntimeAnimatorController.h"

namespace DanceMedia {

// The media folder; empty when none is set.
std::string folder();
void SetFolder(const std::string& folder);

// Registers the AudioClip loader for ".clip" entries with engine::Resources (once).
void RegisterLoaders();

// The media file "<folder>/<name>", or "" when no folder is set or the name is not one plain
// file name (empty, ".", "..", a separator).
std::string MediaPath(const std::string& name);

// Decodes an audio file: ".mp3" in any case as MPEG, anything else as WAV. Null (and the reason
// in `error`) when the file is missing or holds no audio.
std::shared_ptr<engine::AudioClip> LoadAudioFile(const std::string& path, std::string* error = nullptr);

// The motion a controller's state names when it is a VMD file (".vmd" in any case), as a media
// path; "" for a state that plays the controller's own clips, no such state or no controller.
std::string MotionFileOf(const engine::RuntimeAnimatorController* controller, const std::string& state);

}  // namespace DanceMedia
