#pragma once
// The sound device (SDL2 audio). While open, every playing AudioSource of the loaded scenes is
// mixed into it from the device's callback: its clip from where the source's clock says it is,
// times its volume (silent while muted), wrapping when it loops, resampled linearly to the
// device's rate; the sum is clipped to [-1, 1]. The sources keep their own clock; the mixer
// follows each one from the moment it is seen playing and takes its position again whenever it
// is played, unpaused or moved.
#include <string>

namespace engine {

struct AudioDeviceOptions {
    int frequency = 48000;
    int channels = 2;
    int bufferFrames = 1024;
};

class AudioDevice {
public:
    // False, with one log line, when no device opens; the program then plays silently.
    static bool Open(const AudioDeviceOptions& options = {});
    static void Close();
    static bool isOpen();
    static const std::string& unavailableReason();
    static int frequency();
    static int channels();

    // Hands the playing sources to the mixer (a frame hook runs it while the device is open).
    static void Sync();
    // Sources the mixer is still playing (not yet at their end).
    static int activeVoices();
    // Output frames mixed since Open.
    static long long framesMixed();
};

}  // namespace engine
