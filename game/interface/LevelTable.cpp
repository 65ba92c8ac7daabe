/*
 * A fixed table holds one row per menu level, read through a bounds-checked index, and a level
 * counts as available when its scene exists and, for the generated mission, its generator template
 * too. The editor's row has empty texts because its load skips the loading page.
 */
#include "game/interface/LevelTable.h"

#include <array>
#include <cstdio>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace LevelTable {

namespace {
constexpr const char* A320 = "客机 A320";
constexpr const char* B777 = "波音 777";
constexpr const char* E145 = "巴西航空 145";

constexpr std::array<MenuLevel, NumOfLevels> kLevels{{
    {"DM00_Tutorial_A320", A320, "登机中...", "Base/MapImage320"},
    {"DM01_Overrun_777", B777, "跑道超限和火灾", "Base/MapImage777"},
    {"DM02_UnplannedDitching_A320", A320, "严重鸟击后紧急水上降落", "Base/MapImage320"},
    {"DM03_AFatalEncounter", B777, "飞机侵入跑道后发生地面碰撞", "Base/MapImage777"},
    {"DM04_Survivor", A320, "无控制发动机故障后快速减压迫降", "Base/MapImage320"},
    {"DM05_RejectedTakeOff", E145, "轮胎爆裂后起飞被拒绝", "Base/MapImage145"},
    {"DM06_CabinSmoke", E145, "最后进场时机舱内烟雾", "Base/MapImage145"},
    {"AirbusA320", A320, "自动生成新的疏散任务。。。", "Base/MapImage320"},
    {"LevelEditor", "", "", ""},
}};
}  // namespace

const MenuLevel& Level(int level) { return kLevels[std::size_t(level >= 0 && level < NumOfLevels ? level : 0)]; }

bool Available(int level) {
    // The range test comes first because Level turns a bad number into row 0, which would report
    // the tutorial's scene instead.
    if (level < 0 || level >= NumOfLevels || !engine::SceneManager::Exists(Level(level).scene)) return false;
    return level != GeneratedMission || engine::Resources::Locate(GeneratorTemplate, {".json"}).has_value();
}

std::string MinutesSeconds(int seconds) {
    char buf[32];
    // Minutes are not carried into hours: 3725 gives "62m 05s".
    std::snprintf(buf, sizeof buf, "%dm %02ds", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace LevelTable
