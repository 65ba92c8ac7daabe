/*
 * Drives one evacuation level step by step, from the belt check before the impact to the wait
 * outside the cabin. LevelStep runs the timed belt and brace rules first, and once second 103 has
 * passed it hands each step to one of three stages: seated, on the aisle, or outside when an exit
 * has been chosen. The stages share timers such as stoppedTime and smokeTimer, which are cleared
 * before a fatal error is raised so that the next attempt counts from zero. StageCap supplies the
 * limit for the level clock, and RewindLevel sets the clock or the player's place back according
 * to the cause. BindActors has to run first, since the later steps use the handles it finds.
 */
#include "game/levels/SMFor777OverrunDM5.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/behaviours/CrewAtExitBehaviors.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/Fire.h"
#include "game/effects/FireSource.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/effects/Smoke.h"
#include "game/effects/SmokeSource.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(SMFor777OverrunDM5);

namespace {

using A = Aisle::AisleName;
using engine::Vector3;

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The parts must form a valid date, because the result of FromParts is dereferenced without a
// check.
engine::DateTime At(int y, int mo, int d, int h, int mi, int s) { return *engine::DateTime::FromParts(y, mo, d, h, mi, s); }

const engine::DateTime kOutOfSeatCap = At(2009, 1, 15, 15, 30, 41);
// Seven seconds before this cap is 15:31:28, the same instant as kLatestAisleCheckpoint, so a
// seven-second rewind from the cap ends exactly there.
const engine::DateTime kDoors4Cap = At(2009, 1, 15, 15, 31, 35);
// RewindLevel recognises the released clock by the year 2010 alone, so this value and that test
// have to change together.
const engine::DateTime kReleased = At(2010, 1, 1, 0, 0, 0);
// The latest checkpoint of a burn once the wing exits have been reached.
const engine::DateTime kLatestAisleCheckpoint = At(2009, 1, 15, 15, 31, 28);

constexpr const char* kStopItalian = "Non fermarti! Vai verso l'uscita utilizzabile più vicina!";

// The world box of a box collider (the axis-aligned box around its corners), taken once
// for a pass over every person.
struct WorldBox {
    Vector3 lo, hi;
    bool Contains(Vector3 p) const {
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

// Turns the collider's local box into world bounds by transforming its eight corners and keeping
// the smallest and largest coordinates. For a rotated box the result is larger than the box
// itself: a unit cube turned 45 degrees about y reaches about 0.71 to each side in x and z instead
// of 0.5. A null collider gives nullopt, which callers treat as no hazard to test.
std::optional<WorldBox> BoxOf(const engine::BoxCollider* box) {
    if (!box) return std::nullopt;
    const engine::Transform& t = box->transform();
    // The bounds start inverted, so the first corner replaces both of them whatever its
    // coordinates are.
    WorldBox b{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    // The three low bits of k pick the sign on x, y and z; k = 5 (binary 101) is the corner at +x,
    // -y, +z.
    for (int k = 0; k < 8; ++k) {
        Vector3 corner = box->center.get() + Vector3((k & 1 ? 0.5f : -0.5f) * box->size->x,
                                                     (k & 2 ? 0.5f : -0.5f) * box->size->y,
                                                     (k & 4 ? 0.5f : -0.5f) * box->size->z);
        Vector3 w = t.TransformPoint(corner);
        b.lo = Vector3(std::min(b.lo.x, w.x), std::min(b.lo.y, w.y), std::min(b.lo.z, w.z));
        b.hi = Vector3(std::max(b.hi.x, w.x), std::max(b.hi.y, w.y), std::max(b.hi.z, w.z));
    }
    return b;
}

// Where a person's head is tested against fire and smoke.
Vector3 TestPoint(const Person& p) { return p.transform().position() + Vector3(0.0f, 2.0f, 0.0f); }

// Reads the state from the current leaf behaviour, so a person without one counts as alive. The
// requests built by Ask with `dead` set carry the condition tested here.
bool IsDead(const Person& p) {
    return p.currentLeafBehavior && p.currentLeafBehavior->HealthCondition == Schemas::HealthConditionType::Dead;
}

// A seat in row 0 does not count as a passenger row, so a player in such a seat is handled by the
// aisle rules instead of the seated ones.
bool IsSeatedInRow(const Person& p) { return p.currentSeat && p.currentSeat->row != 0; }

// A request made in code; `dead` leaves the person frozen as dead.
Person::BehaviorRequest Ask(std::string name, std::string target = "", bool dead = false) {
    // HealthConditionSpecified follows `dead`, so an ordinary request says nothing about health
    // and only a dead one carries a condition.
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = std::move(name);
    r->Target = std::move(target);
    if (dead) r->HealthCondition = Schemas::HealthConditionType::Dead;
    r->HealthConditionSpecified = dead;
    return r;
}

void SwitchOffDetail(engine::GameObject& go) {
    for (engine::LODGroup* group : go.GetComponentsInChildren<engine::LODGroup>(true)) {
        Utils::DisableLODGroup(group);
        group->SetEnabled(false);
    }
}

}  // namespace

// Maps a roll to a collapsed pose. The first five poses cover 16 values each and everything from
// 80 up goes to the last one; 47 gives IdleSeatedKO04 and 48 gives IdleSeatedKO04M.
const char* SMFor777OverrunDM5::SeatedKOState(int r) {
    if (r < 16) return "IdleSeatedKO03";
    if (r < 32) return "IdleSeatedKO03M";
    if (r < 48) return "IdleSeatedKO04";
    if (r < 64) return "IdleSeatedKO04M";
    if (r < 80) return "IdleSeatedKO05";
    return "IdleSeatedKO05M";
}

// Finds the scene objects that the later steps use and puts the level's own progress flags back to
// their start. Objects that are absent leave an empty handle, which is tested at each use.
void SMFor777OverrunDM5::BindActors() {
    // The loop does not stop at the first match: each passenger with "redirect" in the name gets a
    // voice, and the last one found is kept as redirectPassenger.
    for (auto& handle : passengers)
        if (Passenger* p = handle.get(); p && Contains(p->gameObject().name(), "redirect")) {
            redirectPassenger = p;
            GiveVoice(*p);
        }
    myCallToHeadCollider = world().FindObjectOfType<CallToHeadCollider>();
    auto zone = [&](const char* name) {
        engine::GameObject* go = world().Find(name);
        return go ? go->GetComponent<RedirectCollider>() : nullptr;
    };
    door3to2LCollider = zone("Door3To2LCollider");
    door3to2RCollider = zone("Door3To2RCollider");
    destroyedLeftEngine = world().Find("AfterImpact_Engine_L");
    destroyedRightEngine = world().Find("AfterImpact_Engine_R");
    // The damaged engines stay hidden until AfterImpactSettings swaps them in for the intact ones
    // through these same handles.
    if (engine::GameObject* e = destroyedLeftEngine.get()) e->SetActive(false);
    if (engine::GameObject* e = destroyedRightEngine.get()) e->SetActive(false);
    goingTowardsFrontTimer = 0.0f;
    callToHeadTriggered = userAtFrontDoorsTriggered = jumpedFromSlide = false;
}

// Picks the clock limit from where the player is. The player can be in several aisle zones at
// once, so the order matters: door 3 wins over door 4, and door 4 over merely having left the
// seat. A player still seated away from both gets no limit from here.
std::optional<engine::DateTime> SMFor777OverrunDM5::StageCap() {
    UserPassenger* up = userPassenger.get();
    if (!up) return std::nullopt;
    // The wing exits release the clock for good, whatever cap a later stage would give.
    if (InAisle(int(A::Doors3))) {
        // Besides lifting the limit, this leaves a mark that RewindLevel reads later to tell that
        // door 3 was reached, even if the player has walked away from it since.
        currentMaxTime = kReleased;
        return std::nullopt;
    }
    if (InAisle(int(A::Doors4))) return kDoors4Cap;
    if (!up->currentSeat) return kOutOfSeatCap;
    return std::nullopt;
}

bool SMFor777OverrunDM5::InAisle(int aisleName) const {
    UserPassenger* up = userPassenger.get();
    if (!up) return false;
    for (auto& zone : up->currentAisles)
        if (zone && int(zone->aisleName) == aisleName) return true;
    return false;
}

// Gives the first crew member whose object has exactly this name, or null, so callers must test
// the result.
CrewMember* SMFor777OverrunDM5::Crew(const std::string& name) const {
    for (auto& handle : crew)
        if (CrewMember* c = handle.get(); c && c->gameObject().name() == name) return c;
    return nullptr;
}

// Looks up the collider on first use and keeps it. Only the first fire source is consulted, so its
// box stands for the whole fire in each test of this level. As long as there is no source or no
// box the result is null, the search is repeated on the next call, and the fire tests are skipped.
engine::BoxCollider* SMFor777OverrunDM5::FireBounds() {
    if (!fireCollider && !fireSources.empty())
        if (FireSource* s = fireSources.front().get()) fireCollider = s->gameObject().GetComponent<engine::BoxCollider>();
    return fireCollider.get();
}

engine::BoxCollider* SMFor777OverrunDM5::SmokeBounds() {
    if (!smokeCollider && !smokeSources.empty())
        if (SmokeSource* s = smokeSources.front().get())
            smokeCollider = s->gameObject().GetComponent<engine::BoxCollider>();
    return smokeCollider.get();
}

// Each rule that raises a fatal error returns at once, so the later rules do not run in the same
// step on a state that is being rewound.
void SMFor777OverrunDM5::LevelStep() {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    ClockSpeed();
    if (!initialAdviceTriggered && After(20)) initialAdviceTriggered = true;
    if (Within(45, 60) && !up->hasSeatBeltFastened) return RaiseFatal(FatalErrorCause::NoSeatBelt);
    // The shake intensity is set before the brace check, so it applies even in the step where the
    // player fails.
    if (Within(92, 102)) {
        if (ShakeCamera* shake = ShakeCamera::instance.get())
            shake->SetIntensity(isNonFearful ? kGentleImpactShake : kImpactShake);
        if (!up->isBracing || !up->hasSeatBeltFastened) return RaiseFatal(FatalErrorCause::NoBrace);
    }
    if (!After(103)) return;
    if (!afterImpactSettingsTriggered) AfterImpactSettings();
    // A chosen exit is tested before the seat, so from that moment the cabin rules for luggage,
    // smoke and standing still no longer run.
    if (!up->chosenExit.empty()) Outside();
    else if (IsSeatedInRow(*up)) Seated();
    else InsideOnAisle();
}

// Eases the clock towards 1.8 inside the window and back to 1.0 outside it, at 0.5 per second of
// frame time. The full change of 0.8 therefore takes 1.6 seconds, and min and max stop the last
// step from overshooting.
void SMFor777OverrunDM5::ClockSpeed() {
    const float step = 0.5f * float(engine::Time::deltaTime());
    if (Within(50, 75)) {
        if (simulationClockSpeed < 1.8f) simulationClockSpeed = std::min(1.8f, simulationClockSpeed + step);
    } else if (simulationClockSpeed > 1.0f) {
        simulationClockSpeed = std::max(1.0f, simulationClockSpeed - step);
    }
}

// Switches the scene to its state after the impact. The flag is set first and LevelStep tests it,
// so a rewind to a moment after second 103 does not repeat the changes.
void SMFor777OverrunDM5::AfterImpactSettings() {
    afterImpactSettingsTriggered = true;
    if (!isNonFearful) PassengerPersonalizationManager::globalEnableHurt = true;
    engine::QualitySettings::Current().lodBias = engine::Settings::GetString("MobileQuality") == "Low" ? 0.75f : 1.5f;
    noAnimDistance = 12.0f;
    for (const char* part : {"NoseGear", "Wheels", "RearGear_L", "RearGear_R", "Engine_L", "Engine_R"})
        if (engine::GameObject* go = world().Find(part)) go->SetActive(false);
    if (engine::GameObject* e = destroyedLeftEngine.get()) e->SetActive(true);
    if (engine::GameObject* e = destroyedRightEngine.get()) e->SetActive(true);
    // Sets the intensity that LevelStep applied during seconds 92 to 102 back to zero.
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(0.0f);
    for (engine::Camera* camera : engine::Camera::allCameras()) camera->farClipPlane = 10000.0f;
    if (engine::GameObject* lights = world().Find("B777_Lights"))
        if (auto* manager = lights->GetComponent<EmergencyLightManager>()) manager->On();
}

// --- the player in the seat

void SMFor777OverrunDM5::Seated() {
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    if (Passenger* nearby = nearbyPassenger.get()) {
        // The neighbour's lookAtUser doubles as a latch: the remark is made once when a life vest
        // action begins, and can be made again only after the player's action has changed to
        // something else.
        if (Contains(leaf, "LifeVest") && !nearby->lookAtUser) {
            Remark(*nearby, "Shared", "NP_NoTakeLV", "Non perdere tempo con il giubbotto di salvataggio!\\nNon siamo sull'acqua!",
                   "不要在救生衣上浪费时间！我们不在水上!", NonFatalErrorCause::LifeVestNoWater);
            nearby->lookAtUser = true;
        } else if (!Contains(leaf, "LifeVest")) {
            nearby->lookAtUser = false;
        }
    }
    // Stepping out clears the timer because AisleStop counts with the same one; otherwise seconds
    // spent in the seat would be charged to the player on the aisle.
    if (Contains(leaf, "StepOnAisle") || !After(108)) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return;
    }
    // Unfastening, unbracing and standing up pause the count without clearing it. With 12 seconds
    // used, the player still has 12 on the timer after an interrupted attempt to stand up.
    if (!Contains(leaf, "StandUp") && !Contains(leaf, "UnfastenSeatBelt") && !Contains(leaf, "Unbrace"))
        stoppedTime += float(engine::Time::deltaTime());
    // The advice comes after 15 seconds and the fatal error after 25, which leaves ten counted
    // seconds to react.
    if (stoppedTime > 15.0f && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        Advice("LV5", "GPStop", kStopItalian, "不要停下！转到最近的可用出口！", NonFatalErrorCause::WastedTimeOnSeat);
    }
    if (stoppedTime > 25.0f) {
        // Both values are cleared before the error is raised, so after the rewind the player gets
        // the full time and the advice again.
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnSeats);
    }
}

// --- the player on the aisle

void SMFor777OverrunDM5::InsideOnAisle() {
    if (Luggage()) return;
    RearExit();
    if (After(111) && FireAndSmoke()) return;
    CallToFront();
    if (BeyondWingExits()) return;
    AisleStop();
}

// Gives the player seven seconds after the advice to drop the luggage, and returns true only in
// the step that raises the error.
bool SMFor777OverrunDM5::Luggage() {
    UserPassenger* up = userPassenger.get();
    engine::GameObject* event = world().Find("2DSoundEvent");
    engine::AudioSource* source = event ? event->GetComponent<engine::AudioSource>() : nullptr;
    if (!up->hasLuggage) {
        // Dropped: the advice ends with its clip.
        if (luggageTimer > 0.0f && source) source->SetLoop(false);
        luggageTimer = 0.0f;
        return false;
    }
    if (!luggageAdviceTriggered) {
        luggageAdviceTriggered = true;
        luggageTimer = 0.0f;
        Advice("LV5", "GP7", "Lascia il bagaglio! Ci rallenti tutti!", "放下你的行李！你让每个人都慢下来了！!",
               NonFatalErrorCause::TakenLuggage);
    }
    luggageTimer += float(engine::Time::deltaTime());
    if (luggageTimer <= 7.0f) return false;
    // Takes the loop off the sound source, as dropping the luggage does, and clears the advice
    // flag so that the advice is given again on the next attempt.
    if (source) source->SetLoop(false);
    luggageAdviceTriggered = false;
    luggageTimer = stoppedTime = smokeTimer = 0.0f;
    RaiseFatal(FatalErrorCause::KeepLuggage);
    return true;
}

// Handles the blocked rear exit. While the player is in the door 4 zone the crew member there
// speaks and looks at them; outside it an empty clip is passed and the look is withdrawn. Both
// changes of lookAtUser depend on PlayClip returning true.
void SMFor777OverrunDM5::RearExit() {
    UserPassenger* up = userPassenger.get();
    CrewMember* blocker = Crew("Flight Assistant 4R");
    if (InAisle(int(A::Doors4))) {
        if (engine::GameObject* redirect = world().Find("RedirectCollider4R")) world().Destroy(redirect);
        // Only a crew member that blocks the exit already can say so.
        if (blocker &&
            BlockExitBehavior::PlayClip(blocker, ClipPath("LV5", "FA10"), true,
                                        useSubtitles ? SubtitleText("L'uscita è bloccata! Sta arrivando un incendio! "
                                                                    "Andate davanti! Andate davanti!",
                                                                    "出口受阻！火来了！到前面去！到前面去！")
                                                     : std::string()))
            blocker->lookAtUser = true;
        up->hadLuggage = true;
    } else if (blocker && BlockExitBehavior::PlayClip(blocker, "", false, "")) {
        blocker->lookAtUser = false;
    }
}

// Applies the hazards to everyone in the passenger list, which includes the player, and returns
// true when the player has died. Both boxes are worked out once before the loop, so every person
// is tested against the same bounds.
bool SMFor777OverrunDM5::FireAndSmoke() {
    UserPassenger* up = userPassenger.get();
    const std::optional<WorldBox> fire = BoxOf(FireBounds());
    const std::optional<WorldBox> smoke = BoxOf(SmokeBounds());
    const bool inDoors3 = InAisle(int(A::Doors3));
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        // The dead are skipped, so a person already given the dead request is not sent into a new
        // death animation on the next step.
        if (!p || IsDead(*p)) continue;
        const Vector3 point = TestPoint(*p);
        if (fire && fire->Contains(point)) {
            if (p == up) {
                // In the door 3 zone the fire cannot kill the player, so standing there is limited
                // only by AisleStop.
                if (inDoors3) continue;
                smokeTimer = goingTowardsFrontTimer = stoppedTime = 0.0f;
                RaiseFatal(FatalErrorCause::BurstOnAisle);
                return true;
            }
            // The seat is read before the new behaviour is set, so the pose is chosen from where
            // the person was when the fire reached them.
            const bool seated = IsSeatedInRow(*p);
            p->SetTrackBehavior(Ask("Idle", "", true));
            if (engine::Animator* a = p->personAnimator.get())
                a->CrossFade(seated ? SeatedKOState(Utils::MyRandomInt(0, 99, "KO")) : "DeathFire", 1.0f);
            continue;
        }
        // Only people walking on the aisle are made to bend down, and they keep their target so
        // that they go on to the same exit. Those with "4To3" in their name are left out.
        if (p != up && smoke && !Contains(p->gameObject().name(), "4To3") && p->CurrentLeafName() == "MoveOnAisle" &&
            smoke->Contains(point))
            p->SetTrackBehavior(Ask("ExitPlane_BentDown", p->MainBehaviorTarget()));
    }
    const std::string& leaf = up->CurrentLeafName();
    // The smoke count covers unbroken exposure only. Bending down, exiting, entering the door 3
    // zone or leaving the smoke sets it to zero, so six seconds upright, one step bent and six
    // more upright do not add up to the limit of seven.
    if (!Contains(leaf, "Bend") && !Contains(leaf, "Exit") && !up->isBentDown && !inDoors3 && smoke &&
        smoke->Contains(TestPoint(*up))) {
        smokeTimer += float(engine::Time::deltaTime());
        if (smokeTimer > 7.0f) {
            smokeTimer = goingTowardsFrontTimer = stoppedTime = 0.0f;
            RaiseFatal(FatalErrorCause::InsideSmoke);
            return true;
        }
    } else {
        smokeTimer = 0.0f;
    }
    return false;
}

