#pragma once
#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
    std::string name;
    float lodBias = 1;  // the detail bias the level starts with
};

// The rendering quality levels and the global detail bias (QualitySettings::lodBias)
// that every level-of-detail group scales its choice by.
class QualitySettings {
public:
    QualitySettings();

    // Above 1 keeps detailed levels farther away, below 1 drops them sooner; 0 shows only
    // levels whose height is 0.
    float lodBias = 1;

    const std::vector<QualityLevel>& levels() const { return levels_; }
    std::vector<std::string> names() const;
    int GetQualityLevel() const { return level_; }
    // Switches level and takes its detail bias; an index outside the table is refused
    // with an error line.
    bool SetQualityLevel(int index);

    // Those of the current world.
    static QualitySettings& Current();

private:
    std::vector<QualityLevel> levels_;
    int level_;
};

}  // namespace engine
