#pragma once
// The app's scenes, registered by path with the engine's scene manager.

namespace Scenes {

inline constexpr const char* kLoginScene = "Scenes/LoginScene";
inline constexpr const char* kSampleScene = "Scenes/SampleScene";

// Registers every scene builder (once per process is enough; again replaces them).
void RegisterScenes();

}  // namespace Scenes
