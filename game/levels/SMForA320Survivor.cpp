/*
 * Runs the rules of one cabin evacuation level against a scripted clock, frame by frame. LevelStep
 * plays the timed flight and impact events first and, from second 60, hands the frame to one of
 * three rule sets, for the seat row, the aisle or outside. These watch the player's current
 * behaviour, position and shared timers, give advice, and raise a fatal error when a limit is
 * passed. RewindLevel then sets back the clock, flags or position that the given error needs, so
 * the same check can be met again from a state where the player can still pass it.
 */
#include "game/levels/SMForA320Survivor.h"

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
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/ExplosionManager.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/effects/SmokeSource.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(SMForA320Survivor);

using engine::Vector3;

namespace {

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }
float Dt() { return engine::Time::deltaTime(); }
bool LowQuality() { return engine::Settings::GetString("MobileQuality") == "Low"; }
// Scenario times all fall in June 2014, so callers give only the day and the time of day.
engine::DateTime At(int d, int h, int mi, int s) { return *engine::DateTime::FromParts(2014, 6, d, h, mi, s); }

constexpr const char* kLV5 = "LV5";
constexpr const char* kShared = "Shared";
constexpr const char* kStopIt = "Non fermarti! Vai verso l'uscita utilizzabile più vicina!";
constexpr const char* kStopZh = "不要停下！转到最近的可用出口!";
constexpr const char* kLuggageIt = "Lascia il bagaglio! Ci rallenti tutti!";
constexpr const char* kLuggageZh = "放下你的行李！你让每个人都慢下来了！";
constexpr const char* kVestIt = "Non perdere tempo con il giubbotto di salvataggio!\\nNon siamo sull'acqua!";
constexpr const char* kVestZh = "不要在救生衣上浪费时间！我们不在水上！";

// An absent target leaves Target unset, which differs from the empty string PostExitEvents passes.
// HealthCondition is written only for a dead person; otherwise it keeps the schema's default.
Person::BehaviorRequest Request(const char* name, std::optional<std::string> target = std::nullopt, bool dead = false) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = name;
    r->Target = std::move(target);
    if (dead) r->HealthCondition = Schemas::HealthConditionType::Dead;
    return r;
}

// A person with no current leaf behaviour counts as not dead.
bool LeafIsDead(const Person& p) {
    return p.currentLeafBehavior && p.currentLeafBehavior->HealthCondition == Schemas::HealthConditionType::Dead;
}

// Accepts null, so the result of a Find can be passed straight in.
void SetRenderersOn(engine::GameObject* go) {
    if (!go) return;
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>()) r->SetEnabled(true);
}

}  // namespace

// Actors are looked up by scene name. One that is missing leaves its handle unset, which is why
// the users of these handles test them first.
void SMForA320Survivor::BindActors() {
    if (engine::GameObject* zone = world().Find("NearWingsCTHCollider"))
        nearWingsCTHCollider = zone->GetComponent<CallToHeadCollider>();
    if (engine::GameObject* exit = world().Find("RightOverwing2")) rightOverwingDoorTwo = exit->GetComponent<Door>();
    openedWrongExitTriggered = false;
    jumpedFromSlide = false;
}

// The later stage is tested first: a player who has reached the zone near the wings has normally
// left the seat too, and would otherwise get the earlier cap of 21:01:15. With neither condition
// met there is no cap.
std::optional<engine::DateTime> SMForA320Survivor::StageCap() {
    if (CallToHeadCollider* zone = nearWingsCTHCollider.get(); zone && zone->wasTriggeredByUser) return At(2, 0, 0, 0);
    if (UserPassenger* up = userPassenger.get(); up && !up->currentSeat) return At(1, 21, 1, 15);
    return std::nullopt;
}

// The null test here is what lets the rule methods below dereference userPassenger without testing
// it again. Flight and impact events run before the second 60 gate, since their windows lie ahead
// of it.
void SMForA320Survivor::LevelStep() {
    if (!userPassenger) return;
    FlightEvents();
    ImpactEvents();
    if (!After(60)) return;
    AfterImpactSettings();
    PassengersInSmoke();
    UserPassenger& up = *userPassenger;
    // The chosen exit is tested first, so a player who is out gets the outside rules whatever seat
    // is still assigned. A seat in row 0 is handled like no seat at all, by the aisle rules.
    if (!up.chosenExit.empty()) OutsideRules();
    else if (up.currentSeat && up.currentSeat->row != 0) SeatRowRules();
    else AisleRules();
}

