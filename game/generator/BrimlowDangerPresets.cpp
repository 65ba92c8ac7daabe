/*
 * Turns a preset name into starting ranges and times for fire and smoke, wraps such a preset in
 * the scenario's danger structure, and counts exits from a damage set. Find and BothEngines return
 * plain values, which MakeDanger copies into newly allocated objects. Nothing is kept between
 * calls, so the order of calls is free.
 */
#include "game/generator/BrimlowDangerPresets.h"

using namespace Schemas;

BrimlowDangerPresets::Preset BrimlowDangerPresets::Find(std::string_view name, bool headBurnsUnbroken, bool onRiver) {
    // Serves the two smoke-only presets; those with fire carry their own smoke times.
    const double smokeOnly = onRiver ? 90 : 60;
    if (name == kFireAndSmokeFromHeadToTail)
        return headBurnsUnbroken ? Preset{Source{80, 100, 90}, Source{70, 100, 60}}
                                 : Preset{Source{90, 100, 90}, Source{80, 100, 60}};
    if (name == kFireAndSmokeFromTailToHead) return {Source{0, 10, 90}, Source{0, 20, 60}};
    if (name == kFireAndSmokeFromWingsToHeadAndTail) return {Source{55, 65, 120}, Source{45, 75, 75}};
    if (name == kSmokeFromHeadToTail) return {std::nullopt, Source{90, 100, smokeOnly}};
    if (name == kSmokeFromTailToHead) return {std::nullopt, Source{0, 15, smokeOnly}};
    // Both sources stay empty here, so MakeDanger leaves both lists unset.
    return {};
}

BrimlowDangerPresets::Preset BrimlowDangerPresets::BothEngines() { return {Source{55, 60, 120}, Source{45, 70, 75}}; }

Ptr<BrimlowDangerType> BrimlowDangerPresets::MakeDanger(const Preset& preset) {
    auto danger = std::make_shared<BrimlowDangerType>();
    // The end range is fixed at 0 to 100, so a preset chooses just the start and the duration.
    auto make = [](const Source& s) {
        auto d = std::make_shared<BrimlowDangerDynamicsType>();
        d->BrimlowRange1Pre = s.from;
        d->BrimlowRange2Pre = s.to;
        d->BrimlowRange1Post = 0;
        d->BrimlowRange2Post = 100;
        d->BrimlowTimeFromPreToPost = s.seconds;
        return d;
    };
    if (preset.fire) danger->BrimlowFireSource.emplace(1, make(*preset.fire));
    if (preset.smoke) danger->BrimlowSmokeSource.emplace(1, make(*preset.smoke));
    return danger;
}

int BrimlowDangerPresets::UsableExitCount(const std::vector<Ptr<BrimlowAircraftDamageType>>& damageSet) {
    // The first entry for a part decides; a part without one counts as whole and not burning.
    auto flags = [&](BrimlowAircraftComponentType part) {
        for (const auto& d : damageSet)
            if (d && d->BrimlowAircraftComponent == part) return std::pair{d->BrimlowIsBroken, d->BrimlowIsOnFire};
        return std::pair{false, false};
    };
    using C = BrimlowAircraftComponentType;
    auto [headBroken, headFire] = flags(C::Head);
    auto [tailBroken, tailFire] = flags(C::Tail);
    bool leftBroken = flags(C::LeftWing).first, rightBroken = flags(C::RightWing).first;
    bool leftEngineFire = flags(C::LeftEngine).second, rightEngineFire = flags(C::RightEngine).second;
    int count = 0;
    if (!headBroken && !headFire) ++count;
    // Wing fire is read from the engine's entry, not the wing's. With a broken head and a burning
    // left engine, the right wing and tail remain, giving 2.
    if (!leftBroken && !leftEngineFire) ++count;
    if (!rightBroken && !rightEngineFire) ++count;
    // A broken tail is an opening of its own, burning or not.
    if (tailBroken || !tailFire) ++count;
    return count;
}
