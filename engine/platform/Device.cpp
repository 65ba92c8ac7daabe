/*
 * Gathers facts about the machine from files, system calls and environment variables, and joins
 * them with what the window backend reports. The first Info, SetGraphics or SetScreen fills one
 * process-wide record under its mutex; later calls reuse it, so a locale changed afterwards goes
 * unnoticed. Info hands out a copy. Probes whose source is missing fall back to values such as
 * "Unknown" or 0.
 */
#include "engine/platform/Device.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "engine/core/Settings.h"

namespace engine {
namespace {

std::string Trim(std::string s) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && space(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && space(s[i])) ++i;
    return s.substr(i);
}

// A missing or unreadable file gives an empty string, because getline then leaves the line
// untouched.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

// The value of the first line "key: value" (or KEY=value) of a file with that key.
std::optional<std::string> Field(const char* path, std::string_view key, char separator) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto at = line.find(separator);
        // The line is split at its first separator only, so the value may contain more of them.
        // The key is trimmed before comparing because /proc/cpuinfo pads its keys with tabs.
        if (at == std::string::npos || Trim(line.substr(0, at)) != key) continue;
        std::string value = Trim(line.substr(at + 1));
        // Values in os-release may be quoted. The length check keeps a lone quote from counting as
        // both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

std::string OperatingSystem() {
    std::string name = Field("/etc/os-release", "PRETTY_NAME", '=').value_or("Linux");
    utsname u{};
    if (uname(&u) == 0) name += std::string(" (") + u.sysname + " " + u.release + " " + u.machine + ")";
    return name;
}

std::string Model() {
    std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    // With one part missing, the outer Trim removes the joining space; with both missing, nothing
    // else is left and the model becomes "Unknown".
    std::string model = Trim(vendor + " " + product);
    return model.empty() ? "Unknown" : model;
}

std::string Processor() {
    if (auto name = Field("/proc/cpuinfo", "model name", ':')) return *name;
    utsname u{};
    return uname(&u) == 0 ? u.machine : "Unknown";
}

int MemoryMB() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, so the byte count does not overflow where long has 32 bits.
    // 4194304 pages of 4096 bytes give 16384.
    return pages > 0 && size > 0 ? int((long long)pages * size / (1024 * 1024)) : 0;
}

std::string MachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = FirstLine(path);
        if (!id.empty()) return id;
    }
    // Containers may lack both; the host name and user still tell machines apart.
    char host[256] = {};
    // One byte less than the zeroed buffer, so even a cut-off name ends in a null. On this path
    // the device identifier changes whenever the host name or the user does.
    gethostname(host, sizeof host - 1);
    return std::string(host) + "/" + std::to_string(getuid());
}

std::string SystemLocale() {
    // The C library's own precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A
    // variable set to nothing counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
}

struct Store {
    std::mutex mutex;
    std::optional<DeviceInfo> info;
};

Store& TheStore() {
    static Store s;
    return s;
}

// The caller must hold s.mutex, and keep it while using the returned reference: neither the check
// nor the filling locks by itself.
DeviceInfo& Loaded(Store& s) {
    if (!s.info) {
        DeviceInfo d;
        d.uniqueIdentifier = Device::IdentifierFromMachineId(MachineId());
        d.operatingSystem = OperatingSystem();
        d.model = Model();
        d.processor = Processor();
        d.memoryMB = MemoryMB();
        d.systemLanguage = Device::LanguageOfLocale(SystemLocale());
        s.info = std::move(d);
    }
    return *s.info;
}

}  // namespace

DeviceInfo Device::Info() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return Loaded(s);
}

std::filesystem::path Device::PersistentDataFolder() { return Settings::DataFolder(); }

void Device::SetGraphics(std::string deviceName, int memoryMB, std::string api) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // Loading comes first even if nobody has asked for Info yet; a record filled later would
    // replace the graphics fields with their defaults.
    DeviceInfo& d = Loaded(s);
    d.graphicsDeviceName = std::move(deviceName);
    d.graphicsMemoryMB = memoryMB;
    d.graphicsApi = std::move(api);
}

void Device::SetScreen(int width, int height, float dpi) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    DeviceInfo& d = Loaded(s);
    d.screenWidth = width;
    d.screenHeight = height;
    d.screenDpi = dpi;
}

std::string Device::LanguageOfLocale(std::string_view locale) {
    static const std::pair<const char*, const char*> names[] = {
        {"ar", "Arabic"},     {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},
        {"en", "English"},    {"es", "Spanish"},   {"fi", "Finnish"},    {"fr", "French"},    {"he", "Hebrew"},
        {"hu", "Hungarian"},  {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},
        {"nb", "Norwegian"},  {"nl", "Dutch"},     {"no", "Norwegian"},  {"pl", "Polish"},    {"pt", "Portuguese"},
        {"ro", "Romanian"},   {"ru", "Russian"},   {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},
        {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"zh", "Chinese"},
    };
    std::string code;
    for (char c : locale) {
        // "pt_BR.UTF-8" stops at the underscore and leaves "pt". The plain "C" locale and an empty
        // one match no entry and end as "Unknown".
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (auto [iso, name] : names)
        if (code == iso) return name;
    return "Unknown";
}

// The same machine id gives the same result each time. Changing the purpose text or the length
// kept would give every machine a new identifier.
std::string Device::IdentifierFromMachineId(std::string_view machineId) {
    // Keyed by the machine id over a name of the game's own, so the result cannot be
    // turned back into the id nor matched with what other programs derive from it.
    static constexpr std::string_view purpose = "cabindrill device identifier";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), machineId.data(), int(machineId.size()), reinterpret_cast<const unsigned char*>(purpose.data()),
         purpose.size(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // SHA-256 yields 32 bytes, and the first 16 fill the 32 hex digits kept. The high half of a
    // byte comes first, so 0xA7 is written as "a7".
    for (unsigned int i = 0; i < length && out.size() < 32; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace engine