// One-off effects are guarded by flags, while the mask and belt checks run on each frame of their
// windows. The player may therefore comply at any moment before a window opens, but must still
// comply throughout it.
void SMForA320Survivor::FlightEvents() {
    UserPassenger& up = *userPassenger;
    if (After(20) && !explosionTriggered) {
        explosionTriggered = true;
        if (ExplosionManager* explosion = explosionManager.get()) explosion->Play();
    }
    if (After(21.5) && !brokenWindowTriggered) {
        brokenWindowTriggered = true;
        SetRenderersOn(world().Find("BrokenWindow1"));
        SetRenderersOn(world().Find("BrokenWindow2"));
    }
    // The lids turn at 180 degrees per second for half a second, so they end about 90 degrees
    // open; the exact angle depends on the frame times.
    if (Within(23, 23.5)) {
        if (!masksTriggered) TriggerMasks();
        for (auto& lid : omDoors)
            if (engine::GameObject* go = lid.get()) go->transform().Rotate(Vector3(1, 0, 0), -180.0f * Dt());
    }
    // A player already in the middle of putting the mask on is spared, although oxygenMask may not
    // be set yet.
    if (Within(33, 38) && !up.oxygenMask && !Contains(up.CurrentLeafName(), "TakeAndWearOxygenMask"))
        RaiseFatal(FatalErrorCause::NoOxygenMask);
    if (Within(44, 48) && !up.hasSeatBeltFastened) RaiseFatal(FatalErrorCause::NoSeatBelt);
    if (After(48) && explosionTriggered)
        if (ExplosionManager* explosion = explosionManager.get()) explosion->Stop();
}

// The crash animation starts once, but shake, hiding and the brace check repeat on each frame from
// 56 to 60. Letting go of the brace position at second 58 therefore fails just as never taking it
// does.
void SMForA320Survivor::ImpactEvents() {
    if (After(56) && !a320CrashTriggered) {
        a320CrashTriggered = true;
        SetCrashed(true);
    }
    if (!Within(56, 60)) return;
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(isNonFearful ? 0.2f : 0.7f);
    for (auto& object : objectToHideAtImpact)
        if (engine::GameObject* go = object.get()) go->SetActive(false);
    UserPassenger& up = *userPassenger;
    if (!up.isBracing || !up.hasSeatBeltFastened) RaiseFatal(FatalErrorCause::NoBrace);
}

// ImpactEvents passes true and the NoBrace rewind passes false, so the aircraft parts leave their
// crashed state before the impact is replayed.
void SMForA320Survivor::SetCrashed(bool crashed) {
    for (const char* part : {"Sez_A", "Engine_L", "Engine_R"})
        if (engine::GameObject* go = world().Find(part))
            if (auto* animator = go->GetComponent<engine::Animator>()) animator->SetBool("Crashed", crashed);
}

// Runs once, on the first frame past second 60, and prepares the cabin for the evacuation.
// PostExitEvents later replaces the detail and animation distances set here.
void SMForA320Survivor::AfterImpactSettings() {
    if (afterImpactSettingsTriggered) return;
    afterImpactSettingsTriggered = true;
    if (!isNonFearful) PassengerPersonalizationManager::globalEnableHurt = true;
    engine::QualitySettings::Current().lodBias = LowQuality() ? 0.6f : 0.7f;
    noAnimDistance = 7.0f;
    // ImpactEvents only ever raises the intensity, so the shake has to be ended here.
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(0.0f);
    for (engine::Camera* camera : world().FindObjectsOfType<engine::Camera>()) camera->farClipPlane = 20000.0f;
    if (engine::GameObject* lights = world().Find("A320_Lights"))
        if (auto* manager = lights->GetComponent<EmergencyLightManager>()) manager->On();
}