void SMFor777OverrunDM5::WingExitCues(const char* flowClip, const char* italian, const char* chinese) {
    if (CrewMember* left = Crew("Flight Assistant 3L"))
        if (engine::Animator* a = left->personAnimator.get()) a->Play("CrewSpecific.GoLeft");
    if (CrewMember* right = Crew("Flight Assistant 3R")) FlowCrewCue(right, "LV5", flowClip, italian, chinese, true);
}

namespace {
constexpr const char* kComeItalian =
    "Venite qui! Utilizzate questa uscita!\\nVenite qui! Utilizzate questa uscita!\\nVenite qui! Utilizzate questa uscita!";
constexpr const char* kComeChinese = "过来！使用此出口\n过来！使用此出口\n过来！使用此出口！";
constexpr const char* kWingItalian =
    "Uscite sull'ala, raggiungete lo scivolo e saltate giù!\\nUscite sull'ala, raggiungete lo scivolo e saltate giù!";
constexpr const char* kWingChinese = "从机翼上退出，到达滑梯并跳下\n从机翼上退出，到达滑梯并跳下！";
}  // namespace

// Calls the player to the wing exits once, when the zone has registered them. BindActors clears
// the flag.
void SMFor777OverrunDM5::CallToFront() {
    CallToHeadCollider* zone = myCallToHeadCollider.get();
    if (callToHeadTriggered || !zone || !zone->wasTriggeredByUser) return;
    callToHeadTriggered = true;
    WingExitCues("FA11", kComeItalian, kComeChinese);
}

