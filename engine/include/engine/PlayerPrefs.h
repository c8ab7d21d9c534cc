#pragma once
// The app's key-value preference store: integers, floats and strings under string keys.
//
// Values live in an SQLite file ("PlayerPrefs.sqlite", owner-only permissions, write-ahead log)
// in the persistent data folder. Every write reaches the file at once as its own transaction, so
// a process killed mid-write loses at most that write and never corrupts the store; Save()
// folds the log into the main file. Reads come from memory. A read without a default yields 0,
// 0.0 or ""; a key read with the wrong type yields the default. Thread-safe.

#include <optional>
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "PlayerPrefs.sqlite";

    // Opens (creating when needed) the store in folder, closing any store open before. When the
    // file cannot be used the store keeps working in memory and false is returned. Without an
    // explicit Open, the first use opens the store in the persistent data folder.
    static bool Open(const std::string& folder);
    static void Close();
    static bool IsOpen();            // backed by a file
    static std::string FilePath();   // "" when in memory only

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // Reading with an absent default tells a missing key from a stored one.
    static std::optional<std::string> GetString(const std::string& key, std::nullopt_t);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
};

}  // namespace engine