// Tests a point against an axis-aligned box around the smoke collider. The collider's rotation
// does not turn the box, and a shape other than a box is treated as a cube: with radius 2 the cube
// is 4 wide, so an offset of (1.9, 1.9, 1.9) counts as inside. A missing, disabled or inactive
// collider means no smoke.
bool SMForA320Survivor::InsideSmoke(Vector3 point) {
    // The collider comes from the third smoke source and is kept once found; until there are three
    // sources, the lookup is tried again on each call.
    if (!smokeCollider && smokeSources.size() > 2)
        if (SmokeSource* source = smokeSources[2].get()) smokeCollider = source->gameObject().GetComponent<engine::Collider>();
    engine::Collider* collider = smokeCollider.get();
    if (!collider || !collider->enabled() || !collider->gameObject().activeInHierarchy()) return false;
    const engine::Transform& t = collider->transform();
    engine::ColliderGeometry shape = collider->Geometry(t.lossyScale());
    Vector3 half = shape.kind == engine::ColliderGeometry::Kind::Box ? shape.halfExtents
                                                                     : Vector3(shape.radius, shape.radius, shape.radius);
    return engine::Bounds(t.TransformPoint(collider->center), half * 2.0f).Contains(point);
}

// Makes walking passengers bend down in smoke and straighten up once clear of it, keeping their
// target. Only the two aisle walking behaviours are switched, so someone standing up or leaving by
// an exit is not interrupted.
void SMForA320Survivor::PassengersInSmoke() {
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p || p == userPassenger.get() || LeafIsDead(*p)) continue;
        const std::string& leaf = p->CurrentLeafName();
        if (leaf != "MoveOnAisle" && leaf != "MoveOnAisleBentDown") continue;
        // The probe sits 2 units above the passenger's position, as in the player's own smoke test
        // in AisleRules.
        const bool inside = InsideSmoke(p->transform().position() + Vector3(0, 2, 0));
        if (leaf == "MoveOnAisle" && inside) p->SetTrackBehavior(Request("ExitPlane_BentDown", p->MainBehaviorTarget()));
        else if (leaf == "MoveOnAisleBentDown" && !inside) p->SetTrackBehavior(Request("ExitPlane", p->MainBehaviorTarget()));
    }
}

void SMForA320Survivor::SeatRowRules() {
    UserPassenger& up = *userPassenger;
    const std::string& leaf = up.CurrentLeafName();
    for (auto& mask : oxygenMaskList)
        if (OxygenMask* m = mask.get(); m && !m->free) m->CanDetach();

    // Seated stop.
    if (!After(61) || Contains(leaf, "StepOnAisle")) {
        // Stepping onto the aisle clears the count, so AisleRules starts its own stop limit from
        // zero.
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
    } else {
        // Unbracing, unfastening and standing up pause the count without clearing it: 12 seconds
        // idle followed by 4 seconds of unfastening still stand at 12, and the advice comes after
        // 3 more idle seconds.
        if (!Contains(leaf, "StandUp") && !Contains(leaf, "UnfastenSeatBelt") && !Contains(leaf, "Unbrace"))
            stoppedTime += Dt();
        if (stoppedTime > 15.0f && !noStopAdviceTriggered) {
            noStopAdviceTriggered = true;
            Advice(kLV5, "GPStop", kStopIt, kStopZh, NonFatalErrorCause::WastedTimeOnSeat);
        }
        // The fatal error comes 10 seconds after the advice. The clock goes back only one second
        // for it, so the counter must restart at zero or the error would return at once.
        if (stoppedTime > 25.0f) {
            stoppedTime = 0.0f;
            noStopAdviceTriggered = false;
            RaiseFatal(FatalErrorCause::BurstOnSeats);
        }
    }

    // The right overwing exits open onto the burning wing.
    Door* wrongExit = rightOverwingDoorTwo.get();
    if (wrongExit && wrongExit->opening && !openedWrongExitTriggered) {
        openedWrongExitTriggered = true;
        stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::FireDoor, wrongExit);
        // The forced opening must not carry the player out onto the fire while the death
        // plays: once through, the player would count as outside after the rewind.
        DunmereErrorManager* errors = DunmereErrorManager::errorManagerInstance.get();
        // The idle request is made only when the error manager really holds a fatal error;
        // otherwise the player's behaviour is left as it is.
        if (errors && errors->fatalErrorInHand) userPassenger->SetUserSelectedBehavior(Request("Idle"));
    } else {
        openedWrongExitTriggered = false;
    }

    // lookAtUser doubles as the latch for the remark: it is made once when the player starts
    // handling a life vest, and can be made again only after that behaviour has ended.
    if (Passenger* nearby = nearbyPassenger.get()) {
        if (!Contains(leaf, "LifeVest")) {
            nearby->lookAtUser = false;
        } else if (!nearby->lookAtUser) {
            Remark(*nearby, kShared, "NP_NoTakeLV", kVestIt, kVestZh, NonFatalErrorCause::LifeVestNoWater);
            nearby->lookAtUser = true;
        }
    }
    // Time in smoke is counted on the aisle only, and starts from zero there.
    smokeTimer = 0.0f;
}