// Watches for a player who walks past door 3 towards door 2. The crew call out on entry, and
// staying there for more than five seconds is fatal; leaving the zones sets the count back to
// zero.
bool SMFor777OverrunDM5::BeyondWingExits() {
    RedirectCollider* left = door3to2LCollider.get();
    RedirectCollider* right = door3to2RCollider.get();
    if ((left && left->userIsIn) || (right && right->userIsIn)) {
        // Cleared so that a player who turns back to door 3 hears the instruction for the wing
        // there, even if it was given before.
        userAtFrontDoorsTriggered = false;
        // A zero timer marks the first step in the zone. The time added just below keeps the call
        // from being repeated on the following steps.
        if (goingTowardsFrontTimer == 0.0f) WingExitCues("FA11", kComeItalian, kComeChinese);
        if (goingTowardsFrontTimer <= 5.0f) {
            goingTowardsFrontTimer += float(engine::Time::deltaTime());
            return false;
        }
        if (CrewMember* caller = Crew("Flight Assistant 3R")) FlowCrewCue(caller, "LV5", "", "", "", true);
        smokeTimer = goingTowardsFrontTimer = stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
        return true;
    }
    goingTowardsFrontTimer = 0.0f;
    if (!userAtFrontDoorsTriggered && InAisle(int(A::Doors3))) {
        userAtFrontDoorsTriggered = true;
        WingExitCues("FA12", kWingItalian, kWingChinese);
    }
    return false;
}

