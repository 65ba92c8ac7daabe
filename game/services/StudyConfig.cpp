/*
 * Builds a StudyConfig from two files, the study's JSON configuration and the user's own record
 * key. Load reads the first through ReadFields, tests both keys with CheckKey, prefers the
 * configured key, falls back on the stored one and generates one only when neither exists.
 * Problems are logged, not thrown; a key that fails leaves its field empty, which is what canStore
 * and canUpload test.
 */
#include "game/services/StudyConfig.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/crypto/TripleDes.h"

namespace {

// An empty file gives an empty string, a file that cannot be opened gives none; Load treats the
// two differently.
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
    // sizeof counts the closing zero: 62 characters make 63, so the indexes run from 0 to 61, both
    // included.
    std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
    for (;;) {
        std::string k;
        for (int i = 0; i < 16; ++i) k += kAlphabet[pick(rd)];
        // CheckKey returns a reason when it refuses, so no value means the key is good; otherwise
        // draw again.
        if (!StudyConfig::CheckKey(k)) return k;
    }
}

// Fills the fields from the file's text; the reason when it cannot. The reason names
// the place and kind of a fault, never the text read: that may be the password.
std::optional<std::string> ReadFields(const std::string& text, StudyConfig& cfg) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string kind = e.what();
        // The library's message quotes the text it last read; that part goes first, then the
        // prefix up to the first ": ", as the place is already told.
        if (auto cut = kind.find("; last read"); cut != std::string::npos) kind.resize(cut);
        if (auto colon = kind.find(": "); colon != std::string::npos) kind.erase(0, colon + 2);
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + kind;
    } catch (const std::exception&) {
        return std::string("not a JSON text");
    }
    if (!j.is_object()) return std::string("not a JSON object");
    std::pair<const char*, std::string*> fields[] = {
        {"endpoint", &cfg.endpoint}, {"user", &cfg.user}, {"password", &cfg.password}, {"key", &cfg.key}};
    for (auto& [name, out] : fields) {
        auto it = j.find(name);
        // A missing field stays empty and is no fault.
        if (it == j.end()) continue;
        if (!it->is_string()) return std::string("\"") + name + "\" is not a string";
        *out = it->get<std::string>();
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path StudyConfig::ConfigFolder() {
    // A variable that is set but empty counts as unset, here and in ConfigPath.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "cabindrill";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config" / "cabindrill";
    return std::filesystem::temp_directory_path() / "cabindrill-config";
}

// The variable moves the configuration alone; the record key stays in ConfigFolder.
std::filesystem::path StudyConfig::ConfigPath() {
    if (const char* p = std::getenv("CABINDRILL_STUDY_CONFIG"); p && *p) return p;
    return ConfigFolder() / "study.json";
}

std::optional<std::string> StudyConfig::CheckKey(const std::string& key) {
    if (key.size() != 16) return "it must be 16 characters long";
    for (unsigned char c : key)
        if (c < 0x20 || c > 0x7e) return "it must be printable ASCII";
    // "ABCDEFGH@BCDEFGH" is refused: A (0x41) and @ (0x40) differ only in the lowest bit, which
    // the cipher ignores.
    if (engine::TripleDes::KeyProblem(key)) return "its two halves must differ (the lowest bit of each character does not count)";
    return std::nullopt;
}

StudyConfig StudyConfig::Load() {
    StudyConfig cfg;
    auto path = ConfigPath();
    if (auto text = ReadAll(path)) {
        if (auto why = ReadFields(*text, cfg)) {
            engine::Debug::LogError("study configuration " + path.string() + " is unreadable (" + *why +
                                    "); play records are kept but not uploaded");
            // Drops fields read before the fault, so no half configuration is used; the key can
            // still come from the key file.
            cfg = {};
        }
    }
    auto keyFile = ConfigFolder() / "record-key";
    std::optional<std::string> stored = ReadAll(keyFile);
    if (stored) {
        std::string k = *stored;
        while (!k.empty() && (k.back() == '\n' || k.back() == '\r')) k.pop_back();
        // A damaged file matters only without a configured key, so only then is it logged.
        if (!CheckKey(k))
            cfg.localKey = k;
        else if (cfg.key.empty())
            engine::Debug::LogError("the record key file " + keyFile.string() +
                                    " is damaged; play records are not stored");
    }
    if (!cfg.key.empty()) {
        if (auto why = CheckKey(cfg.key)) {
            // There is no fallback to localKey here: a refused study key stops storing, and
            // keyError tells why.
            cfg.keyError = *why;
            cfg.key.clear();
            engine::Debug::LogError("the record key in " + path.string() + " is refused: " + *why +
                                    "; play records are not stored");
        }
        return cfg;
    }
    if (stored) {
        // Empty if the file was damaged. The file is left alone, since a new key could not read
        // records made with the old one.
        cfg.key = cfg.localKey;
        return cfg;
    }
    // No key anywhere: one of our own, made once and readable by the user alone.
    std::error_code ec;
    std::filesystem::create_directories(keyFile.parent_path(), ec);
    std::string k = GenerateKey();
    {
        // With this mask a new file is created for its owner alone, not narrowed afterwards. The
        // mask belongs to the whole process, so it is put back right after the write.
        mode_t old = ::umask(077);
        std::ofstream out(keyFile, std::ios::binary | std::ios::trunc);
        out << k << '\n';
        ::umask(old);
        if (!out) {
            engine::Debug::LogError("cannot keep a record key in " + keyFile.string() + "; play records are not stored");
            return cfg;
        }
    }
    // The mask does not touch a file that already existed; this does.
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    cfg.key = k;
    cfg.localKey = k;
    return cfg;
}
