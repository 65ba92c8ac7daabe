#pragma once
#include <string>
#include <vector>

namespace engine {

// The program as the operating system sees it: web and mail links handed to the
// desktop, and the request to quit.
class Application {
public:
    // Every address is recorded; it reaches the desktop's opener (xdg-open) only once
    // launching is switched on, which the windowed program does and tests never do.
    // Only http, https and mailto addresses are launched; others are refused with a
    // log line.
    static void OpenUrl(const std::string& url);
    static std::vector<std::string> OpenedUrls();
    static void SetLaunchUrls(bool on);

    // Asks the program to end; its main loop stops once it sees the request.
    static void Quit();
    static bool QuitRequested();

    // True only inside an authoring environment; this program never runs in one.
    static bool InAuthoringEnvironment() { return false; }

    // Forgets the recorded addresses and the quit request (tests).
    static void ResetRecorded();
};

}  // namespace engine
