/*
 * Drives a cabin-smoke evacuation frame by frame. LevelStep checks the flight phase first, then,
 * once the aircraft is down, hands each frame to one of three branches: exit chosen, still seated,
 * or loose in the cabin. The branches watch position, heading and current action, and count time
 * in shared timers, chiefly stoppedTime, that lead first to spoken advice and then to a fatal
 * error. StageCap tells how far the clock may run for the stage reached, and RewindLevel picks
 * where clock and body resume for a fatal cause. BindActors has to find the zones and the
 * assistant before these checks can react to them.
 */
#include "game/levels/SMForERJ145CabinSmoke.h"

#include <cmath>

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
#include "game/behaviours/CrewAtExitBehaviors.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/effects/SmokeSource.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(SMForERJ145CabinSmoke);

using engine::Vector3;

namespace {

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The optional result is dereferenced unchecked, so the parts must form a valid time. Callers pass
// constants on one fixed day; 15, 1, 24 is 84 seconds after 15:00:00.
engine::DateTime At(int h, int m, int s) { return *engine::DateTime::FromParts(2015, 1, 1, h, m, s); }

// An unbound zone counts as one the player is not in, so a scene lacking that collider simply
// never triggers its rule.
bool In(const engine::Handle<RedirectCollider>& zone) { return zone && zone->userIsIn; }

// The heading of a body in degrees, 0 up to 360.
float Yaw(const engine::Transform& body) {
    // fmod keeps the sign of its input, so a negative angle needs one more turn: -90 becomes 270,
    // while 450 becomes 90.
    float y = std::fmod(body.eulerAngles().y, 360.0f);
    return y < 0.0f ? y + 360.0f : y;
}

// Tests the point against the collider's half sizes along the world axes, edges included. A
// missing collider contains nothing, which lets InSmoke pass unset handles.
bool InBounds(const engine::Collider* collider, Vector3 point) {
    if (!collider) return false;
    const engine::Transform& t = collider->transform();
    engine::ColliderGeometry g = collider->Geometry(t.lossyScale());
    // A shape other than a box is replaced by its enclosing box: radius 1 with half height 2 gives
    // half sizes 1, 3, 1.
    Vector3 half = g.kind == engine::ColliderGeometry::Kind::Box
                       ? g.halfExtents
                       : Vector3(g.radius, g.radius + g.halfHeight, g.radius);
    Vector3 c = t.TransformPoint(collider->center);
    // The absolute value of each half size keeps the test working when a mirrored scale makes it
    // negative.
    return std::abs(point.x - c.x) <= std::abs(half.x) && std::abs(point.y - c.y) <= std::abs(half.y) &&
           std::abs(point.z - c.z) <= std::abs(half.z);
}

// The player can be on several aisles at once, so one match among them is enough; empty entries
// are skipped.
bool OnAisle(const UserPassenger& up, Aisle::AisleName name) {
    for (auto& a : up.currentAisles)
        if (a && a->aisleName == name) return true;
    return false;
}

Person::BehaviorRequest Request(const std::string& name, const std::string& target) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = name;
    r->Target = target;
    return r;
}

// Clears the loop flag without stopping the source, and does nothing when the object or its audio
// source is absent.
void StopAdviceLoop() {
    if (engine::GameObject* event = engine::Find("2DSoundEvent"))
        if (auto* source = event->GetComponent<engine::AudioSource>()) source->SetLoop(false);
}

// A null place leaves the body where it is, so callers can pass the result of a name lookup
// straight in.
void MoveTo(engine::Transform& body, const engine::GameObject* place, bool withRotation) {
    if (!place) return;
    body.SetPosition(place->transform().position());
    if (withRotation) body.SetRotation(place->transform().rotation());
}

constexpr const char* kStopItalian = "Non fermarti! Vai verso l'uscita utilizzabile più vicina!";
constexpr const char* kStopChinese = "不要停下！转到最近的可用出口!";

}  // namespace

