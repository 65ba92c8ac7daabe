/*
 * Exercises the settings store in memory and on disk. Setters change memory, Save writes the store
 * file and Reload reads it back, so a value asked for after Reload has made the trip through the
 * file. The store is shared by the whole process, so each test starts with DeleteAll and cleans up
 * files that would disturb the others. Damaged, unreadable and concurrently written stores are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
    // A finished save must leave no temporary file beside the store.
    EXPECT_FALSE(std::filesystem::exists(Settings::StorePath().string() + ".tmp"));
}

TEST(SettingsTest, CorruptStoreIsSetAsideAndDefaultsUsed) {
    Settings::DeleteAll();
    Settings::Save();
    {
        // The inner block closes the stream, so the text is on disk before Reload reads it.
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
    // Other tests assert that no such file exists, so it must not stay behind.
    std::filesystem::remove(aside);
}

TEST(SettingsTest, NonFiniteFloatsAreRefusedAndABadEntryCostsOnlyItself) {
    Settings::DeleteAll();
    Settings::SetFloat("IntSensitivity", 0.7f);
    LogCapture log;
    // Each refused value logs one line and leaves the earlier 0.7 in place. JSON has no notation
    // for NaN or infinity, so such a value could not be stored as a number.
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) Settings::SetFloat("IntSensitivity", bad);
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_FLOAT_EQ(Settings::GetFloat("IntSensitivity"), 0.7f);
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_FLOAT_EQ(Settings::GetFloat("IntSensitivity"), 0.7f);

    // A store written by hand or by an older build: each bad entry goes, the rest stays.
    std::ofstream(Settings::StorePath(), std::ios::trunc) << R"({
        "Language": {"type": "string", "value": "Italiano"},
        "NullFloat": {"type": "float", "value": null},
        "HugeFloat": {"type": "float", "value": 1e300},
        "TextInt": {"type": "int", "value": "50"},
        "HugeInt": {"type": "int", "value": 1e20},
        "FloatInt": {"type": "int", "value": 2.5},
        "NumberText": {"type": "string", "value": 3},
        "NoType": {"value": 3},
        "OddType": {"type": "bool", "value": true},
        "Bare": 7,
        "LV1BestTimeScore": {"type": "int", "value": 95}
    })";
    // Drops the three refusals above, so that the count of nine below covers this reload alone.
    // The stream was a temporary and closed at the end of its statement.
    log.Clear();
    Settings::Reload();
    EXPECT_EQ(Settings::GetString("Language"), "Italiano");
    EXPECT_EQ(Settings::GetInt("LV1BestTimeScore"), 95);
    // Kind and range both count: 1e300 exceeds a float, 1e20 an int, 2.5 is not whole, "50" is a
    // text, and bool is not an accepted type.
    for (const char* dropped :
         {"NullFloat", "HugeFloat", "TextInt", "HugeInt", "FloatInt", "NumberText", "NoType", "OddType", "Bare"}) {
        EXPECT_FALSE(Settings::HasKey(dropped)) << dropped;
        EXPECT_TRUE(log.Contains(std::string("'") + dropped + "'")) << dropped;
    }
    EXPECT_EQ(log.Lines().size(), 9u);
    // Bad entries do not make the file corrupt, so it is not set aside as a whole.
    EXPECT_FALSE(std::filesystem::exists(Settings::StorePath().string() + ".corrupt"));
}

TEST(SettingsTest, ConcurrentInstancesNeverLoseTheStore) {
    Settings::DeleteAll();
    Settings::SetString("Language", "Italiano");
    ASSERT_TRUE(Settings::Save());
    // Other runs of the game, saving at the same moment.
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        // Each child inherits the settings in memory, Language included, and then saves 200 times
        // to the same store as its siblings.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither returns into the test runner nor runs the
        // parent's exit handlers.
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < 200; ++i) {
                Settings::SetInt("Counter", i);
                // Save stands first, so it is still called after an earlier failure.
                ok = Settings::Save() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by a signal counts as a failure too, not just a failed save.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Settings::Reload();
    EXPECT_EQ(Settings::GetString("Language"), "Italiano");
    // Each child's last save writes 199, so the result is the same whichever child finishes last.
    EXPECT_EQ(Settings::GetInt("Counter"), 199);
    // Searches for the beginning of the name, so temporary files with a further suffix are found
    // too.
    for (auto& entry : std::filesystem::directory_iterator(Settings::StorePath().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("settings.json.tmp"), std::string::npos) << entry.path();
}

TEST(SettingsTest, UnreadableStoreIsReportedAsSuchAndLeftInPlace) {
    Settings::DeleteAll();
    auto path = Settings::StorePath();
    // A store file left at this path would keep the folder from being created.
    std::filesystem::remove_all(path);
    // A folder in its place is unreadable whoever runs the test, as root too.
    std::filesystem::create_directories(path);
    LogCapture log;
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("IntSensitivity", 50), 50);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("cannot be read (Is a directory)")) << log.Lines()[0];
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".corrupt"));
    // This run's settings do not replace what it could not read.
    Settings::SetInt("IntSensitivity", 60);
    EXPECT_FALSE(Settings::Save());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Removing the folder and reloading ends the refusal to save, so later tests in this process
    // start from a usable store.
    std::filesystem::remove_all(path);
    Settings::Reload();
}
