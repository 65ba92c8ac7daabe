/*
 * Registers the tables of the Brimlow scenario document, from its small parts up to the scenario
 * itself, together with the rules that no single member can express. Limits on one value are
 * attached to the member as Percentage or NonNegative. Rules that compare members, depend on a
 * flag or walk a list are functions attached with Check, which report through the context with a
 * path relative to the object they were given.
 */
#include "game/scenario/BrimlowScenarioType.h"
#include "game/scenario/binding/BindingRules.h"
#include "game/scenario/binding/ObjectBinding.h"

namespace Schemas::binding {
namespace {

// Keeps the second range value at or above the first, separately for the pre and post pairs. Equal
// values pass: 40 and 40 is accepted, 40 and 30 is reported. A NaN slips through these
// comparisons, but the Percentage rule on each member catches it.
void StretchesAscend(const BrimlowDangerDynamicsType& d, Context& cx) {
    // A fault in the pre pair hides one in the post pair until the first is corrected.
    if (d.BrimlowRange2Pre < d.BrimlowRange1Pre) cx.FailAt("BrimlowRange2Pre", "is below BrimlowRange1Pre");
    else if (d.BrimlowRange2Post < d.BrimlowRange1Post) cx.FailAt("BrimlowRange2Post", "is below BrimlowRange1Post");
}

// The time has meaning only while its Specified flag is set, so a leftover value behind a cleared
// flag is not judged. Flagged is given no value rule in the table, which is why NonNegative is
// called from here.
void WaterTimeUsable(const BrimlowDangerType& d, Context& cx) {
    if (!d.BrimlowWaterTimeToReachMaxLevelSpecified) return;
    std::string why = NonNegative(d.BrimlowWaterTimeToReachMaxLevel);
    if (!why.empty()) cx.FailAt("BrimlowWaterTimeToReachMaxLevel", why);
}

// Each part of the aircraft has one state.
void EachPartOnce(const BrimlowScenarioType& s, Context& cx) {
    // A missing set is not reported here; the table marks that member as Required.
    if (!s.BrimlowAircraftDamageSet) return;
    // One slot for each entry in the component's text table, indexed by the enum's numeric value.
    // This relies on the enumerators being numbered from zero without gaps.
    bool seen[EnumTexts<BrimlowAircraftComponentType>::entries.size()] = {};
    for (std::size_t i = 0; i < s.BrimlowAircraftDamageSet->size(); ++i) {
        const auto& damage = (*s.BrimlowAircraftDamageSet)[i];
        // Empty slots in the list are skipped but still counted in the reported position.
        if (!damage) continue;
        auto part = static_cast<std::size_t>(damage->BrimlowAircraftComponent);
        // The bound is tested first so that a value outside the enum never indexes past the array.
        if (part < std::size(seen) && !seen[part]) {
            seen[part] = true;
            continue;
        }
        // Positions in the path count from 1. If the first and third entries name the same
        // component, the loop reaches i = 2 and reports BrimlowAircraftDamage[3], the repeat and
        // not the original.
        cx.FailAt("BrimlowAircraftDamageSet/BrimlowAircraftDamage[" + std::to_string(i + 1) + "]/BrimlowAircraftComponent",
                  std::string(Identifier(damage->BrimlowAircraftComponent)) + " is listed twice");
        // Stops at the first repeat, so one call reports at most one.
        return;
    }
}

}  // namespace

void RegisterBrimlowScenarioBindings(Registry& r) {
    constexpr auto doc = SchemaDocument::BrimlowScenario;
    using P = Presence;
    using C = BrimlowPassengersAndCrewType;
    using D = BrimlowDangerDynamicsType;

    r.Add<BrimlowInitialDataType>(doc, "BrimlowInitialDataType")
        .Member("BrimlowScenarioName", &BrimlowInitialDataType::BrimlowScenarioName, P::Optional)
        .Member("BrimlowScenarioDescription", &BrimlowInitialDataType::BrimlowScenarioDescription, P::Optional)
        .Member("BrimlowAircraftModel", &BrimlowInitialDataType::BrimlowAircraftModel, P::Plain)
        .Member("BrimlowPlace", &BrimlowInitialDataType::BrimlowPlace, P::Plain);
    r.Add<BrimlowAircraftDamageType>(doc, "BrimlowAircraftDamageType")
        .Member("BrimlowAircraftComponent", &BrimlowAircraftDamageType::BrimlowAircraftComponent, P::Plain)
        .Member("BrimlowIsBroken", &BrimlowAircraftDamageType::BrimlowIsBroken, P::Plain)
        .Member("BrimlowIsOnFire", &BrimlowAircraftDamageType::BrimlowIsOnFire, P::Plain);
    // Percentage judges the four range values one by one, and StretchesAscend then relates them.
    // The time has no upper limit, only the finite and non-negative test.
    r.Add<D>(doc, "BrimlowDangerDynamicsType")
        .Member("BrimlowRange1Pre", &D::BrimlowRange1Pre, P::Plain, Percentage)
        .Member("BrimlowRange2Pre", &D::BrimlowRange2Pre, P::Plain, Percentage)
        .Member("BrimlowRange1Post", &D::BrimlowRange1Post, P::Plain, Percentage)
        .Member("BrimlowRange2Post", &D::BrimlowRange2Post, P::Plain, Percentage)
        .Member("BrimlowTimeFromPreToPost", &D::BrimlowTimeFromPreToPost, P::Plain, NonNegative)
        .Check(StretchesAscend);
    r.Add<BrimlowDangerType>(doc, "BrimlowDangerType")
        .Repeated("BrimlowFireSource", &BrimlowDangerType::BrimlowFireSource, P::Optional)
        .Repeated("BrimlowSmokeSource", &BrimlowDangerType::BrimlowSmokeSource, P::Optional)
        .Flagged("BrimlowWaterTimeToReachMaxLevel", &BrimlowDangerType::BrimlowWaterTimeToReachMaxLevel,
                 &BrimlowDangerType::BrimlowWaterTimeToReachMaxLevelSpecified)
        .Check(WaterTimeUsable);
    // Each percentage is judged alone. No rule relates them, so values that together exceed 100
    // are accepted.
    r.Add<C>(doc, "BrimlowPassengersAndCrewType")
        .Member("BrimlowUserSeatLengthPercentage", &C::BrimlowUserSeatLengthPercentage, P::Plain, Percentage)
        .Member("BrimlowUserSeatWidthPercentage", &C::BrimlowUserSeatWidthPercentage, P::Plain, Percentage)
        .Member("BrimlowOccupiedSeatsPercentage", &C::BrimlowOccupiedSeatsPercentage, P::Plain, Percentage)
        .Member("BrimlowNoBracePercentage", &C::BrimlowNoBracePercentage, P::Plain, Percentage)
        .Member("BrimlowNoTakeLifeVestPercentage", &C::BrimlowNoTakeLifeVestPercentage, P::Plain, Percentage)
        .Member("BrimlowInflateLifeVestOnSeatPercentage", &C::BrimlowInflateLifeVestOnSeatPercentage, P::Plain,
                Percentage)
        .Member("BrimlowInflateLifeVestAfterAislePercentage", &C::BrimlowInflateLifeVestAfterAislePercentage,
                P::Plain, Percentage)
        .Member("BrimlowTakeLuggagePercentage", &C::BrimlowTakeLuggagePercentage, P::Plain, Percentage)
        .Member("BrimlowNonClosestExitPercentage", &C::BrimlowNonClosestExitPercentage, P::Plain, Percentage)
        .Member("BrimlowIgnoreSmokePercentage", &C::BrimlowIgnoreSmokePercentage, P::Plain, Percentage)
        .Member("BrimlowIgnoreFlamesPercentage", &C::BrimlowIgnoreFlamesPercentage, P::Plain, Percentage)
        .Member("BrimlowNoInflateLifeVestPercentage", &C::BrimlowNoInflateLifeVestPercentage, P::Plain, Percentage)
        .Member("BrimlowNoErrorPercentage", &C::BrimlowNoErrorPercentage, P::Plain, Percentage)
        .Member("BrimlowInjuredCrewPercentage", &C::BrimlowInjuredCrewPercentage, P::Plain, Percentage);

    // EachPartOnce is attached to the scenario and not to the damage type, because it has to see
    // the whole list and its path starts at a member of the scenario.
    r.Add<BrimlowScenarioType>(doc, "BrimlowScenarioType")
        .Member("BrimlowInitialData", &BrimlowScenarioType::BrimlowInitialData, P::Required)
        .Wrapped("BrimlowAircraftDamageSet", "BrimlowAircraftDamage", &BrimlowScenarioType::BrimlowAircraftDamageSet,
                 P::Required)
        .Member("BrimlowDanger", &BrimlowScenarioType::BrimlowDanger, P::Required)
        .Member("BrimlowPassengersAndCrew", &BrimlowScenarioType::BrimlowPassengersAndCrew, P::Required)
        .Check(EachPartOnce);
}

}  // namespace Schemas::binding
