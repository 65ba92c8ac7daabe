/*
 * Runs one aborted take-off scenario, from the aircraft's run and hard stop to the player's
 * escape. Each frame fires the timed animation cues, checks the seat belt during the stop and then
 * applies one set of rules, chosen by whether the player is in a seat row, on the aisle or past a
 * chosen exit. A broken rule raises a fatal cause, and the rewind code turns that cause back into
 * a playable state by moving people, flags or the clock. The rule sets share one stop timer and
 * one advice latch, so whoever ends a stop must clear both. The carriers' bag flags link the aisle
 * rules, the clock caps and the restaging.
 */
#include "game/levels/SMForERJ145AbortedTakeOff.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "game/behaviours/LuggageBehaviors.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(SMForERJ145AbortedTakeOff);

using engine::Vector3;
using FatalErrorCause = DunmereErrorManager::FatalErrorCause;

namespace {

// Advice to the player is looked up under the first folder, the neighbour's remark under the
// second and the flight assistant's cues under the third.
constexpr const char* kFolder = "LV5";
constexpr const char* kSharedFolder = "Shared";
constexpr const char* kCrewFolder = "LV_RejectedTakeOff";
constexpr const char* kAirframe = "ERJ145_Prefab";

// The caps share one date, so they differ by time of day alone. The result is dereferenced without
// a test, so the arguments must form a valid date and time.
engine::DateTime Cap(int h, int mi, int s) { return *engine::DateTime::FromParts(2015, 1, 1, h, mi, s); }

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

engine::Animator* AnimatorOf(const char* name) {
    engine::GameObject* go = engine::World::Current().Find(name);
    return go ? go->GetComponent<engine::Animator>() : nullptr;
}

// The world box of a box collider (the zones are not turned).
engine::Bounds BoundsOf(const engine::BoxCollider& c) {
    const engine::Transform& t = c.transform();
    // The centre goes through the full transform while the size takes only the scale. The absolute
    // values keep the size positive when an object is mirrored with a negative scale.
    Vector3 scale = t.lossyScale();
    Vector3 size{std::abs(c.size->x * scale.x), std::abs(c.size->y * scale.y), std::abs(c.size->z * scale.z)};
    return engine::Bounds(t.TransformPoint(c.center), size);
}

// Builds a new object on each call, so a caller may set further fields on it, as RestartLuggager
// does with the health condition, without touching another request. A nullopt target leaves Target
// unset.
Schemas::Ptr<Schemas::PersonBehaviorType> Request(const std::string& name, std::optional<std::string> target) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = name;
    r->Target = std::move(target);
    return r;
}

// The request that sends a person on towards the exit it was already heading for.
void ExitPlaneOn(Person& p) {
    // The target is copied before SetTrackBehavior replaces the behavior it is read from. An empty
    // one becomes nullopt, so the new request has no target rather than a blank name.
    std::string target = p.MainBehaviorTarget();
    p.SetTrackBehavior(Request("ExitPlane", target.empty() ? std::nullopt : std::optional<std::string>(target)));
}

void SetDetail(float bias) { engine::QualitySettings::Current().lodBias = bias; }

// Gives null both when the object is missing and when it lacks the component. The handles filled
// from it can therefore be empty, and the rules test them before use.
template <class T>
T* ComponentOn(const char* name) {
    engine::GameObject* go = engine::World::Current().Find(name);
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- start

void SMForERJ145AbortedTakeOff::BindActors() {
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p) continue;
        const std::string& name = p->gameObject().name();
        if (Contains(name, "nearby")) continue;
        // Stores the carrier and sets the same scale on all three axes, so 14C ends up at 89
        // percent of unit size whatever scale he had before.
        auto scaled = [&](engine::Handle<Passenger>& slot, float scale) {
            slot = p;
            p->transform().SetLocalScale({scale, scale, scale});
        };
        if (name == "Luggager 14C") scaled(luggager14c, 0.89f);
        else if (name == "Luggager 10B") scaled(luggager10b, 0.95f);
        else if (name == "Luggager 8B") scaled(luggager8b, 0.9f);
        else if (name == "Follower 18B") follower18b = p;
    }
    for (auto& handle : crew)
        if (CrewMember* c = handle.get(); c && c->gameObject().name() == "Flight Assistant 1L") flightAssistant = c;

    // The scene objects are found by exact name, so renaming one in the scene leaves its handle
    // empty and the rule that depends on it passes without effect.
    preDoor1RCollider = ComponentOn<RedirectCollider>("PreDoor1RCollider");
    postDoor1RCollider = ComponentOn<RedirectCollider>("PostDoor1RCollider");
    myCallToHeadCollider = ComponentOn<CallToHeadCollider>("CallToHeadCollider");
    myLuggageTrap1Collider = ComponentOn<CallToHeadCollider>("LuggageTrap1Collider");
    myLuggageTrap2Collider = ComponentOn<CallToHeadCollider>("LuggageTrap2Collider");
    luggager1Block = ComponentOn<engine::BoxCollider>("Luggager1Block");
    luggager2Block = ComponentOn<engine::BoxCollider>("Luggager2Block");
    luggager3Block = ComponentOn<engine::BoxCollider>("Luggager3Block");
    rightOverwingDoor = ComponentOn<Door>("RightOverwing1");
    leftOverwingDoor = ComponentOn<Door>("LeftOverwing1");
    // Bound first and switched off afterwards: FrontDoorRules turns this zone on again through the
    // stored handle once the player has reached the front door area.
    if (RedirectCollider* post = postDoor1RCollider.get()) post->gameObject().SetActive(false);

    unsafeAreaTime = goingTowardsBackTimer = stoppedTime = 0.0f;
    burstOnAisleNearLuggager = userAtDoor1RTriggered = false;
}

