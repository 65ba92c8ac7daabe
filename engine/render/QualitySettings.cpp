/*
 * Holds the table of quality levels and the index in use. Choosing a level copies its bias into
 * the public lodBias, which the render pass reads when it picks each group's level of detail.
 */
#include "engine/render/QualitySettings.h"

#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
// The desktop levels first, then the two the phone settings page switches between:
// 7 (high) and 8 (low).
constexpr int kDefaultLevel = 7;
}  // namespace

QualitySettings::QualitySettings()
    : levels_{{"Fastest", 0.3f},      {"Fast", 0.4f},         {"Simple", 0.7f},
              {"Good", 1.0f},         {"Beautiful", 1.5f},    {"Fantastic", 2.0f},
              {"Mobile Medium", 0.7f}, {"Mobile High", 1.0f}, {"Mobile Low", 0.5f}},
      level_(kDefaultLevel) {
    lodBias = levels_[std::size_t(level_)].lodBias;
}

std::vector<std::string> QualitySettings::names() const {
    std::vector<std::string> out;
    for (auto& l : levels_) out.push_back(l.name);
    return out;
}

bool QualitySettings::SetQualityLevel(int index) {
    // The size is cast to int to keep the comparison signed; indices 0 to 8 pass. A refused one
    // leaves level and bias as they were.
    if (index < 0 || index >= int(levels_.size())) {
        Debug::LogError("No quality level " + std::to_string(index) + " (there are " +
                        std::to_string(levels_.size()) + ")");
        return false;
    }
    level_ = index;
    // Replaces a bias set by hand, even when the level chosen is the current one.
    lodBias = levels_[std::size_t(index)].lodBias;
    return true;
}

QualitySettings& QualitySettings::Current() { return RenderWorld::Current().quality; }

}  // namespace engine