void SMForERJ145CabinSmoke::BindActors() {
    // There is no early exit, so with two crew members of this name the last one is kept.
    for (auto& handle : crew)
        if (CrewMember* c = handle.get(); c && c->gameObject().name() == "Flight Assistant 1L") flightAssistant = c;
    auto zone = [&](const char* name) -> engine::GameObject* { return world().Find(name); };
    if (engine::GameObject* go = zone("AwayFromHeadCollider")) myHeadCollider = go->GetComponent<RedirectCollider>();
    if (engine::GameObject* go = zone("PassengerActivation2Collider"))
        myPassengerActivation2Collider = go->GetComponent<CallToHeadCollider>();
    if (engine::GameObject* go = zone("PostWingDoorCollider")) postWingDoorCollider = go->GetComponent<RedirectCollider>();
    // The handle is taken before the object is switched off, because WingDoors later switches it
    // on through that handle. Until then this zone cannot count against the player.
    if (engine::GameObject* go = zone("PreWingDoorCollider")) {
        preWingDoorCollider = go->GetComponent<RedirectCollider>();
        go->SetActive(false);
    }
    goingTowardsBackTimer = 0.0f;
    // The wing-door flag has to be cleared together with switching the zone off above: were it
    // left true, WingDoors would skip the step that switches the zone on again.
    headTriggered = jumpedFromWing = userAtWingDoorsTriggered = false;
}

// Tests run from the latest stage to the earliest and the first match wins, so a player who has
// chosen an exit gets 15:30:00 whatever the later tests would say. Still in the initial seat, with
// no other test met, the player gets no cap.
std::optional<engine::DateTime> SMForERJ145CabinSmoke::StageCap() {
    UserPassenger* up = userPassenger.get();
    if (!up) return std::nullopt;
    if (!up->chosenExit.empty()) return At(15, 30, 0);
    if (CallToHeadCollider* zone = myPassengerActivation2Collider.get(); zone && zone->wasTriggeredByUser)
        return At(15, 1, 24);
    // Accepts a heading within 40 degrees of 180, limits excluded. It comes before the seat tests,
    // so a player out of the seat facing 180 gets 15:01:14, but one facing 90 gets 15:01:04.
    if (float yaw = Yaw(up->transform()); yaw > 140.0f && yaw < 220.0f) return At(15, 1, 14);
    if (!up->currentSeat) return At(15, 1, 4);
    if (up->currentSeat != up->initialSeat) return At(15, 0, 59);
    return std::nullopt;
}

void SMForERJ145CabinSmoke::LevelStep() {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    if (After(Info()->firstCue)) initialAdviceTriggered = true;
    if (After(kMasksDrop) && !masksTriggered) TriggerMasks();
    const std::string& leaf = up->CurrentLeafName();
    // The action of putting the mask on is exempt, so a player who is in the middle of it when the
    // window opens at 33 s is not failed.
    if (Within(kOxygenFrom, kLanded) && !up->oxygenMask && !Contains(leaf, "TakeAndWearOxygenMask"))
        RaiseFatal(FatalErrorCause::NoOxygenMask);
    // The shake is set again on each frame of the window; AfterLanding is what brings it back to
    // zero.
    if (Within(kLandingFrom, kLanded)) {
        if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(kLandingShake);
        if (!up->hasSeatBeltFastened) RaiseFatal(FatalErrorCause::NoSeatBeltLanding);
    }
    if (!After(kLanded)) return;
    AfterLanding();
    // The exit test comes first because it overrides any seat still recorded. A seat in row 0 is
    // handled like standing in the cabin.
    if (!up->chosenExit.empty()) AfterExit();
    else if (up->currentSeat && up->currentSeat->row != 0) Seated();
    else InCabin();
}

// Runs its body once, on the first frame past the landing, and the flag is set before the work
// starts.
void SMForERJ145CabinSmoke::AfterLanding() {
    if (afterImpactSettingsTriggered) return;
    afterImpactSettingsTriggered = true;
    if (!isNonFearful) PassengerPersonalizationManager::globalEnableHurt = true;
    // A higher bias keeps detailed models to a greater distance. It starts at 1 or 2 here, rises
    // to 5.5 at the wing doors and to 10 after the exit, as noAnimDistance goes from 18 to 50 to
    // 70.
    engine::QualitySettings::Current().lodBias = engine::Settings::GetString("MobileQuality") == "Low" ? 1.0f : 2.0f;
    noAnimDistance = 18.0f;
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(0.0f);
    for (engine::Camera* camera : world().FindObjectsOfType<engine::Camera>()) camera->farClipPlane = 10000.0f;
    if (engine::GameObject* lights = world().Find("ERJ145_Lights"))
        if (auto* strips = lights->GetComponent<EmergencyLightManager>()) strips->On();
}