// ---------------------------------------------------------------- the clock

std::optional<engine::DateTime> SMForERJ145AbortedTakeOff::StageCap() {
    UserPassenger* up = userPassenger.get();
    if (!up) return std::nullopt;
    // The tests run from the furthest progress back to the start and the first match wins, since
    // earlier conditions stay true later on. A player at z 2.0 who has not touched the second trap
    // gets 15:01:10, although the first trap and the empty seat would match too. For 10B, having
    // had a bag and no longer holding it counts as solved; restaging clears both flags, which
    // brings the lower caps back.
    if (Passenger* b = luggager10b.get(); b && b->hadLuggage && !b->hasLuggage) return Cap(15, 30, 0);
    if (CallToHeadCollider* trap = myLuggageTrap2Collider.get(); trap && trap->wasTriggeredByUser) return Cap(15, 1, 15);
    if (up->transform().position().z > 1.7f) return Cap(15, 1, 10);
    if (CallToHeadCollider* trap = myLuggageTrap1Collider.get(); trap && trap->wasTriggeredByUser) return Cap(15, 1, 5);
    if (!up->currentSeat) return Cap(15, 1, 0);
    // Reached only while the player still has a seat. Having changed seats caps the clock two
    // seconds earlier than having left the seats altogether.
    if (up->currentSeat != up->initialSeat) return Cap(15, 0, 58);
    return std::nullopt;
}

// ---------------------------------------------------------------- the frame

void SMForERJ145AbortedTakeOff::LevelStep() {
    BackgroundTakeOff();
    // The flag goes up before the animator is looked up, so the cue is sent at most once, even if
    // the airframe is not found. The take-off cue works the same way, but its flag is cleared
    // again by the seat belt rewind.
    if (!e145TurnTriggered && After(kTurnStart)) {
        e145TurnTriggered = true;
        if (engine::Animator* a = AnimatorOf(kAirframe)) a->SetTrigger("StartToTurn");
    }
    if (!e145TakeOffTriggered && After(kTakeOffStart)) {
        e145TakeOffTriggered = true;
        if (engine::Animator* a = AnimatorOf(kAirframe)) a->SetBool("TakeOffStarted", true);
    }
    UserPassenger* up = userPassenger.get();
    // The shake is set again on each frame of the window and stays until AfterStop puts it to
    // zero. An unfastened belt ends the step at once.
    if (Within(kStopFrom, kStopTo)) {
        if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(isNonFearful ? 0.2f : 0.8f);
        if (up && !up->hasSeatBeltFastened) return RaiseFatal(FatalErrorCause::NoSeatBeltTakeOff);
    }
    if (!After(kStopTo) || !up) return;
    AfterStop();
    // A seat with row 0 does not count as a seat row, so its occupant falls under the aisle rules.
    // Once an exit has been chosen, the outside rules apply whatever the seat says.
    const bool seatRow = up->chosenExit.empty() && up->currentSeat && up->currentSeat->row != 0;
    if (seatRow) SeatRowRules();
    else if (up->chosenExit.empty()) AisleRules();
    else OutsideRules();
}

void SMForERJ145AbortedTakeOff::Update() {
    // The base update runs first, so the hold overwrites any position a carrier was given during
    // it.
    DunmereLevelScript::Update();
    HoldCarriersDuringDeath();
}

// Records each carrier's position on the first frame of a death and writes it back on every later
// one. The slots of carrierHeldAt follow the order of the local array, so both must keep the same
// order. The agent's velocity is zeroed as well, so that it does not keep driving him against the
// fixed position.
void SMForERJ145AbortedTakeOff::HoldCarriersDuringDeath() {
    const DunmereErrorManager* errors = DunmereErrorManager::errorManagerInstance.get();
    const bool dying = errors && errors->fatalErrorInHand;
    const std::array<Passenger*, 3> carriers{luggager14c.get(), luggager10b.get(), luggager8b.get()};
    for (std::size_t i = 0; i < carriers.size(); ++i) {
        Passenger* carrier = carriers[i];
        // A restaged carrier has put his bag back: he is let go.
        if (!dying || !carrier || !carrier->hasLuggage) {
            carrierHeldAt[i].reset();
            continue;
        }
        if (!carrierHeldAt[i]) carrierHeldAt[i] = carrier->transform().position();
        carrier->transform().SetPosition(*carrierHeldAt[i]);
        if (auto* agent = carrier->gameObject().GetComponent<engine::NavMeshAgent>(); agent && agent->enabled())
            agent->SetVelocity(Vector3::zero());
    }
}