// Checks luggage, position, smoke and standing still in that order. The stop check leaves the
// method early while the player moves, so a rule added after it would be skipped on those frames.
void SMForA320Survivor::AisleRules() {
    UserPassenger& up = *userPassenger;
    const std::string& leaf = up.CurrentLeafName();
    const Vector3 at = up.transform().position();

    // Luggage: one advice, then seven seconds to put it down.
    if (up.hasLuggage) {
        if (!luggageAdviceTriggered) {
            luggageAdviceTriggered = true;
            luggageTimer = 0.0f;
            Advice(kLV5, "GP7", kLuggageIt, kLuggageZh, NonFatalErrorCause::TakenLuggage);
        } else if ((luggageTimer += Dt()) > 7.0f) {
            // Clearing the flag gives the player a new advice and a full seven seconds if the
            // luggage is still held after the rewind.
            luggageAdviceTriggered = false;
            luggageTimer = stoppedTime = smokeTimer = 0.0f;
            RaiseFatal(FatalErrorCause::KeepLuggage);
        }
    } else {
        // A running timer shows that the luggage has just been put down, so the sound's loop is
        // switched off once, before the timer is cleared.
        if (luggageTimer > 0.0f)
            if (engine::GameObject* event = world().Find("2DSoundEvent"))
                if (auto* source = event->GetComponent<engine::AudioSource>()) source->SetLoop(false);
        luggageTimer = 0.0f;
    }

    OfferOverwingExits();

    // The allowed stretch of aisle runs from z -5.5 to 5.9. At z 6 the player gets BurstOnAisle,
    // at z -6 LongInsideSmoke, and the rewind for each moves the player back within the limits.
    if (at.z > 5.9f || at.z < -5.5f) {
        smokeTimer = stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(at.z > 5.9f ? FatalErrorCause::BurstOnAisle : FatalErrorCause::LongInsideSmoke);
    }

    // Bending down, using an exit or holding luggage clears the smoke count, so the seven seconds
    // must be unbroken: 6 seconds upright, a short bend, and the count is back at zero. Luggage
    // has its own limit above.
    const bool exempt = Contains(leaf, "Bend") || Contains(leaf, "Exit") || up.isBentDown || up.hasLuggage ||
                        Contains(leaf, "Luggage");
    if (!exempt && InsideSmoke(at + Vector3(0, 2, 0))) {
        if ((smokeTimer += Dt()) > 7.0f) {
            smokeTimer = stoppedTime = 0.0f;
            RaiseFatal(FatalErrorCause::InsideSmoke);
        }
    } else {
        smokeTimer = 0.0f;
    }

    // Aisle stop.
    const DunmereUserControlsNew* controls = dunmereUserControls.As<DunmereUserControlsNew>().get();
    // Without player controls the player counts as standing still.
    const bool moving = controls && controls->currentSpeed != 0.0f;
    if (moving || up.hasLuggage || Contains(leaf, "Bend") || Contains(leaf, "Exit")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return;
    }
    stoppedTime += Dt();
    if (stoppedTime > 10.0f && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        Advice(kLV5, "GPStop", kStopIt, kStopZh, NonFatalErrorCause::WastedTimeOnAisle);
    }
    // Advice comes after 10 seconds and the error after 20, five seconds sooner than in the seat
    // row. Any movement restarts the count.
    if (stoppedTime > 20.0f) {
        smokeTimer = stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
    }
}

