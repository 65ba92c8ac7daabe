/*
 * Records the links the program asks to open, passes acceptable ones to the desktop's opener, and
 * keeps the quit request. One process-wide state holds it all: a mutex guards the list and the
 * launch switch, while the quit flag is atomic so that it can be polled without the lock. OpenUrl
 * records first, checks second and launches last, so a refused address still appears in
 * OpenedUrls.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"
#include "engine/platform/WorkerThreads.h"

extern char** environ;

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> opened;
    bool launch = false;
    std::atomic<bool> quit{false};
};

State& TheState() {
    static State s;
    return s;
}

bool Launchable(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    bool control = std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    return scheme && !control;
}

void Launch(const std::string& url) {
    // No shell in between: the address is one argument, whatever it holds.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (err != 0) {
        Debug::LogWarning("cannot open a link: xdg-open did not start (error " + std::to_string(err) + ")");
        return;
    }
    // An exited child stays a zombie until it is waited for. The wait blocks for as long as
    // xdg-open runs, so it gets a thread and the caller returns at once.
    WorkerThreads::Start([pid] { waitpid(pid, nullptr, 0); }, "link opener");
}

}  // namespace

void Application::OpenUrl(const std::string& url) {
    State& s = TheState();
    bool launch;
    {
        std::lock_guard lock(s.mutex);
        s.opened.push_back(url);
        // Copied under the lock, so that logging and starting the process happen without holding
        // it.
        launch = s.launch;
    }
    if (!Launchable(url)) {
        Debug::LogWarning("refused to open '" + url + "': only http, https and mailto links are opened");
        return;
    }
    if (launch) Launch(url);
}

std::vector<std::string> Application::OpenedUrls() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.opened;
}

void Application::SetLaunchUrls(bool on) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.launch = on;
}

void Application::Quit() { TheState().quit = true; }

bool Application::QuitRequested() { return TheState().quit; }

void Application::ResetRecorded() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.opened.clear();
    s.quit = false;
}

}  // namespace engine
