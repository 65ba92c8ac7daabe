/*
 * Checks which links get opened and how quitting is reported. The fixture puts its own xdg-open
 * script first on the PATH, so a launched link ends up in a marker file instead of a browser.
 * OpenUrl calls are compared both with the recorded list and with that file, which is read only
 * after the worker threads are idle. The recorded state is static and shared between tests, so it
 * is reset before and after each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/WorkerThreads.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Puts a stand-in xdg-open first on the PATH that writes its argument to a file.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetRecorded();
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("cabindrill-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        marker_ = dir_ / "opened";
        std::ofstream script(dir_ / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker_.string() << "'\n";
        // Closed before use, so the whole script is on disk when a launch runs it.
        script.close();
        fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        Application::SetLaunchUrls(false);
        Application::ResetRecorded();
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    // Without a launch there is no marker file, the stream fails to open and the result is an
    // empty string.
    std::string Opened() {
        EXPECT_TRUE(WorkerThreads::WaitIdle(std::chrono::seconds(10)));
        std::ifstream in(marker_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_, marker_;
    std::string oldPath_;
};

}  // namespace

TEST_F(ApplicationTest, LinksAreRecordedAndNotLaunchedByDefault) {
    Application::OpenUrl("https://example.org/store");
    Application::OpenUrl("mailto:feedback@example.org?subject=Hi%20there&body=");
    EXPECT_EQ(Application::OpenedUrls(),
              (std::vector<std::string>{"https://example.org/store", "mailto:feedback@example.org?subject=Hi%20there&body="}));
    EXPECT_EQ(Opened(), "");
}

TEST_F(ApplicationTest, LaunchPassesTheAddressAsOneArgument) {
    Application::SetLaunchUrls(true);
    // A shell parsing this would act on the &, quotes, $( ) and semicolon; an exact match shows
    // that the text arrived untouched.
    const std::string url = "https://example.org/a?b=1&c='$(touch x)';d";
    Application::OpenUrl(url);
    EXPECT_EQ(Opened(), url);
}

TEST_F(ApplicationTest, OtherSchemesAreRefused) {
    Application::SetLaunchUrls(true);
    LogCapture log;
    for (const char* url : {"file:///etc/passwd", "-h", "javascript:alert(1)", "https://x.org/\nfile:///etc"})
        Application::OpenUrl(url);
    // Refused addresses are recorded too: the list holds what was asked for, not what was
    // launched.
    EXPECT_EQ(Application::OpenedUrls().size(), 4u);
    EXPECT_TRUE(log.Contains("refused to open 'file:///etc/passwd'"));
    EXPECT_EQ(Opened(), "");
}

TEST_F(ApplicationTest, QuitIsARequest) {
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    Application::ResetRecorded();
    EXPECT_FALSE(Application::QuitRequested());
}