// Moves the background aircraft by hand along z, with x fixed at 0. Starting from 0 and gaining 3
// per second, it needs about 23.3 s to reach 70; until then its height is held at 0, and
// afterwards it climbs 3.5 per second.
void SMForERJ145AbortedTakeOff::BackgroundTakeOff() {
    engine::GameObject* b777 = takingOffB777.get();
    if (!b777 || !After(1)) return;
    // The equality test makes the exact end second count as the end too. Clearing the handle after
    // the destroy makes later frames leave at the first check.
    if (After(kTakeOffSceneEnd) || LevelTime() == kTakeOffSceneEnd) {
        world().Destroy(b777);
        takingOffB777 = nullptr;
        return;
    }
    const float dt = engine::Time::deltaTime();
    currB777Speed += 3.0f * dt;
    Vector3 at = b777->transform().position();
    const float climb = currB777Speed < 70.0f ? 0.0f : at.y + 3.5f * dt;
    b777->transform().SetPosition({0.0f, climb, at.z + currB777Speed * dt});
}

// Runs its body once, although LevelStep calls it on every frame after the stop. Without the guard
// it would keep resetting the animation distance and the detail bias, undoing the larger values
// that FrontDoorRules and PostExit set later.
void SMForERJ145AbortedTakeOff::AfterStop() {
    if (afterImpactSettingsTriggered) return;
    afterImpactSettingsTriggered = true;
    if (!isNonFearful) PassengerPersonalizationManager::globalEnableHurt = true;
    // Any setting other than "Low", an unset one included, gets the bias of 2.
    SetDetail(engine::Settings::GetString("MobileQuality") == "Low" ? 1.0f : 2.0f);
    noAnimDistance = 18.0f;
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(0.0f);
    for (engine::Camera* camera : engine::Camera::allCameras()) camera->farClipPlane = 10000.0f;
    if (EmergencyLightManager* lights = ComponentOn<EmergencyLightManager>("ERJ145_Lights")) lights->On();
}

// ---------------------------------------------------------------- in the seat row

bool SMForERJ145AbortedTakeOff::SeatRowRules() {
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    // lookAtUser doubles as the latch for the remark: it is set once the neighbour has spoken and
    // dropped when the player's action no longer concerns the life vest. Reaching for the vest a
    // second time therefore brings the remark again.
    if (Passenger* nearby = nearbyPassenger.get()) {
        if (!Contains(leaf, "LifeVest")) {
            nearby->lookAtUser = false;
        } else if (!nearby->lookAtUser) {
            Remark(*nearby, kSharedFolder, "NP_NoTakeLV",
                   "Non perdere tempo con il giubbotto di salvataggio!\\nNon siamo sull'acqua!",
                   "不要在救生衣上浪费时间！我们不在水上！", NonFatalErrorCause::LifeVestNoWater);
            nearby->lookAtUser = true;
        }
    }

    // Stepping onto the aisle ends the stop and rearms the advice. Standing up, unfastening the
    // belt and leaving the brace position only pause the timer: 12 s of waiting remain 12 s after
    // standing up.
    if (!After(kSeatedStopFrom) || Contains(leaf, "StepOnAisle")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
    } else {
        if (!Contains(leaf, "StandUp") && !Contains(leaf, "UnfastenSeatBelt") && !Contains(leaf, "Unbrace"))
            stoppedTime += engine::Time::deltaTime();
        // Advice comes after 15 s of waiting and death after 25 s, which leaves 10 s to react.
        // Timer and latch are cleared before the death is raised, so the wait starts from zero
        // afterwards.
        if (stoppedTime > 15.0f) StopAdvice(NonFatalErrorCause::WastedTimeOnSeat);
        if (stoppedTime > 25.0f) {
            stoppedTime = 0.0f;
            noStopAdviceTriggered = false;
            RaiseFatal(FatalErrorCause::BurstOnSeats);
            return true;
        }
    }

    // Moving about in the first seat does not help here: past this deadline only a different seat
    // or no seat avoids the death. That is why the rewind for this cause changes the seat.
    if (After(kFirstSeatDeadline) && up->currentSeat == up->initialSeat) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnSeats);
        return true;
    }

    if (!openedWrongExitTriggered) {
        // If both hatches are opening, the right one is reported. The door goes along with the
        // cause to RaiseFatal.
        Door* door = nullptr;
        if (Door* right = rightOverwingDoor.get(); right && right->opening) door = right;
        else if (Door* left = leftOverwingDoor.get(); left && left->opening) door = left;
        if (door) {
            openedWrongExitTriggered = true;
            stoppedTime = 0.0f;
            RaiseFatal(FatalErrorCause::FireDoor, door);
            // The forced opening must not carry the player out onto the fire while the death
            // plays: once through, the player would count as outside after the rewind.
            DunmereErrorManager* errors = DunmereErrorManager::errorManagerInstance.get();
            if (errors && errors->fatalErrorInHand) up->SetUserSelectedBehavior(Request("Idle", std::nullopt));
            return true;
        }
    }
    // The run after a door death finds the flag set, skips the door check once and clears it here,
    // so the check is armed again from the run after that. RewindLevel clears the doors' opening
    // state separately.
    openedWrongExitTriggered = false;
    return false;
}