// Counts how long the player stands still: advice after 10 seconds, fatal after 20. Moving,
// bending, exiting or carrying luggage clears the count, luggage because it has its own timer in
// Luggage. Without user controls the player counts as standing.
bool SMFor777OverrunDM5::AisleStop() {
    UserPassenger* up = userPassenger.get();
    UserControls* controls = dunmereUserControls.get();
    const std::string& leaf = up->CurrentLeafName();
    if ((controls && controls->currentSpeed != 0.0f) || up->hasLuggage || Contains(leaf, "Bend") ||
        Contains(leaf, "Exit")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return false;
    }
    stoppedTime += float(engine::Time::deltaTime());
    if (stoppedTime > 20.0f) {
        smokeTimer = goingTowardsFrontTimer = stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
        return true;
    }
    if (stoppedTime > 10.0f && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        Advice("LV5", "GPStop", kStopItalian, "不要停下！转到最近的可用出口!", NonFatalErrorCause::WastedTimeOnAisle);
    }
    return false;
}

// --- the player outside

void SMFor777OverrunDM5::Outside() {
    UserPassenger* up = userPassenger.get();
    if (!postExitEventsTriggered) PostExit();
    ThinCabinHazards();
    if (const std::optional<WorldBox> fire = BoxOf(FireBounds())) {
        // The player is excluded here, so the cabin fire no longer ends the level after an exit
        // has been chosen.
        for (auto& handle : passengers)
            if (Passenger* p = handle.get(); p && p != up && !IsDead(*p) && fire->Contains(TestPoint(*p))) Freeze(*p);
        for (auto& handle : crew)
            if (CrewMember* c = handle.get(); c && !IsDead(*c) && fire->Contains(TestPoint(*c))) Freeze(*c);
    }
    const std::string& leaf = up->CurrentLeafName();
    // Once set, this stays set while the player is outside: the wing colliders are ignored from
    // then on, and RewindLevel uses it to choose a place on the ground instead of one at the exit.
    if (Contains(leaf, "Jump")) jumpedFromSlide = true;
    if (!jumpedFromSlide)
        for (auto& zone : wingColliders)
            if (zone && zone->userIsIn) {
                unsafeAreaTime = 0.0f;
                RaiseFatal(FatalErrorCause::FallFromWings);
                return;
            }
    // Only idle time is added, and moving pauses the count without clearing it, so several short
    // waits together can pass the 40 seconds.
    if (!Contains(leaf, "Idle")) return;
    unsafeAreaTime += float(engine::Time::deltaTime());
    if (unsafeAreaTime > 40.0f) {
        unsafeAreaTime = 0.0f;
        RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
    }
}

