#pragma once
#include <string_view>

namespace engine {
class GameObject;
}

// The objects that keep a generated mission's scenario across scene loads, found by
// their component's registered name (the generator's classes live in their own folder).
namespace MissionHolders {

inline constexpr std::string_view GeneratorEditor = "BrimlowUI";
inline constexpr std::string_view EditorScenario = "BrimlowEditorScenario";
inline constexpr std::string_view RandomGenerator = "BrimlowRandom";

// The object of the first live component of that type, or null.
engine::GameObject* Find(std::string_view typeName);

}  // namespace MissionHolders
