#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The small documents of our own next to these tests (also the fuzzer's seeds).
// The tests' folder sits beside the assets that ctest names; a compiler cache may leave
// __FILE__ relative to a build folder.
inline std::filesystem::path SampleFolder() {
    if (const char* assets = std::getenv("CABINDRILL_ASSETS"))
        return std::filesystem::path(assets).parent_path() / "tests" / "game" / "scenario" / "documents";
    return std::filesystem::path(__FILE__).parent_path() / "documents";
}

inline std::string SampleText(const std::string& name) {
    std::ifstream in(SampleFolder() / (name + ".xml"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << "missing sample " << name;
    return text.str();
}

// The text with its first `from` replaced; a missing `from` fails the test, so an edit
// that no longer applies cannot pass silently.
inline std::string Edited(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "not in the sample: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