void SMForERJ145CabinSmoke::Seated() {
    UserPassenger* up = userPassenger.get();
    // Repeated on every seated frame, but a mask whose free flag is set is passed over.
    for (auto& mask : oxygenMaskList)
        if (OxygenMask* m = mask.get(); m && !m->free) m->CanDetach();
    const std::string& leaf = up->CurrentLeafName();
    if (Passenger* nearby = nearbyPassenger.get()) {
        // The neighbour's lookAtUser doubles as the latch for the remark: it is spoken once when a
        // life-vest action begins, and leaving that action arms it again.
        if (!Contains(leaf, "LifeVest")) {
            nearby->lookAtUser = false;
        } else if (!nearby->lookAtUser) {
            Remark(*nearby, "Shared", "NP_NoTakeLV", "Non perdere tempo con il giubbotto di salvataggio!\\nNon siamo sull'acqua!",
                   "不要在救生衣上浪费时间！我们不在水上！", NonFatalErrorCause::LifeVestNoWater);
            nearby->lookAtUser = true;
        }
    }
    // Stepping into the aisle clears the wait, so time spent in the seat is not charged to
    // AisleStop, which counts in the same stoppedTime.
    if (Contains(leaf, "StepOnAisle")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
    } else {
        // These actions are steps towards leaving, so they hold the timer without resetting it: 12
        // s of waiting is still 12 s after the belt is undone.
        if (!Contains(leaf, "StandUp") && !Contains(leaf, "UnfastenSeatBelt") && !Contains(leaf, "Unbrace"))
            stoppedTime += engine::Time::deltaTime();
        if (stoppedTime > 15.0f && !noStopAdviceTriggered) {
            noStopAdviceTriggered = true;
            Advice("LV5", "GPStop", kStopItalian, kStopChinese, NonFatalErrorCause::WastedTimeOnSeat);
        }
        // Advice comes after 15 s and the fatal error after 25 s. Timer and latch are cleared
        // before raising it, so the next attempt gets the full wait and its own advice.
        if (stoppedTime > 25.0f) {
            stoppedTime = 0.0f;
            noStopAdviceTriggered = false;
            RaiseFatal(FatalErrorCause::BurstOnSeats);
        }
    }
    // Independent of the timer: from 84 s on, the initial seat itself is fatal, even during an
    // action that holds the wait.
    if (After(kLateSeat) && up->currentSeat == up->initialSeat) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnSeats);
    }
}

// AisleStop comes last on purpose for the shared timer: when luggage, smoke or the wing doors
// raise a fatal error they zero stoppedTime, so the same frame cannot also fail the player for
// standing still.
void SMForERJ145CabinSmoke::InCabin() {
    Luggage();
    FetchSmokeColliders();
    SmokeOnPeople();
    FlightAssistantWarning();
    OverwingChoice();
    WingDoors();
    AisleStop();
}

void SMForERJ145CabinSmoke::Luggage() {
    UserPassenger* up = userPassenger.get();
    if (up->hasLuggage && !luggageAdviceTriggered) {
        luggageAdviceTriggered = true;
        Advice("LV5", "GP7", "Lascia il bagaglio! Ci rallenti tutti!", "放下你的行李！你让每个人都慢下来了！",
               NonFatalErrorCause::TakenLuggage);
        luggageTimer = 0.0f;
    }
    // The flag stays set after the bag is dropped, so picking one up again brings no second advice
    // but starts a new 5 s allowance from zero.
    if (!luggageAdviceTriggered) return;
    if (!up->hasLuggage) {
        StopAdviceLoop();
        luggageTimer = 0.0f;
        return;
    }
    luggageTimer += engine::Time::deltaTime();
    // Two limits apply: more than 5 s with the bag, or carrying it past z 7.5 towards the wing
    // exits, which lie between z 1 and 2.35. Clearing the flag lets the advice be given again
    // after the fatal error.
    if (luggageTimer > 5.0f || up->transform().position().z < kLuggageMinZ) {
        StopAdviceLoop();
        luggageAdviceTriggered = false;
        luggageTimer = stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::KeepLuggage);
    }
}

