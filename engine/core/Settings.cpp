#include "engine/core/Settings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, Value> values;
};

Store& TheStore() {
    static Store s;
    return s;
}

// Keeps an unreadable store file for inspection instead of overwriting it.
void SetAside(const std::filesystem::path& path) {
    std::error_code ec;
    auto aside = path;
    aside += ".corrupt";
    for (int i = 1; std::filesystem::exists(aside, ec); ++i) {
        aside = path;
        aside += ".corrupt." + std::to_string(i);
    }
    std::filesystem::rename(path, aside, ec);
}

void LoadLocked(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    auto path = Settings::StorePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(buf.str());
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (auto& [key, entry] : j.items()) {
            if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
                throw std::runtime_error("entry '" + key + "' has no type and value");
            std::string type = entry["type"].get<std::string>();
            if (type == "int")
                s.values[key] = entry["value"].get<int>();
            else if (type == "float")
                s.values[key] = entry["value"].get<float>();
            else if (type == "string")
                s.values[key] = entry["value"].get<std::string>();
            else
                throw std::runtime_error("entry '" + key + "' has the unknown type '" + type + "'");
        }
    } catch (const std::exception& e) {
        s.values.clear();
        SetAside(path);
        Debug::LogError("settings store " + path.string() + " is unreadable (" + e.what() +
                        "); it was kept aside and the game starts with default settings");
    }
}

template <class T>
T Get(const std::string& key, T def) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

template <class T>
void Set(const std::string& key, T value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    s.values[key] = std::move(value);
}

}  // namespace

int Settings::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
float Settings::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
std::string Settings::GetString(const std::string& key, const std::string& d) { return Get<std::string>(key, d); }
void Settings::SetInt(const std::string& key, int v) { Set<int>(key, v); }
void Settings::SetFloat(const std::string& key, float v) { Set<float>(key, v); }
void Settings::SetString(const std::string& key, const std::string& v) { Set<std::string>(key, v); }

bool Settings::HasKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    return s.values.count(key) != 0;
}

void Settings::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    s.values.erase(key);
}

void Settings::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.loaded = true;
    s.values.clear();
}

bool Settings::Save() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    nlohmann::json j = nlohmann::json::object();
    for (auto& [key, v] : s.values) {
        if (auto* i = std::get_if<int>(&v))
            j[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v))
            j[key] = {{"type", "float"}, {"value", *f}};
        else
            j[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    auto path = StorePath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << '\n';
        out.flush();
        if (!out) {
            Debug::LogError("cannot write the settings store " + tmp.string());
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Debug::LogError("cannot replace the settings store " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::filesystem::path Settings::DataFolder() {
    if (const char* d = std::getenv("CABINDRILL_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "cabindrill";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / "cabindrill";
    return std::filesystem::temp_directory_path() / "cabindrill";
}

std::filesystem::path Settings::StorePath() { return DataFolder() / "settings.json"; }

void Settings::Reload() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    LoadLocked(s);
}

}  // namespace engine
