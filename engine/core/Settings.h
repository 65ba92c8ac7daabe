#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

// The per-user key-value store of preferences and best results: integer, float and
// text values, saved atomically under the user's data folder (each save through a
// temporary file of its own, so several running instances never mix their writes). A
// store that does not parse is reported once, set aside, and the game starts with
// defaults; an entry that cannot be read is dropped alone; a file that cannot be read
// at all is reported as such and left in place, never replaced. Non-finite floats are
// refused when set.
class Settings {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();  // false (and a log line) when the file cannot be written

    // The folder of the game's own files: CABINDRILL_DATA_DIR, else
    // $XDG_DATA_HOME/cabindrill, else ~/.local/share/cabindrill.
    static std::filesystem::path DataFolder();
    static std::filesystem::path StorePath();
    // Forgets what is in memory and reads the store file again (tests, start-up).
    static void Reload();
};

}  // namespace engine