// ---------------------------------------------------------------- on the aisle

bool SMForERJ145AbortedTakeOff::AisleRules() {
    // The order follows the player's way forward, towards growing z. An overwing choice needs z
    // above 1.32, which is already past 14C's limit of 1.27, so while he holds his bag and is not
    // being warned, the frame ends before the choice is offered. The 8B rule must stay ahead of
    // the crew call because both read the same zone, and a player who gets there before 8B is
    // dealt with must die rather than be called forward.
    if (LuggageRule()) return true;
    if (LuggagerRule(luggager14c.get(), luggager1Block.get(), 1.27f, false)) return true;
    OverwingChoice();
    if (LuggagerRule(luggager10b.get(), luggager2Block.get(), 3.85f, false)) return true;
    if (LuggagerRule(luggager8b.get(), luggager3Block.get(), 0.0f, true)) return true;
    if (!callToHeadTriggered)
        if (CallToHeadCollider* zone = myCallToHeadCollider.get(); zone && zone->wasTriggeredByUser) {
            callToHeadTriggered = true;
            CrewCall("FA01");
        }
    if (FrontDoorRules()) return true;
    return AisleStop();
}

bool SMForERJ145AbortedTakeOff::LuggageRule() {
    UserPassenger* up = userPassenger.get();
    engine::GameObject* event = world().Find("2DSoundEvent");
    engine::AudioSource* voice = event ? event->GetComponent<engine::AudioSource>() : nullptr;
    // Without a bag in hand the looping voice is told to stop and the 5 s start over, so only one
    // unbroken spell of carrying counts.
    if (!up->hasLuggage) {
        if (voice) voice->SetLoop(false);
        luggageTimer = 0.0f;
        return false;
    }
    if (!luggageAdviceTriggered) {
        luggageAdviceTriggered = true;
        luggageTimer = 0.0f;
        Advice(kFolder, "GP7", "Lascia il bagaglio! Ci rallenti tutti!", "放下你的行李！你让每个人都慢下来了！",
               NonFatalErrorCause::TakenLuggage);
    }
    luggageTimer += engine::Time::deltaTime();
    // Carrying the bag kills after more than 5 s, or at once when the player gets beyond z -0.55,
    // however short the time. The advice latch is cleared as well, so the warning can be given
    // again after the rewind.
    if (luggageTimer > 5.0f || up->transform().position().z > -0.55f) {
        luggageAdviceTriggered = false;
        luggageTimer = stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::KeepLuggage);
        return true;
    }
    return false;
}

// Kills the player for getting past a carrier who still holds his bag, or for being more than 3 m
// from him. Passing is judged by z for two carriers and by the call zone for the third, in which
// case passedZ is not read. The passing test comes first, so a player who is both past him and too
// far away gets the luggager cause.
bool SMForERJ145AbortedTakeOff::LuggagerRule(Passenger* luggager, engine::BoxCollider* block, float passedZ,
                                            bool passedByZone) {
    if (!luggager) return false;
    // The blocking collider goes as soon as the carrier has had his bag, and before the early
    // return below, so it is also removed once he has put the bag back.
    if (block && luggager->hadLuggage) block->SetEnabled(false);
    UserPassenger* up = userPassenger.get();
    // A warning in progress suspends both deaths, so the player can finish it wherever it was
    // begun.
    if (!luggager->hasLuggage || Contains(up->CurrentLeafName(), "WarnLuggager")) return false;
    bool passed = false;
    if (passedByZone) {
        CallToHeadCollider* zone = myCallToHeadCollider.get();
        if (zone && zone->wasTriggeredByUser) {
            // The trigger is used up here. Left set, it would count as a second passing on the
            // next check after the rewind.
            zone->wasTriggeredByUser = false;
            passed = true;
        }
    } else {
        passed = up->transform().position().z > passedZ;
    }
    if (passed) {
        RaiseFatal(FatalErrorCause::BurstBecauseOfLuggager);
        return true;
    }
    if (Utils::FloorDistance(up->transform().position(), luggager->transform().position()) > 3.0f) {
        // Tells RewindLevel that this aisle death belongs to a carrier, so it restages his scene
        // instead of using the door respawn place.
        burstOnAisleNearLuggager = true;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
        return true;
    }
    return false;
}