// Fills only handles that are empty, so it is cheap to call on each frame from InCabin and from
// InSmoke. A source not yet in the list leaves its handle unset, to be tried at the next call.
void SMForERJ145CabinSmoke::FetchSmokeColliders() {
    // Every rewind rebuilds the sources: the kept colliders go with them.
    auto fetch = [&](engine::Handle<engine::Collider>& kept, std::size_t index) {
        if (kept || index >= smokeSources.size()) return;
        if (SmokeSource* source = smokeSources[index].get()) kept = source->gameObject().GetComponent<engine::Collider>();
    };
    fetch(smokeCollider1, 0);
    fetch(smokeCollider2, 1);
}

bool SMForERJ145CabinSmoke::InSmoke(Vector3 feet) {
    FetchSmokeColliders();
    // The head height is fixed whatever the posture, so a bent person is still inside by this
    // test. SmokeOnPeople therefore has to exempt bent players itself.
    Vector3 head = feet + Vector3(0.0f, 2.0f, 0.0f);
    return InBounds(smokeCollider1.get(), head) || InBounds(smokeCollider2.get(), head);
}

void SMForERJ145CabinSmoke::SmokeOnPeople() {
    UserPassenger* up = userPassenger.get();
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        // The name is compared whole, so a passenger already walking bent down is not given the
        // request again. The player is left out here and handled below.
        if (!p || p == up || p->CurrentLeafName() != "MoveOnAisle" || !InSmoke(p->transform().position())) continue;
        QuorvinBehavior* running = p->mainBehavior.get();
        // The target of the running behaviour is carried over, so the passenger bends down but
        // keeps heading for the same exit.
        p->SetTrackBehavior(Request("ExitPlane_BentDown", running ? running->target : std::string()));
    }
    // Any exemption, or a single frame outside the smoke, resets the timer, so only unbroken
    // exposure of more than 8 s is fatal. Luggage is exempt because it has its own shorter limit
    // in Luggage.
    const std::string& leaf = up->CurrentLeafName();
    if (Contains(leaf, "Bend") || Contains(leaf, "Exit") || up->hasLuggage || Contains(leaf, "Luggage") ||
        up->isBentDown || OnAisle(*up, Aisle::AisleName::WingDoors) || !InSmoke(up->transform().position())) {
        smokeTimer = 0.0f;
        return;
    }
    smokeTimer += engine::Time::deltaTime();
    if (smokeTimer > 8.0f) {
        RaiseFatal(FatalErrorCause::InsideSmoke);
        // The stop and wing-door timers are cleared too, so WingDoors and AisleStop, which still
        // run this frame, do not add a second fatal error.
        stoppedTime = smokeTimer = goingTowardsBackTimer = 0.0f;
    }
}

void SMForERJ145CabinSmoke::FlightAssistantWarning() {
    CrewMember* fa = flightAssistant.get();
    if (In(myHeadCollider) && !headTriggered) {
        // The cue needs the assistant's exit-blocking behaviour: until it runs, it is tried
        // again on the next frame rather than lost.
        if (!BlockExitBehavior::PlayClip(fa, ClipPath("LV_CabinFumes", "FA01"), true,
                                         useSubtitles ? SubtitleText("Qui c'è fumo! Uscite sulle ali!\nAllontanatevi dal fumo! Uscite sulle ali!",
                                                                     "烟雾从前面冒出来！\n起飞！从机翼上退出！")
                                                      : std::string()))
            return;
        // Set only once the clip has been accepted; it then keeps the warning from restarting
        // while the player stays in the zone.
        headTriggered = true;
        fa->lookAtUser = true;
    } else if (!In(myHeadCollider) && headTriggered) {
        headTriggered = false;
        BlockingCrewCue(fa, "", "", "", "");
        if (fa) fa->lookAtUser = false;
    }
}

void SMForERJ145CabinSmoke::OverwingChoice() {
    UserPassenger* up = userPassenger.get();
    // Only this frame's choice: the list is not emptied while the player is busy, and
    // entries left from earlier frames would pile up.
    up->behaviorsToAdd.clear();
    Vector3 p = up->transform().position();
    // Outside this stretch the list stays empty after the clear above, so no wing exit is offered.
    if (!(p.x > kOverwingMinX && p.z > kOverwingMinZ && p.z < kOverwingMaxZ)) return;
    const float d = Yaw(up->transform());
    auto add = [&](const char* exit) { up->behaviorsToAdd.push_back(Request("ReachAndExitDoorOnWings", exit)); };
    // Facing along the aisle, within 30 degrees of 0 or 180, offers both sides. Otherwise the
    // heading picks one: 270 gives only the left exit and 90 only the right. The limits go to a
    // single side: 210 and 330 to the left, 30 and 150 to the right.
    if (d > 330.0f || d < 30.0f || (d > 150.0f && d < 210.0f)) {
        add("LeftOverwing1");
        add("RightOverwing1");
    } else if (d >= 210.0f && d <= 330.0f) {
        add("LeftOverwing1");
    } else {
        add("RightOverwing1");
    }
}