// One-time changes for the view from outside: animation and detail distances grow, while sounds,
// seats and motionless people in the cabin are reduced.
void SMFor777OverrunDM5::PostExit() {
    postExitEventsTriggered = true;
    noAnimDistance = 70.0f;
    engine::QualitySettings::Current().lodBias = engine::Settings::GetString("MobileQuality") == "Low" ? 6.0f : 10.0f;
    const UserControls* controls = dunmereUserControls.get();
    const Vector3 at = controls ? controls->transform().position() : userPassenger->transform().position();
    for (auto& handle : insideAudioSourcesParents) {
        engine::GameObject* parent = handle.get();
        if (!parent) continue;
        for (int k = 0; k < parent->transform().childCount(); ++k) {
            engine::Transform* child = parent->transform().GetChild(k);
            // Inside sounds within 5 units of the player are kept, measured by floor distance from
            // the position of the controls, or of the player if there are none.
            if (Utils::FloorDistance(child->position(), at) > 5.0f) world().Destroy(&child->gameObject());
        }
    }
    for (auto& handle : passengers)
        if (Passenger* p = handle.get(); p && p != userPassenger.get() && (IsDead(*p) || Contains(p->CurrentLeafName(), "IdleKO")))
            Freeze(*p);
    if (engine::GameObject* seats = world().Find("Seats"))
        for (int k = 0; k < seats->transform().childCount(); ++k) {
            engine::GameObject& row = seats->transform().GetChild(k)->gameObject();
            const std::string& name = row.name();
            const std::string keep = "_NoDisable";
            // Rows whose name ends in "_NoDisable" keep their detail groups. The length test must
            // come first, since a shorter name would make the subtraction wrap round and compare
            // would throw.
            if (name.size() >= keep.size() && name.compare(name.size() - keep.size(), keep.size(), keep) == 0) continue;
            SwitchOffDetail(row);
        }
    if (engine::GameObject* blocker = world().Find("PlayerBlockerNear4RS")) blocker->SetActive(false);
}

