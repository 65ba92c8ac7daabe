/*
 * Draws a complete mission in one pass of Draw, which Awake stores in the new object. The place
 * sets the chances for damage and fire, the resulting damage set gives the exit count, and both
 * steer the danger, the player's seat and the occupancy. Later steps read what earlier ones wrote,
 * so their order matters. Two statics carry the last place and the next side from one mission to
 * the next.
 */
#include "game/generator/BrimlowRandom.h"

#include <algorithm>
#include <vector>

#include "engine/core/Registry.h"
#include "game/generator/BrimlowDangerPresets.h"
#include "game/generator/BrimlowDraws.h"
#include "engine/core/RunState.h"

CABINDRILL_COMPONENT(BrimlowRandom);

using namespace Schemas;
using C = BrimlowAircraftComponentType;
using Presets = BrimlowDangerPresets;

engine::Handle<BrimlowRandom> BrimlowRandom::instance;
int BrimlowRandom::lastPlace = 0;
bool BrimlowRandom::shouldPutOnLeftSide = false;
// The variable exists so that the reset is registered during static initialisation; a new run then
// starts with the same place and side state.
static const bool sidesResetPerRun = engine::RunState::OnNewRun([] {
    BrimlowRandom::lastPlace = 0;
    BrimlowRandom::shouldPutOnLeftSide = false;
});

namespace {

// A uniformly random order, drawn from the generator's source.
template <class T>
void Shuffle(std::vector<T>& items, BrimlowDraws& draws) {
    const int n = int(items.size());
    // Each position takes one of the items not yet placed. The last needs no draw, so n items use
    // n - 1 draws, and an empty list none.
    for (int i = 0; i + 1 < n; ++i) std::swap(items[std::size_t(i)], items[std::size_t(draws.Int(i, n - 1))]);
}

}  // namespace

void BrimlowRandom::Awake() {
    instance = this;
    currentBrimlowScenario = Draw();
}