void SMForERJ145CabinSmoke::WingDoors() {
    UserPassenger* up = userPassenger.get();
    // Happens on first reaching the wing-door aisle. The zone ahead of the doors is enabled only
    // now, since the player must cross that area to get here.
    if (!userAtWingDoorsTriggered && OnAisle(*up, Aisle::AisleName::WingDoors)) {
        if (RedirectCollider* pre = preWingDoorCollider.get()) pre->gameObject().SetActive(true);
        userAtWingDoorsTriggered = true;
        noAnimDistance = 50.0f;
        engine::QualitySettings::Current().lodBias = 5.5f;
    }
    if (!userAtWingDoorsTriggered) return;
    // Being outside both zones clears the count, so separate short visits do not add up.
    if (!In(preWingDoorCollider) && !In(postWingDoorCollider)) {
        goingTowardsBackTimer = 0.0f;
        return;
    }
    const float z = up->transform().position().z;
    // Time and distance are separate limits: over 10 s in the zones, or at once beyond z 4.2 or
    // -1.8. BurstOnAisle makes RewindLevel bring the body back to the doors while it is in a zone.
    if (goingTowardsBackTimer > 10.0f || z > kWingDoorsMaxZ || z < kWingDoorsMinZ) {
        goingTowardsBackTimer = stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
    } else {
        goingTowardsBackTimer += engine::Time::deltaTime();
    }
}

void SMForERJ145CabinSmoke::AisleStop() {
    UserPassenger* up = userPassenger.get();
    const UserControls* controls = dunmereUserControls.get();
    const std::string& leaf = up->CurrentLeafName();
    // Without controls there is no speed to read, so the player counts as standing still unless
    // one of the other conditions holds.
    if ((controls && controls->currentSpeed != 0.0f) || up->hasLuggage || Contains(leaf, "Bend") ||
        Contains(leaf, "Exit")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return;
    }
    stoppedTime += engine::Time::deltaTime();
    if (stoppedTime > 10.0f && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        Advice("LV5", "GPStop", kStopItalian, kStopChinese, NonFatalErrorCause::WastedTimeOnAisle);
    }
    // Ten seconds after the advice, standing still becomes fatal. The wing-door timer is cleared
    // as well, so the retry does not inherit a part-used limit.
    if (stoppedTime > 20.0f) {
        noStopAdviceTriggered = false;
        goingTowardsBackTimer = stoppedTime = 0.0f;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
    }
}

void SMForERJ145CabinSmoke::AfterExit() {
    UserPassenger* up = userPassenger.get();
    PostExit();
    const std::string& leaf = up->CurrentLeafName();
    // Latched for the rest of the descent, as the jump action itself is short. It switches the
    // forbidden zones from those on the wing to those on the ground, and with them the fatal
    // cause.
    if (Contains(leaf, "Jump")) jumpedFromWing = true;
    for (auto& zone : jumpedFromWing ? unsafeAreaColliders : wingColliders) {
        if (!In(zone)) continue;
        unsafeAreaTime = 0.0f;
        RaiseFatal(jumpedFromWing ? FatalErrorCause::HurtInUnsafeArea : FatalErrorCause::FallFromWingsWrongPlace);
    }
    // Idle spells add up, since walking on does not clear the timer here: 30 s and then 11 s more
    // is fatal.
    if (Contains(leaf, "Idle")) {
        unsafeAreaTime += engine::Time::deltaTime();
        if (unsafeAreaTime > 40.0f) {
            unsafeAreaTime = 0.0f;
            RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
        }
    }
}