void SMForERJ145AbortedTakeOff::OverwingChoice() {
    UserPassenger* up = userPassenger.get();
    const Vector3 at = up->transform().position();
    // The requests are set afresh each frame: the passenger takes them only while idle, so
    // adding them frame after frame would pile up copies in between.
    up->behaviorsToAdd.clear();
    if (!(at.x > -1.0f && at.z > 1.32f && at.z < 1.97f)) return;
    // Brings the angle into 0 to 360 even when it is negative: -10 stays -10 after the inner fmod,
    // becomes 350 with the addition and remains 350. An angle of 370 ends as 10.
    float yaw = std::fmod(std::fmod(up->transform().eulerAngles().y, 360.0f) + 360.0f, 360.0f);
    // Facing within 30 degrees of either aisle direction, forwards or backwards, offers both
    // hatches. Otherwise only the side faced is offered: a yaw of 270 gives the left one, 90 the
    // right one. The bounds meet without a gap, so inside the area at least one is always offered.
    const bool ahead = yaw > 330.0f || yaw < 30.0f || (yaw > 150.0f && yaw < 210.0f);
    if (ahead || (yaw >= 210.0f && yaw <= 330.0f))
        up->behaviorsToAdd.push_back(Request("ReachAndForceOpenDoorOnWings", "LeftOverwing1"));
    if (ahead || (yaw >= 30.0f && yaw <= 150.0f))
        up->behaviorsToAdd.push_back(Request("ReachAndForceOpenDoorOnWings", "RightOverwing1"));
}

// Handles the way from reaching the front doors to jumping. The first arrival switches on the
// second redirect zone and raises animation distance and detail; the latch then keeps the rest
// running even when the player leaves the door area again.
bool SMForERJ145AbortedTakeOff::FrontDoorRules() {
    UserPassenger* up = userPassenger.get();
    bool inDoors1 = false;
    for (auto& zone : up->currentAisles)
        if (zone && zone->aisleName == Aisle::AisleName::Doors1) inDoors1 = true;
    if (!userAtDoor1RTriggered) {
        if (!inDoors1) return false;
        if (RedirectCollider* post = postDoor1RCollider.get()) post->gameObject().SetActive(true);
        userAtDoor1RTriggered = true;
        noAnimDistance = 50.0f;
        SetDetail(5.5f);
    }
    RedirectCollider* pre = preDoor1RCollider.get();
    RedirectCollider* post = postDoor1RCollider.get();
    if ((pre && pre->userIsIn) || (post && post->userIsIn)) {
        userAtFrontDoorsTriggered = false;
        const float z = up->transform().position().z;
        // A timer of zero means the player has just turned away: the assistant calls and the count
        // starts, with no death on that frame. From then on, more than 10 s in the zones or a z
        // outside 7.5 to 10.7 is fatal.
        if (goingTowardsBackTimer == 0.0f) {
            CrewCall("FA01");
            goingTowardsBackTimer += engine::Time::deltaTime();
        } else if (goingTowardsBackTimer > 10.0f || z > 10.7f || z < 7.5f) {
            FlowCrewCue(flightAssistant.get(), kCrewFolder, "", "", "", true);
            // Cleared so that the rewind treats this as a door death and not as a carrier's.
            burstOnAisleNearLuggager = false;
            goingTowardsBackTimer = stoppedTime = 0.0f;
            RaiseFatal(FatalErrorCause::BurstOnAisle);
            return true;
        } else {
            goingTowardsBackTimer += engine::Time::deltaTime();
        }
        return false;
    }
    // Outside both redirect zones the turn away is over. The jump call is given once per stay,
    // because entering a redirect zone drops its latch; a player who turns back and returns hears
    // it again.
    goingTowardsBackTimer = 0.0f;
    if (!userAtFrontDoorsTriggered && inDoors1) {
        userAtFrontDoorsTriggered = true;
        CrewCall("FA02");
    }
    return false;
}

// Counts time standing on the aisle without cause, with advice after 10 s and death after 20 s.
// While any carrier holds his bag the count stays at zero, since waiting for him is expected and
// LuggagerRule judges that situation. The text "Luggage" also matches inside "WarnLuggager", so
// warning a carrier resets the count too.
bool SMForERJ145AbortedTakeOff::AisleStop() {
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    auto holds = [](const engine::Handle<Passenger>& p) { return p && p->hasLuggage; };
    const bool moving = dunmereUserControls && dunmereUserControls->currentSpeed != 0.0f;
    if (moving || up->hasLuggage || Contains(leaf, "Bend") || Contains(leaf, "Exit") || Contains(leaf, "Luggage") ||
        holds(luggager14c) || holds(luggager10b) || holds(luggager8b)) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return false;
    }
    stoppedTime += engine::Time::deltaTime();
    if (stoppedTime > 10.0f) StopAdvice(NonFatalErrorCause::WastedTimeOnAisle);
    if (stoppedTime > 20.0f) {
        // The carrier flag is dropped with the timers, so that the rewind does not restage a
        // carrier for a plain stop.
        burstOnAisleNearLuggager = noStopAdviceTriggered = false;
        goingTowardsBackTimer = stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
        return true;
    }
    return false;
}