Ptr<BrimlowScenarioType> BrimlowRandom::Draw() {
    BrimlowDraws& draws = BrimlowDraws::Current();
    auto scenario = std::make_shared<BrimlowScenarioType>();
    scenario->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    scenario->BrimlowInitialData->BrimlowAircraftModel = AircraftModelType::AirbusA320;

    int u = draws.Int(0, 3);
    // A repeat moves on one row, wrapping from 3 to 0, so the row after the last place has a
    // chance of one half and the two others a quarter each. After a reset lastPlace is 0, so row 0
    // cannot come first.
    if (u == lastPlace) u = (u + 1) % 4;
    lastPlace = u;
    const PlaceRow& row = kPlaces[std::size_t(u)];
    const PlaceType place = row.place;
    const bool river = place == PlaceType::River;
    scenario->BrimlowInitialData->BrimlowPlace = place;
    float d = row.damageThreshold;
    float f = row.fireThreshold;

    // The six entries in the generator's order; parts are reached through these.
    std::vector<Ptr<BrimlowAircraftDamageType>> set;
    for (C part : kRandomGeneratorDamageOrder) {
        auto entry = std::make_shared<BrimlowAircraftDamageType>();
        entry->BrimlowAircraftComponent = part;
        set.push_back(entry);
    }
    // The search result is dereferenced directly, so a part asked for must occur in
    // kRandomGeneratorDamageOrder.
    auto entry = [&](C part) -> BrimlowAircraftDamageType& {
        return **std::find_if(set.begin(), set.end(), [&](auto& e) { return e->BrimlowAircraftComponent == part; });
    };
    // A wing's fire is its engine's.
    auto fireOf = [&](C part) -> bool& {
        if (part == C::LeftWing) return entry(C::LeftEngine).BrimlowIsOnFire;
        if (part == C::RightWing) return entry(C::RightEngine).BrimlowIsOnFire;
        return entry(part).BrimlowIsOnFire;
    };
    // Upper bound for the seat position in most draws below; a broken or burning head lowers it to
    // 60.
    float g = 92.0f;

    std::vector<C> structural{C::Head, C::LeftWing, C::RightWing, C::Tail};
    // Each hit lowers the chance for the parts after it, so a fixed order would favour the first
    // ones.
    Shuffle(structural, draws);
    std::vector<C> broken, whole;
    for (C part : structural) {
        if (draws.Float(0.0f, 1.0f) < d) {
            entry(part).BrimlowIsBroken = true;
            // In the wild field the chance starts at 0.4 and falls to 0.3 after the first broken
            // part.
            d -= 0.1f;
            if (part == C::Head) g = 60.0f;
            broken.push_back(part);
        } else {
            whole.push_back(part);
        }
    }
    // Engines do not break here; they only burn, through fireOf.
    entry(C::LeftEngine).BrimlowIsBroken = entry(C::RightEngine).BrimlowIsBroken = false;

    Shuffle(broken, draws);
    for (C part : broken) {
        // Broken parts burn at twice the chance and are settled before whole ones. On the river f
        // is 0.1, so a broken part burns at 0.2; after one fire f is 0 and nothing more ignites.
        bool burns = draws.Float(0.0f, 1.0f) < 2.0f * f;
        fireOf(part) = burns;
        if (!burns) continue;
        f -= 0.1f;
        if (part == C::Head) g = 60.0f;
    }
    Shuffle(whole, draws);
    for (C part : whole) {
        // An intact head and an intact tail never burn together.
        if (part == C::Head && !entry(C::Tail).BrimlowIsBroken && entry(C::Tail).BrimlowIsOnFire) continue;
        if (part == C::Tail && !entry(C::Head).BrimlowIsBroken && entry(C::Head).BrimlowIsOnFire) continue;
        if (draws.Float(0.0f, 1.0f) < f) {
            fireOf(part) = true;
            f -= 0.1f;
            if (part == C::Head) g = 60.0f;
        }
    }
    // fireOf has put wing fires on the engines, which is also where UsableExitCount looks.
    entry(C::LeftWing).BrimlowIsOnFire = entry(C::RightWing).BrimlowIsOnFire = false;

    // Taken before the danger is chosen; branches whose fire closes a further exit lower it
    // afterwards.
    int count = Presets::UsableExitCount(set);
    float length = draws.Float(0.0f, g);

    const BrimlowAircraftDamageType& head = entry(C::Head);
    const BrimlowAircraftDamageType& tail = entry(C::Tail);
    const bool leftEngine = entry(C::LeftEngine).BrimlowIsOnFire, rightEngine = entry(C::RightEngine).BrimlowIsOnFire;
    // Keeps the seat out of the range where a wing fire starts. With g at 92, an earlier length of
    // 55 leads to 71 to 92 and one of 40 to 10 to 43; with g at 60 it is 10 to 43 in both cases.
    auto wingLength = [&] { return g > 71.0f && length > 50.0f ? draws.Float(71.0f, g) : draws.Float(10.0f, 43.0f); };
    Presets::Preset preset;
    // Fires already on the aircraft are tried before the chance-based dangers, and the first match
    // ends the choice.
    if (head.BrimlowIsOnFire && !head.BrimlowIsBroken) {
        preset = Presets::Find(Presets::kFireAndSmokeFromHeadToTail, true, river);
        length = draws.Float(10.0f, 60.0f);
    } else if (tail.BrimlowIsOnFire && !tail.BrimlowIsBroken) {
        preset = Presets::Find(Presets::kFireAndSmokeFromTailToHead, false, river);
        length = draws.Float(30.0f, g);
    } else if (leftEngine && rightEngine) {
        preset = Presets::BothEngines();
        length = wingLength();
    } else if (!head.BrimlowIsBroken && !river && draws.Float(0.0f, 1.0f) < 0.4f) {
        preset = Presets::Find(Presets::kFireAndSmokeFromHeadToTail, false, river);
        length = draws.Float(10.0f, std::min(71.0f, g));
        // The head is neither broken nor burning in this branch, so it was counted as an exit and
        // is now taken off.
        --count;
    } else if (count >= 3 && !river && draws.Float(0.0f, 1.0f) < 0.4f) {
        preset = Presets::Find(Presets::kFireAndSmokeFromTailToHead, false, river);
        length = draws.Float(30.0f, g);
        --count;
    } else if ((leftEngine || rightEngine) && !river && draws.Float(0.0f, 1.0f) < 0.4f) {
        preset = Presets::Find(Presets::kFireAndSmokeFromWingsToHeadAndTail, false, river);
        length = wingLength();
        // Only a wing that was counted is taken off, so a broken or already burning side is not
        // subtracted twice.
        if (!entry(C::LeftWing).BrimlowIsBroken && !leftEngine) --count;
        if (!entry(C::RightWing).BrimlowIsBroken && !rightEngine) --count;
    } else if (!river) {
        preset = Presets::Find(draws.Float(0.0f, 1.0f) < 0.5f ? Presets::kSmokeFromHeadToTail : Presets::kSmokeFromTailToHead,
                               false, river);
    } else if (draws.Float(0.0f, 1.0f) < 0.15f) {
        preset = Presets::Find(Presets::kSmokeFromHeadToTail, false, river);
    } else if (draws.Float(0.0f, 1.0f) < 0.15f) {
        preset = Presets::Find(Presets::kSmokeFromTailToHead, false, river);
    }
    scenario->BrimlowAircraftDamageSet = set;
    scenario->BrimlowDanger = Presets::MakeDanger(preset);
    if (river) {
        scenario->BrimlowDanger->BrimlowWaterTimeToReachMaxLevel = 90;
        scenario->BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified = true;
    }

    auto people = std::make_shared<BrimlowPassengersAndCrewType>();
    people->BrimlowUserSeatLengthPercentage = length;
    people->BrimlowUserSeatWidthPercentage = shouldPutOnLeftSide ? draws.Float(0.0f, 50.0f) : draws.Float(50.0f, 100.0f);
    shouldPutOnLeftSide = !shouldPutOnLeftSide;
    // Uses the lowered count, so an exit closed by the chosen danger also means fewer passengers
    // and less luggage.
    const bool roomy = count >= 3;
    people->BrimlowOccupiedSeatsPercentage = roomy ? draws.Float(10.0f, 50.0f) : draws.Float(10.0f, 20.0f);
    const float luggage = roomy ? draws.Float(0.0f, 30.0f) : draws.Float(0.0f, 10.0f);
    people->BrimlowTakeLuggagePercentage = luggage;
    people->BrimlowNoErrorPercentage = 100.0 - people->BrimlowTakeLuggagePercentage;
    people->BrimlowInjuredCrewPercentage = draws.Float(0.0f, 100.0f);
    scenario->BrimlowPassengersAndCrew = people;
    return scenario;
}
