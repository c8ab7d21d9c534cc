#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Test-only audio files made from a generated sine tone.

// MP3 bytes encoded with LAME (CBR, 64 kbit/s).
std::vector<std::uint8_t> EncodeToneMp3(double seconds, double hz = 440.0, int sampleRate = 22050,
                                        int channels = 1);

// 16-bit PCM WAV bytes.
std::vector<std::uint8_t> EncodeToneWav(double seconds, double hz = 440.0, int sampleRate = 16000,
                                        int channels = 1);

// Path of a file in the shared fixtures folder (PARLORA_FIXTURES, else ../shared/fixtures beside
// the source root); nullopt when the file is not there.
std::optional<std::string> AudioFixture(const std::string& relativePath);
