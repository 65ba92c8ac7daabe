#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "game/scenario/BrimlowScenarioType.h"

// The fire and smoke a mission can have, named as the level editor names them, and the
// usable-exit count that decides how full the cabin may be. Shared by the random
// generator and the level editor.
class BrimlowDangerPresets {
public:
    // A source spreads from [from, to] % of the cabin length to all of it over `seconds`.
    struct Source {
        double from = 0;
        double to = 0;
        double seconds = 0;
    };
    struct Preset {
        std::optional<Source> fire;
        std::optional<Source> smoke;
    };

    static constexpr const char* kFireAndSmokeFromHeadToTail = "FireAndSmokeFromHeadToTail";
    static constexpr const char* kFireAndSmokeFromTailToHead = "FireAndSmokeFromTailToHead";
    static constexpr const char* kFireAndSmokeFromWingsToHeadAndTail = "FireAndSmokeFromWingsToHeadAndTail";
    static constexpr const char* kSmokeFromHeadToTail = "SmokeFromHeadToTail";
    static constexpr const char* kSmokeFromTailToHead = "SmokeFromTailToHead";
    static constexpr const char* kNone = "None";

    // The named preset; "FireAndSmokeFromHeadToTail" reaches further into the cabin when
    // the head burns and is not broken, smoke alone lasts longer on the river. An unknown
    // name is "None".
    static Preset Find(std::string_view name, bool headBurnsUnbroken, bool onRiver);
    // The random generator's own variant when both engines burn.
    static Preset BothEngines();
    // A new danger with at most one fire and one smoke source (absent lists for none).
    static Schemas::Ptr<Schemas::BrimlowDangerType> MakeDanger(const Preset& preset);

    // Of the four exit areas (head, left wing, right wing, tail), those through which the
    // cabin can still be left: 0 to 4.
    static int UsableExitCount(const std::vector<Schemas::Ptr<Schemas::BrimlowAircraftDamageType>>& damageSet);
};