// Shared by the seat and aisle rules, which clear the latch whenever a stop ends. The cause comes
// from the caller, while clip and text are the same for both.
void SMForERJ145AbortedTakeOff::StopAdvice(NonFatalErrorCause cause) {
    if (noStopAdviceTriggered) return;
    noStopAdviceTriggered = true;
    Advice(kFolder, "GPStop", "Non fermarti! Vai verso l'uscita utilizzabile più vicina!", "不要停下！转到最近的可用出口!",
           cause);
}

void SMForERJ145AbortedTakeOff::CrewCall(const char* clip) {
    // The comparison goes through string_view because comparing the two char pointers would test
    // addresses, not text. Any clip other than FA01 gets the jump text.
    const bool first = std::string_view(clip) == "FA01";
    FlowCrewCue(flightAssistant.get(), kCrewFolder, clip,
                first ? "Venite qui! Utilizzate questa uscita!\\nVenite qui! Utilizzate questa uscita!"
                      : "Saltate e correte via!\\nSaltate e correte via!",
                first ? "过来！使用此出口\n过来！使用此出口！!" : "跳起来逃跑\n跳起来跑开！!", true);
}

// ---------------------------------------------------------------- outside

bool SMForERJ145AbortedTakeOff::OutsideRules() {
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    // Waits until the jump is over, so the clean-up happens once and measures from where the
    // player has landed.
    if (!postExitEventsTriggered && !Contains(leaf, "Jump")) {
        postExitEventsTriggered = true;
        PostExit();
    }
    // Entering one of these zones is fatal at once, without advice or delay.
    for (auto& zone : unsafeAreaColliders)
        if (zone && zone->userIsIn) {
            unsafeAreaTime = 0.0f;
            RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
            return true;
        }
    // Idle time adds up: walking in between pauses the count but does not clear it, so two pauses
    // of 25 s together exceed the 40 s limit.
    if (Contains(leaf, "Idle")) {
        unsafeAreaTime += engine::Time::deltaTime();
        if (unsafeAreaTime > 40.0f) {
            unsafeAreaTime = 0.0f;
            RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
            return true;
        }
    }
    return false;
}

// Raises the distances for the view from outside and removes what is left behind in the cabin. The
// sounds are destroyed for good, which fits the rewind: the one death raised by the outside rules
// puts the player back at a place outside.
void SMForERJ145AbortedTakeOff::PostExit() {
    noAnimDistance = 70.0f;
    SetDetail(10.0f);
    const UserControls* controls = dunmereUserControls.get();
    // Distances are measured from the controls' position when there are controls, and from the
    // passenger's body otherwise. Sounds within 4 m of that point are kept.
    const Vector3 at = controls ? controls->transform().position() : userPassenger->transform().position();
    for (auto& parent : insideAudioSourcesParents) {
        engine::GameObject* node = parent.get();
        if (!node) continue;
        for (engine::Transform* child : node->transform().children())
            if (Utils::FloorDistance(child->position(), at) > 4.0f) world().Destroy(&child->gameObject());
    }
    if (engine::GameObject* seats = world().Find("Seats"))
        for (engine::Transform* child : seats->transform().children()) {
            const std::string& name = child->gameObject().name();
            // Seats whose names carry one of these marks keep their level-of-detail groups; the
            // others are handed to DisableLODGroup and then have the group itself switched off.
            if (Contains(name, "(1)") || Contains(name, "(2)")) continue;
            if (auto* group = child->gameObject().GetComponent<engine::LODGroup>()) {
                Utils::DisableLODGroup(group);
                group->SetEnabled(false);
            }
        }
}

// ---------------------------------------------------------------- rewinds

