/*
 * Keeps the settings in one in-memory map that is filled from a JSON file on first use and written
 * back by Save. The public calls that touch the map lock the store's mutex, and all of them but
 * DeleteAll go through LoadLocked, so no caller has to load first. Changes stay in memory until
 * Save, which writes a temporary file and renames it over the old one. How the load went decides
 * what Save may do: a file that could not be read blocks it, while a damaged one is moved aside
 * and may be replaced.
 */
#include "engine/core/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

// The mutex guards the other three members. With loaded true, an empty map means there are no
// settings, not that the file is still to be read.
struct Store {
    std::mutex mutex;
    bool loaded = false;
    bool unread = false;  // the file exists but could not be read
    std::map<std::string, Value> values;
};

// Built on first use, so settings also work from the constructors of other static objects.
Store& TheStore() {
    static Store s;
    return s;
}

// Keeps an unreadable store file for inspection instead of overwriting it.
void SetAside(const std::filesystem::path& path) {
    std::error_code ec;
    auto aside = path;
    aside += ".corrupt";
    // Earlier copies are kept: the first is settings.json.corrupt, the next
    // settings.json.corrupt.1, then .2. The error_code forms are used so that a failure here does
    // not throw into a simple read of a setting.
    for (int i = 1; std::filesystem::exists(aside, ec); ++i) {
        aside = path;
        aside += ".corrupt." + std::to_string(i);
    }
    std::filesystem::rename(path, aside, ec);
}

// The whole file; the errno of a failure (no permission, a folder), 0 on success.
int ReadFile(const std::filesystem::path& path, std::string& out) {
    // Opening a folder for reading can succeed; it is the read that fails then, and its errno is
    // returned in the same way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the call before any data came; that is no error, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may change errno.
            int error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0) break;
        out.append(chunk, std::size_t(n));
    }
    ::close(fd);
    return 0;
}

// One entry of the file; the reason when it cannot be read.
std::optional<std::string> ReadEntry(const nlohmann::json& entry, Value& out) {
    // Answers with nothing on success, so a value in the result means failure. out is written just
    // when the entry is good.
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) return "it has no type and value";
    const auto& type = entry["type"];
    const auto& value = entry["value"];
    if (type == "int") {
        // 3000000000 is whole but above the int limit of 2147483647, and 3.0 is stored by the JSON
        // library as a floating value; both are refused.
        if (!value.is_number_integer() || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max())
            return "its value is not a whole number";
        out = value.get<int>();
    } else if (type == "float") {
        // A value that is no number becomes NAN, so one check covers it. The check is made on the
        // float: 1e300 is finite as a double but too large for a float. A whole number such as 2
        // is accepted.
        double d = value.is_number() ? value.get<double>() : NAN;
        if (!std::isfinite(float(d))) return "its value is not a finite number";
        out = float(d);
    } else if (type == "string") {
        if (!value.is_string()) return "its value is not a text";
        out = value.get<std::string>();
    } else {
        return "its type is not int, float or string";
    }
    return std::nullopt;
}

// The caller must hold the mutex; it is not recursive, so locking it here again would hang.
void LoadLocked(Store& s) {
    if (s.loaded) return;
    // Set before reading, so a failed load is not tried and reported again on each access.
    s.loaded = true;
    s.unread = false;
    s.values.clear();
    auto path = Settings::StorePath();
    std::error_code ec;
    // No file is the normal first start: the map stays empty and unread stays false, so Save may
    // create the file.
    if (!std::filesystem::exists(path, ec)) return;
    std::string text;
    if (int error = ReadFile(path, text)) {
        // Not a damaged store: it stays where it is, and is not replaced by this run's.
        s.unread = true;
        Debug::LogError("settings store " + path.string() + " cannot be read (" + std::strerror(error) +
                        "); the game starts with default settings and leaves the file as it is");
        return;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
        // Thrown to share the handling of a parse error: valid JSON such as a list is no store
        // either.
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
    } catch (const std::exception& e) {
        // unread stays false here, so after the damaged file is moved a later Save can write a new
        // one.
        SetAside(path);
        Debug::LogError("settings store " + path.string() + " is unreadable (" + e.what() +
                        "); it was kept aside and the game starts with default settings");
        return;
    }
    // One bad entry costs that entry only.
    for (auto& [key, entry] : j.items()) {
        Value v;
        if (auto why = ReadEntry(entry, v))
            Debug::LogWarning("settings store " + path.string() + ": entry '" + key + "' is dropped: " + *why);
        else
            s.values[key] = std::move(v);
    }
}

// Types are not converted: asking for a float where an int is stored gives the default, just as a
// missing key does.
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
    // Loads first, because a load after the change would clear the map and lose the new value. The
    // old entry is replaced whatever its type was.
    LoadLocked(s);
    s.values[key] = std::move(value);
}

}  // namespace

int Settings::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
float Settings::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
std::string Settings::GetString(const std::string& key, const std::string& d) { return Get<std::string>(key, d); }
void Settings::SetInt(const std::string& key, int v) { Set<int>(key, v); }
void Settings::SetFloat(const std::string& key, float v) {
    // The file could not hold it, and the value is a fault of its caller's.
    if (!std::isfinite(v)) {
        Debug::LogWarning("setting " + key + " = " + std::to_string(v) + " is refused: not a finite number");
        return;
    }
    Set<float>(key, v);
}
void Settings::SetString(const std::string& key, const std::string& v) { Set<std::string>(key, v); }

// True for a value of any type, so a getter of another type may still return its default for this
// key.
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
    // Marks the store as loaded without reading it; otherwise the next access would bring the
    // deleted values back from the file.
    s.loaded = true;
    s.values.clear();
}

// Holds the lock until the file is in place, so other threads using settings wait for the write.
// On failure the values stay in memory and Save can be called again.
bool Settings::Save() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    // Starts as an object so that an empty store is written as {}; a default JSON value would be
    // null, which the next load refuses.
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
    if (s.unread) {
        Debug::LogError("settings store " + path.string() + " was not read, so it is not replaced");
        return false;
    }
    std::error_code ec;
    // Its error is not looked at, since a missing folder makes mkstemp fail and that is reported.
    std::filesystem::create_directories(path.parent_path(), ec);
    // A temporary file of this write alone: other instances may be saving too.
    std::string tmp = path.string() + ".tmp.XXXXXX";
    // Fills in the X characters in place, so tmp then holds the real name. The file lies in the
    // same folder as the store, because a rename is a single step only within one file system.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        Debug::LogError("cannot write the settings store beside " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    std::string text = j.dump(2) + "\n";
    bool written = true;
    // write may take less than asked for: of 5000 bytes it may store 4096, and the next round
    // sends the other 904. A result of 0 counts as failure, so the loop cannot spin without
    // progress.
    for (std::size_t done = 0; written && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += std::size_t(n);
    }
    // close stands first so that it runs even after a failed write. It can itself report a late
    // write error, which must keep the file from replacing the store.
    written = ::close(fd) == 0 && written;
    // mkstemp makes it readable by its owner alone: the store is the user's own.
    if (!written) {
        Debug::LogError("cannot write the settings store " + tmp);
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // Readers see either the old file or the complete new one, never a half-written store.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Debug::LogError("cannot replace the settings store " + path.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The first variable that is set and not empty decides; an empty one is treated as unset. With
// none of them the system's temporary folder is used.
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
    // Unsaved changes are lost, as LoadLocked clears the map before it reads. The unread mark is
    // judged anew too, so Save works again once the file can be read.
    s.loaded = false;
    LoadLocked(s);
}

}  // namespace engine
