#include "game/services/StudyConfig.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {

std::optional<std::string> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

std::string GenerateKey() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
    for (;;) {
        std::string k;
        for (int i = 0; i < 16; ++i) k += kAlphabet[pick(rd)];
        if (!StudyConfig::CheckKey(k)) return k;
    }
}

}  // namespace

std::filesystem::path StudyConfig::ConfigFolder() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "cabindrill";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config" / "cabindrill";
    return std::filesystem::temp_directory_path() / "cabindrill-config";
}

std::filesystem::path StudyConfig::ConfigPath() {
    if (const char* p = std::getenv("CABINDRILL_STUDY_CONFIG"); p && *p) return p;
    return ConfigFolder() / "study.json";
}

std::optional<std::string> StudyConfig::CheckKey(const std::string& key) {
    if (key.size() != 16) return "it must be 16 characters long";
    for (unsigned char c : key)
        if (c < 0x20 || c > 0x7e) return "it must be printable ASCII";
    if (key.substr(0, 8) == key.substr(8)) return "its two halves must differ";
    return std::nullopt;
}

StudyConfig StudyConfig::Load() {
    StudyConfig cfg;
    auto path = ConfigPath();
    if (auto text = ReadAll(path)) {
        try {
            auto j = nlohmann::json::parse(*text);
            cfg.endpoint = j.value("endpoint", "");
            cfg.user = j.value("user", "");
            cfg.password = j.value("password", "");
            cfg.key = j.value("key", "");
        } catch (const std::exception& e) {
            engine::Debug::LogError("study configuration " + path.string() + " is unreadable (" + e.what() +
                                    "); play records are kept but not uploaded");
            cfg = {};
        }
    }
    if (!cfg.key.empty()) {
        if (auto why = CheckKey(cfg.key)) {
            cfg.keyError = *why;
            cfg.key.clear();
            engine::Debug::LogError("the record key in " + path.string() + " is refused: " + *why +
                                    "; play records are not stored");
        }
        return cfg;
    }
    // No configured key: one of our own, made once and readable by the user alone.
    auto keyFile = ConfigFolder() / "record-key";
    if (auto stored = ReadAll(keyFile)) {
        std::string k = *stored;
        while (!k.empty() && (k.back() == '\n' || k.back() == '\r')) k.pop_back();
        if (!CheckKey(k)) {
            cfg.key = k;
            return cfg;
        }
        engine::Debug::LogError("the record key file " + keyFile.string() + " is damaged; play records are not stored");
        return cfg;
    }
    std::error_code ec;
    std::filesystem::create_directories(keyFile.parent_path(), ec);
    std::string k = GenerateKey();
    {
        mode_t old = ::umask(077);
        std::ofstream out(keyFile, std::ios::binary | std::ios::trunc);
        out << k << '\n';
        ::umask(old);
        if (!out) {
            engine::Debug::LogError("cannot keep a record key in " + keyFile.string() + "; play records are not stored");
            return cfg;
        }
    }
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    cfg.key = k;
    return cfg;
}