// The offers are rebuilt each frame rather than appended: the player's passenger takes
// them only while idle, and copies piled up meanwhile would fill the bar with duplicates.
void SMForA320Survivor::OfferOverwingExits() {
    UserPassenger& up = *userPassenger;
    up.behaviorsToAdd.clear();
    const Vector3 at = up.transform().position();
    // Exits are offered only in the stretch level with them, z 2 to 3.3. Elsewhere the list stays
    // empty, as it was cleared above.
    if (!(at.x > -1.0f && at.z > 2.0f && at.z < 3.3f)) return;
    float yaw = Utils::Heading(up.transform().rotation());
    // Brings a negative heading into 0 to 360 for the ranges below: -90 becomes 270, which lies in
    // 210 to 330 and offers the left exit only. Facing along the cabin offers both.
    if (yaw < 0.0f) yaw += 360.0f;
    const bool both = FacesAlongCabin(yaw);
    if (both || (yaw >= 210.0f && yaw <= 330.0f))
        up.behaviorsToAdd.push_back(Request("ReachAndExitDoorOnWings", "LeftOverwing2"));
    // The right exit is offered too, although its opening raises FireDoor in SeatRowRules.
    if (both || (yaw >= 30.0f && yaw <= 150.0f))
        up.behaviorsToAdd.push_back(Request("ReachAndForceOpenDoorOnWings", "RightOverwing2"));
}

// Before the jump the zones around the wing count as a fall; after it the unsafe areas on the
// ground take over. The jump is latched, because the leaf behaviour that shows it soon gives way
// to another.
void SMForA320Survivor::OutsideRules() {
    UserPassenger& up = *userPassenger;
    PostExitEvents();
    const std::string& leaf = up.CurrentLeafName();
    if (Contains(leaf, "Jump")) jumpedFromSlide = true;
    for (auto& zone : jumpedFromSlide ? unsafeAreaColliders : wingColliders) {
        RedirectCollider* z = zone.get();
        if (!z || !z->userIsIn) continue;
        unsafeAreaTime = 0.0f;
        RaiseFatal(jumpedFromSlide ? FatalErrorCause::HurtInUnsafeArea : FatalErrorCause::FallFromWings);
    }
    // Idle time adds up across pauses, as walking stops the count without clearing it here: 25
    // idle seconds, a walk and 16 more pass the limit of 40.
    if (Contains(leaf, "Idle") && (unsafeAreaTime += Dt()) > 40.0f) {
        unsafeAreaTime = 0.0f;
        RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
    }
}

// Runs once, on the first frame outside, and trades cabin detail for a longer view: animation
// distance goes from 7 to 70 and the detail bias rises to 5 or 10.
void SMForA320Survivor::PostExitEvents() {
    if (postExitEventsTriggered) return;
    postExitEventsTriggered = true;
    noAnimDistance = 70.0f;
    engine::QualitySettings::Current().lodBias = LowQuality() ? 5.0f : 10.0f;
    const Vector3 from = dunmereUserControls ? dunmereUserControls->transform().position() : Vector3();
    for (auto& parent : insideAudioSourcesParents) {
        engine::GameObject* node = parent.get();
        if (!node) continue;
        // Cabin sounds within 5 units of the player, measured along the floor, are kept.
        for (engine::Transform* child : node->transform().children())
            if (Utils::FloorDistance(child->position(), from) > 5.0f) world().Destroy(&child->gameObject());
    }
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p || p == userPassenger.get()) continue;
        if (!LeafIsDead(*p) && !Contains(p->CurrentLeafName(), "IdleKO")) continue;
        // Marks knocked-out passengers as dead as well, so LeafIsDead can then skip them in
        // PassengersInSmoke. The animator is switched off last, holding the body still.
        p->SetTrackBehavior(Request("Idle", std::string(), true));
        Utils::DisableLODGroup(p->gameObject().GetComponentInChildren<engine::LODGroup>());
        if (engine::Animator* animator = p->personAnimator.get()) animator->SetEnabled(false);
    }
    auto seatModel = [&](const std::string& name) {
        for (const char* side : {"Left/", "Right/"})
            if (engine::GameObject* go = world().Find(side + name))
                Utils::DisableLODGroup(go->GetComponent<engine::LODGroup>());
    };
    // The zero is added by hand because this row number has one digit, giving "A320_Seats_08";
    // rows 13 to 27 need none. Each name is looked up on both sides, and absent ones are skipped.
    seatModel("A320_Seats_0" + std::to_string(8));
    for (int n = 13; n <= 27; ++n) seatModel("A320_Seats_" + std::to_string(n));
    for (auto& mask : oxygenMaskList)
        if (OxygenMask* m = mask.get(); m && !Contains(m->gameObject().name(), "NoDisable"))
            Utils::DisableLODGroup(m->gameObject().GetComponent<engine::LODGroup>());
}

