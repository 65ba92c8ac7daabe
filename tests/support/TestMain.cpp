#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Every test binary keeps its settings and records in a private data folder, so a
// run never touches the user's own store.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("CABINDRILL_DATA_DIR")) {
        auto dir = std::filesystem::temp_directory_path() / ("cabindrill-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("CABINDRILL_DATA_DIR", dir.c_str(), 1);
    }
    return RUN_ALL_TESTS();
}