void SMForERJ145CabinSmoke::PostExit() {
    if (postExitEventsTriggered) return;
    postExitEventsTriggered = true;
    noAnimDistance = 70.0f;
    engine::QualitySettings::Current().lodBias = 10.0f;
    const UserControls* controls = dunmereUserControls.get();
    // The point to measure from is the controls' position where they exist, otherwise the
    // passenger's; LevelStep has already checked that the passenger is there.
    const Vector3 at = controls ? controls->transform().position() : userPassenger->transform().position();
    for (auto& parent : insideAudioSourcesParents) {
        engine::GameObject* node = parent.get();
        if (!node) continue;
        // Only children more than 4 m away along the floor are removed, and one holding an Aisle
        // is kept at any distance.
        for (engine::Transform* child : node->transform().children())
            if (Utils::FloorDistance(child->position(), at) > 4.0f && !child->gameObject().GetComponent<Aisle>())
                world().Destroy(&child->gameObject());
    }
    if (engine::GameObject* seats = world().Find("Seats"))
        for (engine::LODGroup* group : seats->GetComponentsInChildren<engine::LODGroup>()) {
            const std::string& name = group->gameObject().name();
            // Groups with 11, 12 or 13 in brackets in their names keep their levels of detail; the
            // others under the seats object are switched off.
            if (Contains(name, "(12)") || Contains(name, "(11)") || Contains(name, "(13)")) continue;
            Utils::DisableLODGroup(group);
            group->SetEnabled(false);
        }
    for (const char* name : {"CabinSmoke1", "CabinSmoke2", "CabinSmoke3"})
        if (engine::GameObject* smoke = world().Find(name)) world().Destroy(smoke);
    // The fourth smoke is kept and moved, unlike the three destroyed above.
    if (engine::GameObject* smoke = world().Find("CabinSmoke4")) smoke->transform().SetPosition({0.0f, 0.8f, 1.24f});
}

// Only the parts a cause needs are changed. Causes with no case, such as InsideSmoke, leave both
// clock and body as they are here.
void SMForERJ145CabinSmoke::RewindLevel(FatalErrorCause cause) {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    engine::Transform& body = up->transform();
    switch (cause) {
        // Second 23 lies 2 s before the masks drop, and 39 in the next case lies 26 s before the
        // belt check starts at 65, so the player has time to act.
        case FatalErrorCause::NoOxygenMask: currentTime = initialTime.AddSeconds(23); break;
        case FatalErrorCause::NoSeatBeltLanding: currentTime = initialTime.AddSeconds(39); break;
        case FatalErrorCause::BurstOnSeats:
            // Applies only to staying too long in the initial seat after second 74; waiting too
            // long in another seat moves nothing.
            if (LevelTime() > 74 && up->currentSeat && up->currentSeat == up->initialSeat) {
                // Only into a free seat, and onto it: taking the seat alone would leave the
                // body where it sat and could share a seat with its passenger.
                SeatRef left = up->plane ? up->plane->GetSeatOnLeft(up->currentSeat.get()) : nullptr;
                if (left && left->free) {
                    up->AssignSeat(left);
                    MoveTo(body, left->gameObject.get(), false);
                }
            }
            break;
        case FatalErrorCause::KeepLuggage: {
            currentTime = initialTime.AddSeconds(78);
            const engine::GameObject* seat = up->initialSeat ? up->initialSeat->gameObject.get() : nullptr;
            if (seat) {
                Vector3 p = body.position();
                // Only z changes, to the row of the initial seat, so the player stays at the same
                // height and sideways position.
                body.SetPosition({p.x, p.y, seat->transform().position().z});
            }
            break;
        }
        case FatalErrorCause::BurstOnAisle:
            // Standing still elsewhere on the aisle raises the same cause, but then the body stays
            // in place.
            if (In(postWingDoorCollider) || In(preWingDoorCollider))
                MoveTo(body, world().Find("DoorAisleRespawnPlace"), false);
            break;
        case FatalErrorCause::HurtInUnsafeArea:
            if (jumpedFromWing) {
                // The capital R decides the side: "RightOverwing1" has one and goes to the R
                // place, "LeftOverwing1" has none and goes to the L place.
                MoveTo(body, world().Find(Contains(up->chosenExit, "R") ? "ExternalRespawnPlaceR" : "ExternalRespawnPlaceL"),
                       true);
            } else if (engine::GameObject* exit = world().Find(up->chosenExit)) {
                if (engine::Transform* outside = exit->transform().FindDirectChild("OutsideRespawnPlace"))
                    MoveTo(body, &outside->gameObject(), true);
            }
            break;
        default: break;
    }
}
