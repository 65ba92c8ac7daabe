#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct DeviceInfo {
    // Stable for this machine and this game, derived one way from the machine's id so
    // that the id itself never leaves the machine.
    std::string uniqueIdentifier;
    std::string operatingSystem;  // "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)"
    std::string model;            // maker and product from the firmware tables, else "Unknown"
    std::string processor;        // the processor's model name
    int memoryMB = 0;
    // Unknown until a window backend opens a graphics context and reports them.
    std::string graphicsDeviceName = "None";
    int graphicsMemoryMB = 0;
    std::string graphicsApi = "None";
    // English name of the user's language ("English", "Italian", "Chinese", ...), "Unknown"
    // when the locale names none.
    std::string systemLanguage = "Unknown";
    // Set by the window backend; 0 without a screen.
    int screenWidth = 0;
    int screenHeight = 0;
    float screenDpi = 0;
};

// What the game may learn about the machine it runs on. Read from the operating
// system on first use; thread-safe.
class Device {
public:
    static DeviceInfo Info();
    static std::string UniqueIdentifier() { return Info().uniqueIdentifier; }
    // The application's persistent data folder (see Settings::DataFolder).
    static std::filesystem::path PersistentDataFolder();

    // Filled in by the window backend.
    static void SetGraphics(std::string deviceName, int memoryMB, std::string api);
    static void SetScreen(int width, int height, float dpi);

    // Exposed for tests.
    static std::string LanguageOfLocale(std::string_view locale);  // "it_IT.UTF-8" -> "Italian"
    static std::string IdentifierFromMachineId(std::string_view machineId);
};

}  // namespace engine