// Does nothing if the player or the named place is missing, so callers need not check. The body is
// moved first and the walking agent is then brought to the same spot.
void SMForA320Survivor::PlaceUser(const char* placeName, bool withRotation) {
    UserPassenger* up = userPassenger.get();
    engine::GameObject* place = world().Find(placeName);
    if (!up || !place) return;
    engine::Transform& body = up->myTransform ? up->myTransform->transform() : up->transform();
    if (withRotation) body.SetPositionAndRotation(place->transform().position(), place->transform().rotation());
    else body.SetPosition(place->transform().position());
    // An agent left on by a walk would pull the body back to where it stood.
    if (auto* agent = up->gameObject().GetComponent<engine::NavMeshAgent>(); agent && agent->enabled())
        agent->Warp(place->transform().position());
}

// Early errors return to a fixed second that leaves time to comply: 24 for the mask checked from
// 33, 40 for the belt checked from 44, 48 for the brace checked from 56. Later ones step back a
// second or only move the player. Causes not listed change nothing here.
void SMForA320Survivor::RewindLevel(FatalErrorCause cause) {
    using C = FatalErrorCause;
    UserPassenger* up = userPassenger.get();
    switch (cause) {
        case C::NoOxygenMask: currentTime = initialTime.AddSeconds(24); break;
        case C::NoSeatBelt: currentTime = initialTime.AddSeconds(40); break;
        case C::NoBrace:
            currentTime = initialTime.AddSeconds(48);
            // Without this the crash animation would not start again when the clock passes second
            // 56 anew.
            a320CrashTriggered = false;
            SetCrashed(false);
            break;
        case C::KeepLuggage: currentTime = initialTime.AddSeconds(65); break;
        case C::LongInsideSmoke:
            currentTime = initialTime.AddSeconds(65);
            PlaceUser("AisleRespawnPlace", false);
            break;
        case C::BurstOnSeats: currentTime = currentTime.AddSeconds(-1); break;
        case C::BurstOnAisle:
            currentTime = currentTime.AddSeconds(-1);
            // This error comes either from standing still or from passing z 5.9. The second kind
            // must be moved back or it would be raised again; a player who stopped at z 2 stays
            // there.
            if (up && up->transform().position().z > 5.0f) PlaceUser("LeftOverwing1/AislePlace", false);
            break;
        case C::FireDoor:
            currentTime = currentTime.AddSeconds(-1);
            // The sequence puts the hatch back shut; an exit left "opening" would burn the
            // player again as soon as the seat row is entered.
            if (Door* door = rightOverwingDoorTwo.get()) door->opening = false;
            StartCoroutine(AfterFireDoor());
            break;
        case C::FallFromWings: PlaceUser("WingRespawnPlace", true); break;
        // The jump flag is not cleared by the rewind, so a player who was on the ground restarts
        // there and not on the wing.
        case C::HurtInUnsafeArea: PlaceUser(jumpedFromSlide ? "ExternalRespawnPlace" : "WingRespawnPlace", true); break;
        default: break;
    }
}

// Takes the player from the seat row to the aisle in steps spread over 1.5 seconds. The player is
// looked up afresh after each wait, since the pointer taken before it may no longer be valid.
engine::Routine SMForA320Survivor::AfterFireDoor() {
    UserPassenger* up = userPassenger.get();
    if (!up) co_return;
    if (engine::Animator* animator = up->personAnimator.get()) animator->SetBool("OnSeatBlock", false);
    co_await engine::WaitForSeconds(0.5f);
    if (!userPassenger) co_return;
    // With no seat assigned, LevelStep moves on from the seat row rules to the aisle rules.
    userPassenger->AssignSeat(nullptr);
    co_await engine::WaitForSeconds(0.5f);
    if (!userPassenger) co_return;
    userPassenger->SetUserSelectedBehavior(Request("Idle"));
    co_await engine::WaitForSeconds(0.5f);
    PlaceUser("RightOverwing2/AislePlace", true);
    // The sequence left the body in the seat row's idle; on the aisle it stands.
    if (userPassenger)
        if (engine::Animator* animator = userPassenger->personAnimator.get()) animator->Play("Locomotion.Idle");
}
