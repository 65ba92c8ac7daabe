#pragma once
#include <string>

// The levels of the menu's carousel: 0 the boarding tutorial, 1 to 6 the scripted
// levels, 7 a generated mission, 8 the level editor.
struct MenuLevel {
    const char* scene;
    const char* planeText;    // the loading page's aircraft line
    const char* description;  // the loading page's description
    const char* map;          // the one map image kept visible ("Base/MapImage320")
};

namespace LevelTable {

inline constexpr int NumOfLevels = 9;
inline constexpr int GeneratedMission = 7;
inline constexpr int LevelEditor = 8;
inline constexpr const char* MenuScene = "DM_Menu_Mobile";
inline constexpr const char* GeneratorTemplate = "Prefabs/BrimlowRandom";

// Levels outside 0 to 8 give level 0's row.
const MenuLevel& Level(int level);
// The scene a level plays in, and whether this build has it (and, for the generated
// mission, the generator that draws it): a missing level cannot be started.
bool Available(int level);

// Whole minutes, "m ", the remaining seconds in two digits and "s": 125 gives "2m 05s".
std::string MinutesSeconds(int seconds);

}  // namespace LevelTable
