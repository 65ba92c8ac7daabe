/*
 * Repoints the engine's shared resource root at a private folder for the object's lifetime, so
 * objects must not overlap.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Resources.h"

// A throw-away assets folder for one test; the real one comes back afterwards.
class TempAssets {
public:
    TempAssets() {
        // The process id separates binaries run in parallel, the counter objects within one.
        root_ = std::filesystem::temp_directory_path() /
                ("cabindrill-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_);
        engine::Resources::SetRoot(root_);
    }
    ~TempAssets() {
        engine::Resources::SetRoot({});
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        auto p = root_ / relative;
        // The stream creates no folders: "a/b.txt" needs "a" first.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    const std::filesystem::path& root() const { return root_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
};
