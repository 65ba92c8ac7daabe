// Any bytes as a scene file: the objects are built into a world that then steps a few
// frames. Bad input may only be reported (each report naming its file); a crash, a
// hang, a leak or undefined behaviour stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    engine::LogCapture quiet;
    engine::World world(1);
    auto result = engine::SceneFile::Build(doc, "fuzz", nullptr, nullptr);
    for (auto& e : result.errors)
        if (e.find(": ") == std::string::npos || e.find(": ") == 0) {
            std::fprintf(stderr, "an error without its source: %s\n", e.c_str());
            std::abort();
        }
    for (int i = 0; i < 3; ++i) world.Step(0.02);
    return 0;
}