// Marks the person dead as well as stopping them, so the IsDead tests in Outside pass over them on
// later steps. The animator is disabled, so no death animation is started here, unlike in
// FireAndSmoke.
void SMFor777OverrunDM5::Freeze(Person& person) {
    person.SetTrackBehavior(Ask("Idle", "", true));
    SwitchOffDetail(person.gameObject());
    if (engine::Animator* a = person.personAnimator.get()) a->SetEnabled(false);
}

namespace {

// Scanning from the last slot: the first pair (2j, 2j + 1) that is fully developed puts
// out every hazard of the slots before it.
template <class Hazard, std::size_t N>
void ThinPairs(std::array<engine::Handle<Hazard>, N>& slots) {
    // Only odd k are used, each standing for the pair k - 1 and k. With eight slots, if 6 and 7
    // are both at 1 or more, slots 0 to 5 are destroyed; if not, 4 and 5 are tried next. A pair
    // with an empty slot does not qualify, and the pair 0 and 1 has nothing before it to remove. N
    // must be at least 1, or N - 1 wraps round.
    for (std::size_t k = N - 1; k >= 1; --k) {
        if (k % 2 == 0) continue;
        Hazard* a = slots[k].get();
        Hazard* b = slots[k - 1].get();
        if (!a || !b || a->slowActivation < 1.0f || b->slowActivation < 1.0f) continue;
        for (std::size_t j = 0; j + 1 < k; ++j)
            if (Hazard* h = slots[j].get()) engine::World::Current().Destroy(&h->gameObject());
        return;
    }
}

}  // namespace