void SMForERJ145AbortedTakeOff::RewindLevel(FatalErrorCause cause) {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    switch (cause) {
        case FatalErrorCause::NoSeatBeltTakeOff:
            // Goes back to one second before the take-off cue at 36. The animator flag and the
            // latch are undone together, so LevelStep can start the run again; with the latch left
            // set the aircraft would stand still. The player then has until second 58 to fasten
            // the belt.
            currentTime = initialTime.AddSeconds(35);
            if (engine::Animator* a = AnimatorOf(kAirframe)) a->SetBool("TakeOffStarted", false);
            e145TakeOffTriggered = false;
            break;
        case FatalErrorCause::BurstOnSeats:
            if (After(kFirstSeatDeadline) && up->currentSeat && up->currentSeat == up->initialSeat) {
                // The seat on the left is the way out of the rule; a taken one (or none)
                // gives the seat up rather than sit two people on it.
                SeatRef left = up->plane ? up->plane->GetSeatOnLeft(up->initialSeat.get()) : nullptr;
                if (left && left->free) {
                    up->AssignSeat(left);
                    if (left->gameObject) up->transform().SetPosition(left->gameObject->transform().position());
                } else {
                    up->AssignSeat(nullptr);
                }
            }
            break;
        case FatalErrorCause::KeepLuggage: {
            // Only z changes: the player goes back to the row of the first seat but stays on the
            // aisle line. The follower is put 1 m behind, so he does not overlap the player when
            // the clock resumes.
            const Seat* seat = up->initialSeat.get();
            Vector3 at = up->transform().position();
            if (seat && seat->gameObject) at.z = seat->gameObject->transform().position().z;
            up->transform().SetPosition(at);
            if (Passenger* f = follower18b.get()) f->transform().SetPosition({at.x, at.y, at.z - 1.0f});
            currentTime = initialTime.AddSeconds(kKeepLuggageCheckpoint);
            break;
        }
        case FatalErrorCause::BurstOnAisle: {
            // The flag is cleared before handing over to the carrier's cause, so a later aisle
            // death is not mistaken for this one.
            if (burstOnAisleNearLuggager) {
                burstOnAisleNearLuggager = false;
                BackInTime(FatalErrorCause::BurstBecauseOfLuggager);
                break;
            }
            RedirectCollider* pre = preDoor1RCollider.get();
            RedirectCollider* post = postDoor1RCollider.get();
            // The respawn place is used only when the player died inside a redirect zone. After a
            // plain stop on the aisle he stays where he is.
            if ((post && post->userIsIn) || (pre && pre->userIsIn))
                if (engine::GameObject* place = world().Find("DoorAisleRespawnPlace"))
                    up->transform().SetPosition(place->transform().position());
            break;
        }
        case FatalErrorCause::FireDoor:
            // The sequence puts the hatch back shut; one left "opening" would burn the player
            // again as soon as a seat row is entered.
            for (Door* door : {rightOverwingDoor.get(), leftOverwingDoor.get()})
                if (door) door->opening = false;
            StartCoroutine(AfterFireDoor());
            break;
        case FatalErrorCause::BurstBecauseOfLuggager: ResetLuggagerScene(); break;
        case FatalErrorCause::HurtInUnsafeArea: {
            // Any capital R in the name of the chosen exit selects the right side; other names go
            // to the left.
            const char* name = Contains(up->chosenExit, "R") ? "ExternalRespawnPlaceR" : "ExternalRespawnPlaceL";
            if (engine::GameObject* place = world().Find(name))
                up->transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
            break;
        }
        default: break;
    }
}

