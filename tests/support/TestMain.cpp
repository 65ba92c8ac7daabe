#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/platform/WorkerThreads.h"

// Every test binary keeps its settings, records and temporary files in a private
// folder, so a run never touches the user's own store, and removes it at exit. A
// child the binary starts for itself (a death test) inherits the folder and leaves
// it to its parent.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::filesystem::path own;
    if (!std::getenv("CABINDRILL_DATA_DIR")) {
        own = std::filesystem::temp_directory_path() / ("cabindrill-test-" + std::to_string(::getpid()));
        auto tmp = own / "tmp";
        std::filesystem::create_directories(tmp);
        ::setenv("CABINDRILL_DATA_DIR", own.c_str(), 1);
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    int result = RUN_ALL_TESTS();
    if (!own.empty()) {
        engine::WorkerThreads::WaitIdle(std::chrono::seconds(10));
        std::error_code ec;
        std::filesystem::remove_all(own, ec);
    }
    return result;
}
