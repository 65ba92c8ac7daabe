/*
 * Checks what the engine reports about the machine it runs on. Locale names map to language names,
 * and the machine id is turned into a stable identifier. Info gathers hardware facts together with
 * the graphics and screen values handed in through the setters.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "engine/core/Settings.h"
#include "engine/platform/Device.h"

using namespace engine;

TEST(Device, LanguageFromLocale) {
    // Separator, case, encoding and modifier must not matter: zh_CN.GB18030 and zh-TW both give
    // Chinese, and FR gives French. Locales without a known language give Unknown.
    std::pair<const char*, const char*> cases[] = {
        {"it_IT.UTF-8", "Italian"}, {"en_GB.UTF-8", "English"}, {"zh_CN.GB18030", "Chinese"},
        {"zh-TW", "Chinese"},       {"de_DE@euro", "German"},    {"FR", "French"},
        {"C.UTF-8", "Unknown"},     {"POSIX", "Unknown"},        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (auto [locale, language] : cases) EXPECT_EQ(Device::LanguageOfLocale(locale), language) << locale;
}

TEST(Device, IdentifierIsStableAndHidesTheMachineId) {
    const std::string machine = "4f3c2a1b0e9d8c7b6a5f4e3d2c1b0a99";
    std::string id = Device::IdentifierFromMachineId(machine);
    EXPECT_EQ(id, Device::IdentifierFromMachineId(machine));
    // Differs from the first id in its last digit only, 8 instead of 9.
    EXPECT_NE(id, Device::IdentifierFromMachineId("4f3c2a1b0e9d8c7b6a5f4e3d2c1b0a98"));
    ASSERT_EQ(id.size(), 32u);
    for (char c : id) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << id;
    EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
}

TEST(Device, InfoFromThisMachine) {
    DeviceInfo d = Device::Info();
    EXPECT_EQ(d.uniqueIdentifier.size(), 32u);
    EXPECT_EQ(Device::UniqueIdentifier(), d.uniqueIdentifier);
    std::ifstream machineId("/etc/machine-id");
    std::string raw;
    // A machine without a readable id skips this comparison, but still needs a 32-character
    // identifier.
    if (std::getline(machineId, raw) && !raw.empty()) {
        EXPECT_EQ(d.uniqueIdentifier, Device::IdentifierFromMachineId(raw));
        EXPECT_NE(d.uniqueIdentifier, raw);
    }
    EXPECT_FALSE(d.operatingSystem.empty());
    EXPECT_FALSE(d.processor.empty());
    EXPECT_FALSE(d.model.empty());
    EXPECT_GT(d.memoryMB, 0);
    EXPECT_EQ(Device::PersistentDataFolder(), Settings::DataFolder());

    Device::SetGraphics("Test GPU", 2048, "OpenGL 3.3");
    Device::SetScreen(1280, 720, 96);
    // Info returns a value, so it is fetched again to see what the setters changed.
    d = Device::Info();
    EXPECT_EQ(d.graphicsDeviceName, "Test GPU");
    EXPECT_EQ(d.graphicsMemoryMB, 2048);
    EXPECT_EQ(d.graphicsApi, "OpenGL 3.3");
    EXPECT_EQ(d.screenWidth, 1280);
    EXPECT_EQ(d.screenHeight, 720);
}