void SMFor777OverrunDM5::ThinCabinHazards() {
    ThinPairs(cabinFire);
    ThinPairs(cabinSmoke);
}

// Sets the player back to a point from which the failed rule can still be met. Causes without a
// case change neither clock nor position here.
void SMFor777OverrunDM5::RewindLevel(FatalErrorCause cause) {
    using C = FatalErrorCause;
    UserPassenger* up = userPassenger.get();
    switch (cause) {
        // These two restart points lie before the checks in LevelStep: second 34 comes 11 seconds
        // before the belt check begins at 45, and second 78 comes 14 before the brace check at 92.
        case C::NoSeatBelt: currentTime = initialTime.AddSeconds(34); break;
        case C::NoBrace: currentTime = initialTime.AddSeconds(78); break;
        case C::BurstOnSeats: currentTime = currentTime.AddSeconds(-1); break;
        case C::BurstOnAisle:
            // At door 3 one second is enough. Elsewhere the step is seven seconds, but with the
            // clock released it may also not end later than 15:31:28: from 15:31:50 it gives
            // 15:31:28 instead of 15:31:43, while from 15:31:30 it gives 15:31:23.
            if (InAisle(int(A::Doors3))) currentTime = currentTime.AddSeconds(-1);
            else if (currentMaxTime.Year() == 2010)
                currentTime = std::min(currentTime.AddSeconds(-7), kLatestAisleCheckpoint);
            else currentTime = currentTime.AddSeconds(-7);
            break;
        // Here the clock is left alone and the player is moved. After a jump the place is on the
        // side given by an "R" in the exit's name, otherwise it is the direct child
        // OutsideRespawnPlace of the exit. If no place is found the player stays put.
        case C::HurtInUnsafeArea: {
            if (!up) break;
            engine::GameObject* place = nullptr;
            if (jumpedFromSlide) {
                place = world().Find(Contains(up->chosenExit, "R") ? "ExternalRespawnPlaceR" : "ExternalRespawnPlaceL");
            } else if (engine::GameObject* exit = world().Find(up->chosenExit)) {
                if (engine::Transform* t = exit->transform().FindDirectChild("OutsideRespawnPlace")) place = &t->gameObject();
            }
            if (place) up->transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
            break;
        }
        default: break;
    }
}
