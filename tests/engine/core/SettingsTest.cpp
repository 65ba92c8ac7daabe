#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using namespace engine;

TEST(SettingsTest, ValuesPersistAcrossReloads) {
    Settings::DeleteAll();
    Settings::SetInt("IntSensitivity", 50);
    Settings::SetFloat("LV1BestTimeScore", 95.5f);
    Settings::SetString("Language", "Italiano");
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("IntSensitivity", -1), 50);
    EXPECT_FLOAT_EQ(Settings::GetFloat("LV1BestTimeScore"), 95.5f);
    EXPECT_EQ(Settings::GetString("Language"), "Italiano");
    // Absent keys and keys of another type answer the reader's default.
    EXPECT_EQ(Settings::GetInt("Missing", 7), 7);
    EXPECT_EQ(Settings::GetInt("Language", 3), 3);
    EXPECT_FALSE(std::filesystem::exists(Settings::StorePath().string() + ".tmp"));
}

TEST(SettingsTest, CorruptStoreIsSetAsideAndDefaultsUsed) {
    Settings::DeleteAll();
    Settings::Save();
    {
        std::ofstream out(Settings::StorePath(), std::ios::trunc);
        out << "{ not json";
    }
    LogCapture log;
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("IntSensitivity", 50), 50);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("unreadable"));
    auto aside = Settings::StorePath().string() + ".corrupt";
    ASSERT_TRUE(std::filesystem::exists(aside));
    std::ifstream kept(aside);
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "{ not json");
    std::filesystem::remove(aside);
}