// Picks the carrier by level time, not by who caused the death: second 85.9 gives 14C, 86 gives
// 10B and 96 gives 8B. The reference object below uses the same limits, and the two must change
// together or a carrier would be staged at another one's spot.
void SMForERJ145AbortedTakeOff::ResetLuggagerScene() {
    struct Turn {
        engine::Handle<Passenger>* carrier;
        const char* bin;
        const char* aisle;
    };
    const double t = LevelTime();
    const Turn turn = t < 86 ? Turn{&luggager14c, "OverheadBin_05", "WingsTo2"}
                    : t < 96 ? Turn{&luggager10b, "OverheadBin_03", "WingsTo1"}
                             : Turn{&luggager8b, "OverheadBin_02", "WingsTo1"};
    Passenger* carrier = turn.carrier->get();
    UserPassenger* up = userPassenger.get();
    engine::GameObject* aisle = world().Find(turn.aisle);
    const engine::Transform* reference = t < 86   ? (myLuggageTrap1Collider ? &myLuggageTrap1Collider->transform() : nullptr)
                                         : t < 96 ? (myLuggageTrap2Collider ? &myLuggageTrap2Collider->transform() : nullptr)
                                                  : (luggager3Block ? &luggager3Block->transform() : nullptr);
    // Tested before anything is changed, so a missing object leaves the scene as it was instead of
    // half restaged.
    if (!carrier || !up || !aisle || !reference) return;

    if (engine::GameObject* bin = world().Find(turn.bin)) {
        bin->transform().SetLocalRotation(engine::Quaternion::identity());
        std::string shelf = turn.bin;
        // Keeps the number and swaps the prefix: "OverheadBin_05" becomes
        // "LuggageOnShelfPassenger_05". The bag is looked for under the bin's parent, not under
        // the bin itself.
        shelf.replace(0, std::string_view("OverheadBin").size(), "LuggageOnShelfPassenger");
        if (engine::Transform* parent = bin->transform().parent())
            if (engine::Transform* onShelf = parent->Find(shelf)) onShelf->gameObject().SetActive(true);
    }
    // Both flags must go. With hasLuggage false, LuggagerRule does not kill during the restaging
    // and HoldCarriersDuringDeath lets him go; with hadLuggage false, the carrier no longer counts
    // as solved in StageCap.
    carrier->hasLuggage = carrier->hadLuggage = false;
    if (engine::Transform* bag = carrier->transform().Find(kHandLuggagePath)) bag->gameObject().SetActive(false);

    const float x = aisle->transform().position().x;
    const float z = reference->position().z;
    // Puts a person on the aisle's centre line at a new z and keeps the height, so people of
    // different body origins stay on the floor.
    auto move = [x](Person& p, float newZ) {
        const Vector3 at = p.transform().position();
        p.transform().SetPosition({x, at.y, newZ});
    };
    // With the reference at z 5.0 the player stands at 4.3 and the follower at 3.3, one metre
    // apart. The carrier goes to his own row, or keeps his z if he has no seat object.
    move(*up, z - 0.7f);
    const Seat* seat = carrier->initialSeat.get();
    move(*carrier, seat && seat->gameObject ? seat->gameObject->transform().position().z : carrier->transform().position().z);
    Passenger* follower = follower18b.get();
    if (follower) move(*follower, z - 1.7f);

    // He idles first; RestartLuggager replaces this request later, which gives the player time to
    // take in the scene before the bag comes out.
    carrier->SetTrackBehavior(Request("Idle", "1R"));
    StartCoroutine(RestartLuggager(carrier));
    if (follower) ExitPlaneOn(*follower);

    auto* box = aisle->GetComponent<engine::BoxCollider>();
    if (!box) return;
    const engine::Bounds zone = BoundsOf(*box);
    // The people being cleared away queue up beyond both ends of the staged group. With the
    // reference at 5.0 and a follower at 3.3, the first place behind is 2.8, the next 2.3; in
    // front, the places start half a metre beyond the carrier.
    float back = (follower ? follower->transform().position().z : z - 1.7f) - 0.5f;
    float front = carrier->transform().position().z + 0.5f;
    const float userZ = up->transform().position().z;
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p || p == up || p == follower || p == luggager14c.get() || p == luggager10b.get() || p == luggager8b.get())
            continue;
        const Vector3 at = p->transform().position();
        if (!zone.Contains(at) || !(at.z > back && at.z < front)) continue;
        // Someone level with or behind the player goes to the rear queue, the others to the front
        // one, so nobody is moved across the player. Each placement pushes that limit out by 0.5,
        // which also widens the range tested for the people still to come.
        if (!(at.z > userZ)) {
            move(*p, back);
            back -= 0.5f;
        } else {
            move(*p, front);
            front += 0.5f;
        }
        ExitPlaneOn(*p);
    }
}

engine::Routine SMForERJ145AbortedTakeOff::RestartLuggager(engine::Handle<Passenger> luggager) {
    co_await engine::WaitForSeconds(5.0f);
    // The handle is read after the wait, because the carrier may have been destroyed in those 5
    // seconds.
    if (Passenger* p = luggager.get()) {
        auto r = Request("ExitPlane_WithLuggage", "1R");
        r->HealthCondition = Schemas::HealthConditionType::Healthy;
        p->SetTrackBehavior(r);
    }
}

// Takes the player from the exit row to the aisle in three steps of half a second: leave the seat
// pose, give up the seat, return to idle. Only then, 1.5 s after the start, is the body moved. The
// handle is tested again after each wait, since the player object may be gone by then.
engine::Routine SMForERJ145AbortedTakeOff::AfterFireDoor() {
    engine::Handle<UserPassenger> up = userPassenger;
    if (up && up->personAnimator) up->personAnimator->SetBool("OnSeatBlock", false);
    co_await engine::WaitForSeconds(0.5f);
    if (up) up->AssignSeat(nullptr);
    co_await engine::WaitForSeconds(0.5f);
    if (up) up->SetUserSelectedBehavior(Request("Idle", std::nullopt));
    co_await engine::WaitForSeconds(0.5f);
    engine::GameObject* place = world().Find("WingsAisleRespawnPlace");
    if (!up || !place) co_return;
    const Vector3 at = place->transform().position();
    up->transform().SetPositionAndRotation(at, place->transform().rotation());
    // An agent left on by the reach would pull the body back into the exit row.
    if (auto* agent = up->gameObject().GetComponent<engine::NavMeshAgent>(); agent && agent->enabled()) agent->Warp(at);
    // The sequence left the body in the seat row's idle; on the aisle it stands.
    if (engine::Animator* animator = up->personAnimator.get()) animator->Play("Locomotion.Idle");
    // The follower takes the aisle line of the respawn place but keeps his own height, 1.7 m
    // behind the player, and gets his exit request afresh from the new position.
    if (Passenger* f = follower18b.get()) {
        f->transform().SetPosition({at.x, f->transform().position().y, at.z - 1.7f});
        ExitPlaneOn(*f);
    }
}
