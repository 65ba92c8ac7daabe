/*
 * Runs the timed events and survival rules of one cabin evacuation level and puts the player back
 * after each kind of death. BindActors finds the named people and zones; then LevelStep works
 * through the stages in order: two crashes, the collision window, a one-time change of settings,
 * then the seat, aisle or outside rules. The rules share a few timers and latches, and a broken
 * rule clears the ones it uses before it calls RaiseFatal. RewindLevel then moves the clock, the
 * player or the other actors to a point from which the same rule does not fire at once.
 */
#include "game/levels/SMFor777Incursion.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/cabin/OxygenMask.h"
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
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(SMFor777Incursion);

namespace {

using engine::Vector3;
using AisleName = Aisle::AisleName;

// A time of day on one fixed day at hour 15, so Cap(1, 25) is 15:01:25. The result of FromParts is
// dereferenced unchecked, so minute and second must form a valid time.
engine::DateTime Cap(int minute, int second) { return *engine::DateTime::FromParts(2015, 1, 1, 15, minute, second); }

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Tests the kind of aisle zone, where UserIn tests the name of the zone's object. A person can
// stand in several zones at once, and one match is enough.
bool InAisle(const Person& p, AisleName name) {
    return std::any_of(p.currentAisles.begin(), p.currentAisles.end(),
                       [&](const engine::Handle<Aisle>& a) { return a && a->aisleName == name; });
}

// A person without a current leaf behaviour counts as alive. Freeze and BurnDown request a
// behaviour marked Dead, and the fire loops use this test to pass over people already dealt with.
bool IsDead(const Person& p) {
    return p.currentLeafBehavior && p.currentLeafBehavior->HealthCondition == Schemas::HealthConditionType::Dead;
}

// A collider's box in world space (the sources and zones are upright boxes).
engine::Bounds WorldBounds(const engine::Collider& c) {
    const engine::Transform& t = c.transform();
    engine::ColliderGeometry g = c.Geometry(t.lossyScale());
    // Shapes other than boxes get their radius on each axis, and a capsule adds its half height
    // upwards. A capsule of radius 0.5 and half height 1 gives half extents (0.5, 1.5, 0.5), so a
    // size of (1, 3, 1). The transform's rotation does not turn the extents.
    Vector3 half = g.kind == engine::ColliderGeometry::Kind::Box ? g.halfExtents : Vector3(g.radius, g.radius, g.radius);
    if (g.kind == engine::ColliderGeometry::Kind::Capsule) half.y += g.halfHeight;
    return engine::Bounds(t.TransformPoint(c.center), half * 2.0f);
}

// The point tested against the fire and smoke boxes: two units above the person's origin, whatever
// the pose, so bending down does not lower it.
Vector3 HeadPoint(const Person& p) { return p.transform().position() + Vector3(0, 2, 0); }

// Builds a new behaviour request for SetTrackBehavior. Target stays unset when none is given, and
// the health flag is set even for the default, so a request states its health condition in each
// case.
Schemas::Ptr<Schemas::PersonBehaviorType> Request(std::string name, std::string target = {},
                                                  Schemas::HealthConditionType health = Schemas::HealthConditionType::Healthy) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = std::move(name);
    if (!target.empty()) r->Target = std::move(target);
    r->HealthCondition = health;
    r->HealthConditionSpecified = true;
    return r;
}

// Every model of the seats: the children of the side groups under "Seats".
template <class F>
void ForEachSeatModel(engine::World& world, F&& f) {
    // Exactly two levels are walked: the groups under "Seats", then each group's direct children.
    // Without a "Seats" object the callback is not called.
    engine::GameObject* seats = world.Find("Seats");
    if (!seats) return;
    for (engine::Transform* group : seats->transform().children())
        for (engine::Transform* model : group->children()) f(model->gameObject());
}

void SwitchOffDetail(engine::GameObject& model) {
    // A model with a LODGroup is switched off through the group; one without has its renderers
    // disabled one by one, including those of its children. The object itself stays active.
    if (auto* lod = model.GetComponent<engine::LODGroup>()) {
        Utils::DisableLODGroup(lod);
        lod->SetEnabled(false);
        return;
    }
    for (engine::Renderer* r : model.GetComponentsInChildren<engine::Renderer>()) r->SetEnabled(false);
}

// A person who stays where it lies: dead, drawn at no detail, its animator still.
void Freeze(Person& p) {
    p.SetTrackBehavior(Request("Idle", {}, Schemas::HealthConditionType::Dead));
    for (engine::LODGroup* lod : p.gameObject().GetComponentsInChildren<engine::LODGroup>()) {
        Utils::DisableLODGroup(lod);
        lod->SetEnabled(false);
    }
    if (engine::Animator* a = p.personAnimator.get()) a->SetEnabled(false);
}

// BurnDown picks from this table with fixed indices 0 to 5, so its length and the thresholds there
// must change together.
constexpr const char* kTaxiKo[] = {"IdleSeatedKO03", "IdleSeatedKO03M", "IdleSeatedKO04",
                                   "IdleSeatedKO04M", "IdleSeatedKO05", "IdleSeatedKO05M"};

// Burnt where it stands or sits.
void BurnDown(Person& p) {
    p.SetTrackBehavior(Request("Idle", {}, Schemas::HealthConditionType::Dead));
    engine::Animator* a = p.personAnimator.get();
    if (!a) return;
    // A seat in row 0 does not count as sitting, here as in LevelStep; such a person gets the
    // standing death.
    if (p.currentSeat && p.currentSeat->row != 0) {
        const int r = Utils::MyRandomInt(0, 99);
        // Cuts the random number into bands of 16, with the rest going to the last entry: 50 is
        // not below 48 but is below 64, so it picks index 3, "IdleSeatedKO04M".
        const int pick = r < 16 ? 0 : r < 32 ? 1 : r < 48 ? 2 : r < 64 ? 3 : r < 80 ? 4 : 5;
        a->CrossFade(kTaxiKo[pick], 1.0f);
    } else {
        a->CrossFade("DeathFire", 1.0f);
    }
}

const char* kFolder = "LV_AFatalEncounter";

}  // namespace

// --- start

void SMFor777Incursion::BindActors() {
    // Matches people by object name; if two share a name, the later one in the list is kept. A
    // name that is not found leaves its handle as it was, which is why later code tests these
    // handles before use.
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p) continue;
        const std::string& n = p->gameObject().name();
        if (n == "LuggagerL") luggagerL = p;
        else if (n == "LuggagerR") luggagerR = p;
        else if (n == "Follower1L") follower1L = p;
        else if (n == "Follower2L") follower2L = p;
        else if (n == "Follower1R") follower1R = p;
        else if (n == "Follower2R") follower2R = p;
    }
    flightAssistentAt3R = Crew("Flight Assistant 3R");
    auto zone = [&](const char* name) -> engine::GameObject* { return world().Find(name); };
    auto call = [&](const char* name) -> CallToHeadCollider* {
        engine::GameObject* go = zone(name);
        return go ? go->GetComponent<CallToHeadCollider>() : nullptr;
    };
    auto redirect = [&](const char* name) -> RedirectCollider* {
        engine::GameObject* go = zone(name);
        return go ? go->GetComponent<RedirectCollider>() : nullptr;
    };
    auto block = [&](const char* name) -> engine::BoxCollider* {
        engine::GameObject* go = zone(name);
        return go ? go->GetComponent<engine::BoxCollider>() : nullptr;
    };
    myCallToBackCollider = call("CallToBackCollider");
    myLuggageTrapCollider = call("LuggageTrapCollider");
    door4to5LCollider = redirect("Door4To5LCollider");
    door4to5RCollider = redirect("Door4To5RCollider");
    door4to3LCollider = redirect("Door4To3LCollider");
    door4to3RCollider = redirect("Door4To3RCollider");
    luggagerLBlock = block("LuggagerLBlock");
    luggagerRBlock = block("LuggagerRBlock");
    // The two zones from doors 4 back to doors 3 start inactive, so walking from 3 to 4 is not
    // taken for turning back. Door4Stage activates them once the player has reached doors 4.
    if (RedirectCollider* z = door4to3LCollider.get()) z->gameObject().SetActive(false);
    if (RedirectCollider* z = door4to3RCollider.get()) z->gameObject().SetActive(false);
    goingTowardsBackTimer = luggagerTimer = 0.0f;
    a320CrashTriggered = b777CrashTriggered = callToBackTriggered = false;
    userAtDoor4Triggered = userAtFrontDoorsTriggered = openedWrongExitTriggered = false;
}

// Returns the first crew member whose object has this name, or null if there is none.
CrewMember* SMFor777Incursion::Crew(const char* name) const {
    for (auto& handle : crew)
        if (CrewMember* c = handle.get(); c && c->gameObject().name() == name) return c;
    return nullptr;
}

// --- clock

std::optional<engine::DateTime> SMFor777Incursion::StageCap() {
    UserPassenger* up = userPassenger.get();
    if (!up) return std::nullopt;
    // The tests run from the furthest stage back to the earliest and the first match wins. A
    // player at doors 4 who also set off the luggage trap gets 15:30:00, not 15:02:00, so a new
    // stage has to be inserted in order of progress.
    if (InAisle(*up, AisleName::Doors4)) return Cap(30, 0);
    if (CallToHeadCollider* trap = myLuggageTrapCollider.get(); trap && trap->wasTriggeredByUser) return Cap(2, 0);
    if (!up->currentSeat) return Cap(1, 25);
    if (up->currentSeat != up->initialSeat) return Cap(1, 0);
    return std::nullopt;
}

// --- the frame's events and rules

void SMFor777Incursion::LevelStep() {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    if (!initialAdviceTriggered && After(10)) initialAdviceTriggered = true;
    // Each crash is latched so its animation is set off once. RewindLevel clears both latches when
    // it takes the clock back to before the collision, which lets them play again.
    if (!a320CrashTriggered && After(kFirstCrash)) {
        a320CrashTriggered = true;
        if (engine::GameObject* other = world().Find("A320_Extern"))
            if (auto* a = other->GetComponent<engine::Animator>()) a->SetBool("Crashed", true);
    }
    if (!b777CrashTriggered && After(kCollision)) {
        b777CrashTriggered = true;
        if (engine::GameObject* front = world().Find("PlaneAndPlaceholders/B777Prefab/B777/Sez_A"))
            if (auto* a = front->GetComponent<engine::Animator>()) a->SetBool("Crashed", true);
    }
    // True means a death was raised, so nothing else may run this frame. Until the collision
    // window has ended the next line also stops here, so no seat, aisle or outside rule is active
    // before the impact is over.
    if (CollisionAndAfter()) return;
    if (!After(kCollisionEnd)) return;
    AfterImpactSettings();
    // A chosen exit takes precedence over the seat: from here the cabin timers are left alone and
    // the outside rules apply instead.
    if (!up->chosenExit.empty()) {
        OutsideRules();
        return;
    }
    if (up->currentSeat && up->currentSeat->row != 0) SeatedRules();
    else AisleRules();
}

bool SMFor777Incursion::CollisionAndAfter() {
    // The body runs on each frame of the window, not just the first. The shake is set again each
    // time and ends when AfterImpactSettings sets it to 0.
    if (!Within(kCollision, kCollisionEnd)) return false;
    if (ShakeCamera* shake = ShakeCamera::instance.get())
        shake->SetIntensity(isNonFearful ? kGentleImpactShake : kImpactShake);
    for (auto& h : objectToHideAtImpact)
        if (engine::GameObject* go = h.get()) go->SetActive(false);
    // Tested throughout the window, so a belt opened halfway through the impact is as fatal as one
    // that was never fastened.
    if (!userPassenger->hasSeatBeltFastened) {
        RaiseFatal(FatalErrorCause::NoSeatBeltTaxi);
        return true;
    }
    return false;
}

// Makes the one-time switch from the taxi scene to the evacuation. Its latch is not cleared by
// RewindLevel, so these settings are not applied again over the later ones from Door4Stage and
// PostExitEvents.
void SMFor777Incursion::AfterImpactSettings() {
    if (afterImpactSettingsTriggered) return;
    afterImpactSettingsTriggered = true;
    if (!isNonFearful) PassengerPersonalizationManager::globalEnableHurt = true;
    // First of three steps for lodBias and noAnimDistance: 1 or 2 with 18 here, 5.5 with 50 at
    // doors 4, then 10 with 70 outside. Each stage overwrites the values of the one before.
    engine::QualitySettings::Current().lodBias = engine::Settings::GetString("MobileQuality") == "Low" ? 1.0f : 2.0f;
    noAnimDistance = 18.0f;
    for (const char* name : {"NoseGear", "Wheels"})
        if (engine::GameObject* go = world().Find(name)) go->SetActive(false);
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(0.0f);
    for (engine::Camera* camera : engine::Camera::allCameras()) camera->farClipPlane = 10000.0f;
    if (engine::GameObject* lights = world().Find("B777_Lights"))
        if (auto* strips = lights->GetComponent<EmergencyLightManager>()) strips->On();
}

// Rules for a seated player: a remark about the life vest, a limit on sitting still, and a
// deadline for leaving the first seat. Returns true when it has raised a death.
bool SMFor777Incursion::SeatedRules() {
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    if (Contains(leaf, "LifeVest")) {
        // lookAtUser doubles as the latch for the remark: it is made once while a life vest action
        // lasts, and can be made again after the neighbour's flag is cleared by some other action.
        if (Passenger* np = nearbyPassenger.get(); np && !np->lookAtUser) {
            np->lookAtUser = true;
            Remark(*np, "Shared", "NP_NoTakeLV", "Non perdere tempo con il giubbotto di salvataggio!\\nNon siamo sull'acqua!",
                   "不要在救生衣上浪费时间！我们不在水上！", NonFatalErrorCause::LifeVestNoWater);
        }
    } else if (Passenger* np = nearbyPassenger.get()) {
        np->lookAtUser = false;
    }
    if (Contains(leaf, "StepOnAisle")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
    } else {
        // Standing up, opening the belt and leaving the brace position pause the count without
        // clearing it. A player who has waited 12 seconds and then stands up for 3 is still at 12;
        // only stepping towards the aisle sets it back to zero.
        if (!Contains(leaf, "StandUp") && !Contains(leaf, "UnfastenSeatBelt") && !Contains(leaf, "Unbrace"))
            stoppedTime += float(engine::Time::deltaTime());
        // The fatal limit is tested before the advice. Waiting past 15 seconds brings the advice
        // once, and past 25 the death; both the timer and the latch are cleared so that a new
        // attempt gets its warning again.
        if (stoppedTime > 25.0f) {
            stoppedTime = 0.0f;
            noStopAdviceTriggered = false;
            RaiseFatal(FatalErrorCause::BurstOnSeats);
            return true;
        }
        if (stoppedTime > 15.0f && !noStopAdviceTriggered) {
            noStopAdviceTriggered = true;
            Advice("LV5", "GPStop", "Non fermarti! Vai verso l'uscita utilizzabile più vicina!",
                   "不要停下！转到最近的可用出口!", NonFatalErrorCause::WastedTimeOnSeat);
        }
    }
    // This deadline follows the level's clock, not the time spent idle, so a busy player still in
    // the first seat dies too. Having moved to another seat is enough to escape it.
    if (After(kLeaveSeatBy) && up->currentSeat == up->initialSeat) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnSeats);
        return true;
    }
    return false;
}

// Applies the aisle rules in a fixed order and stops at the first that raises a death, so at most
// one is raised per frame. The general test for standing still comes last, after the rules that
// reset or hold its timer.
bool SMFor777Incursion::AisleRules() {
    if (LuggageRule()) return true;
    DebrisCall();
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    if (leaf == "OpenFloorLevelDoor" && up->currentLeafBehavior && up->currentLeafBehavior->Target.value_or("") == "3L") {
        // The latch keeps the death from being raised again on each frame of the same door action.
        // It opens once the leaf is no longer this action on door 3L, so another try is fatal
        // again.
        if (!openedWrongExitTriggered) {
            stoppedTime = smokeTimer = 0.0f;
            openedWrongExitTriggered = true;
            engine::GameObject* door = world().Find("3L");
            RaiseFatal(FatalErrorCause::DebrisDoor, door ? door->GetComponent<Door>() : nullptr);
            return true;
        }
    } else {
        openedWrongExitTriggered = false;
    }
    if (FireAndSmoke()) return true;
    if (LuggageCarriers()) return true;
    // The first call to the rear exit is made once, when the player first sets off the zone.
    // BeyondDoor4 may repeat the same call later, independently of this latch.
    if (!callToBackTriggered && myCallToBackCollider && myCallToBackCollider->wasTriggeredByUser) {
        callToBackTriggered = true;
        CallToBack();
    }
    Door4Stage();
    if (userAtDoor4Triggered && BeyondDoor4()) return true;
    return AisleStop();
}

bool SMFor777Incursion::LuggageRule() {
    UserPassenger* up = userPassenger.get();
    engine::GameObject* event = world().Find("2DSoundEvent");
    engine::AudioSource* adviceSource = event ? event->GetComponent<engine::AudioSource>() : nullptr;
    // Putting the bag down ends the advice loop and clears the timer, so the seconds spent
    // carrying do not add up over separate times.
    if (!up->hasLuggage) {
        if (luggageAdviceTriggered) {
            if (adviceSource) adviceSource->SetLoop(false);
            luggageTimer = 0.0f;
        }
        return false;
    }
    // The first frame with a bag gives the advice and starts the timer at zero. The player then
    // has seven seconds to drop it.
    if (!luggageAdviceTriggered) {
        luggageAdviceTriggered = true;
        luggageTimer = 0.0f;
        Advice("LV5", "GP7", "Lascia il bagaglio! Ci rallenti tutti!", "放下你的行李！你让每个人都慢下来了！",
               NonFatalErrorCause::TakenLuggage);
        return false;
    }
    luggageTimer += float(engine::Time::deltaTime());
    if (luggageTimer <= 7.0f) return false;
    if (adviceSource) adviceSource->SetLoop(false);
    // Cleared so that the advice is heard again if the player still has the bag after the rewind.
    // The other aisle timers are cleared as well, since this time would otherwise count towards
    // the next death.
    luggageAdviceTriggered = false;
    luggageTimer = stoppedTime = smokeTimer = 0.0f;
    RaiseFatal(FatalErrorCause::KeepLuggage);
    return true;
}

void SMFor777Incursion::DebrisCall() {
    CrewMember* fa = flightAssistentAt3R.get();
    if (!fa) return;
    UserPassenger* up = userPassenger.get();
    // Either condition is enough: being within 2.7 units on the floor, or standing in the doors 3
    // zone at a greater distance. The crew member's gaze follows the same result on each frame.
    const bool near = Utils::FloorDistance(fa->transform().position(), up->transform().position()) < 2.7f ||
                      InAisle(*up, AisleName::Doors3);
    if (near) {
        BlockingCrewCue(fa, kFolder, "FA02",
                        "Ci sono dei detriti sulle ali. Dirigetevi verso la prossima uscita!\\nCi sono dei detriti sulle "
                        "ali. Dirigetevi verso la prossima uscita!",
                        "机翼上有碎片。前往下一个出口\n机翼上有碎片。前往下一个出口！");
    } else {
        BlockingCrewCue(fa, kFolder, "", "", "");
    }
    fa->lookAtUser = near;
}

// Looks up the collider of the second source in the list, index 1, and keeps it. While the slot is
// empty each call tries again, so a source that appears later is picked up; until then callers get
// null and must skip their box tests.
engine::Collider* SMFor777Incursion::SourceCollider(bool fire) {
    engine::Handle<engine::Collider>& slot = fire ? fireCollider : smokeCollider;
    if (!slot) {
        engine::Component* source = nullptr;
        if (fire && fireSources.size() > 1) source = fireSources[1].get();
        if (!fire && smokeSources.size() > 1) source = smokeSources[1].get();
        if (source) slot = source->gameObject().GetComponent<engine::Collider>();
    }
    return slot.get();
}

// Handles fire and smoke for everyone in one pass, the player's fire death included, then times
// the player's own stay in the smoke. Fire is tested first, so a person in both boxes burns.
bool SMFor777Incursion::FireAndSmoke() {
    UserPassenger* up = userPassenger.get();
    engine::Collider* fire = SourceCollider(true);
    engine::Collider* smoke = SourceCollider(false);
    const std::optional<engine::Bounds> fireBox = fire ? std::optional(WorldBounds(*fire)) : std::nullopt;
    const std::optional<engine::Bounds> smokeBox = smoke ? std::optional(WorldBounds(*smoke)) : std::nullopt;
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p || IsDead(*p)) continue;
        const Vector3 head = HeadPoint(*p);
        const std::string& leaf = p->CurrentLeafName();
        if (fireBox && fireBox->Contains(head)) {
            if (p != up) {
                BurnDown(*p);
                continue;
            }
            // Fire does not kill the player in the doors 3 zone or while handling luggage; for a
            // carried bag, LuggageRule keeps its own count.
            if (InAisle(*up, AisleName::Doors3) || up->hasLuggage || Contains(leaf, "Luggage")) continue;
            smokeTimer = goingTowardsBackTimer = stoppedTime = 0.0f;
            RaiseFatal(FatalErrorCause::BurstOnAisle);
            return true;
        }
        if (p == up || !smokeBox) continue;
        // Walkers bend down once the head point is in the smoke and keep their target. They rise
        // when the point one unit further along z is clear: leaving towards lower z past an edge
        // at -3, a head at -3.5 is tested at -2.5 and stays down, while one at -4.2 is tested at
        // -3.2 and rises.
        if (leaf == "MoveOnAisle" && smokeBox->Contains(head))
            p->SetTrackBehavior(Request("ExitPlane_BentDown", p->MainBehaviorTarget()));
        else if (leaf == "MoveOnAisleBentDown" && !smokeBox->Contains(head + Vector3(0, 0, 1)))
            p->SetTrackBehavior(Request("ExitPlane", p->MainBehaviorTarget()));
    }
    const std::string& leaf = up->CurrentLeafName();
    // Any one of these clears the smoke timer, so the seven seconds must be unbroken: bending down
    // for a single frame starts the count afresh. A missing smoke box counts as being out of the
    // smoke.
    const bool exempt = Contains(leaf, "Bend") || Contains(leaf, "Exit") || up->isBentDown || up->hasLuggage ||
                        Contains(leaf, "Luggage") || InAisle(*up, AisleName::Doors3) || !smokeBox ||
                        !smokeBox->Contains(HeadPoint(*up));
    if (exempt) {
        smokeTimer = 0.0f;
        return false;
    }
    smokeTimer += float(engine::Time::deltaTime());
    if (smokeTimer <= 7.0f) return false;
    smokeTimer = goingTowardsBackTimer = stoppedTime = 0.0f;
    RaiseFatal(FatalErrorCause::InsideSmoke);
    return true;
}

// Times how long the player stays behind two carriers who fill the aisle with their bags. It does
// nothing until the player has set off the luggage trap.
bool SMFor777Incursion::LuggageCarriers() {
    CallToHeadCollider* trap = myLuggageTrapCollider.get();
    if (!trap || !trap->wasTriggeredByUser) return false;
    Passenger* l = luggagerL.get();
    Passenger* r = luggagerR.get();
    // The blocks keep the player behind the carriers' rows until they stand in the aisle
    // with their bags; once they do, the carriers block it themselves, so a block switched
    // off stays off after a warning.
    if (l && l->hasLuggage)
        if (engine::BoxCollider* b = luggagerLBlock.get()) b->SetEnabled(false);
    if (r && r->hasLuggage)
        if (engine::BoxCollider* b = luggagerRBlock.get()) b->SetEnabled(false);
    // The count needs both carriers with bags and stops while the player is warning them. It is
    // paused, not cleared: 4 seconds, a warning and a little over 3 more seconds reach the limit
    // of seven.
    if (!(l && r && l->hasLuggage && r->hasLuggage) || Contains(userPassenger->CurrentLeafName(), "WarnLuggager"))
        return false;
    // Waiting here has its own limit, so the general timer is held down; otherwise time spent
    // behind the carriers would also count in AisleStop.
    stoppedTime = 0.0f;
    luggagerTimer += float(engine::Time::deltaTime());
    if (luggagerTimer <= 7.0f) return false;
    luggagerTimer = 0.0f;
    // The death sequence takes the player out of the aisle zones before the rewind reads them.
    restageOnLeft = UserIn("From3To4L");
    RaiseFatal(FatalErrorCause::BurstBecauseOfLuggager);
    return true;
}

void SMFor777Incursion::CallToBack() {
    if (CrewMember* right = Crew("Flight Assistant 4R"))
        if (engine::Animator* a = right->personAnimator.get()) a->Play("CrewSpecific.GoRight");
    FlowCrewCue(Crew("Flight Assistant 4L"), kFolder, "FA03",
                "Venite qui! Utilizzate questa uscita!\\nVenite qui! Utilizzate questa uscita!",
                "过来！使用此出口\n过来！使用此出口！", false);
}

// Makes the one-time change when the player first enters the doors 4 zone: turning back becomes
// detectable and the seats' detail is reduced. AisleRules calls BeyondDoor4 only after this.
void SMFor777Incursion::Door4Stage() {
    if (userAtDoor4Triggered || !InAisle(*userPassenger, AisleName::Doors4)) return;
    userAtDoor4Triggered = true;
    if (RedirectCollider* z = door4to3RCollider.get()) z->gameObject().SetActive(true);
    if (RedirectCollider* z = door4to3LCollider.get()) z->gameObject().SetActive(true);
    ForEachSeatModel(world(), [](engine::GameObject& model) {
        const float z = model.transform().position().z;
        // Sorts the seats by z: a seat at 8 is switched off, one at 0 or -20 is forced to level 1,
        // and one at -10 is left alone. The untouched band runs from -16 to -2, both ends
        // included.
        if (z > 5.0f) SwitchOffDetail(model);
        else if (z > -2.0f || z < -16.0f)
            if (auto* lod = model.GetComponent<engine::LODGroup>()) lod->ForceLOD(1);
    });
    noAnimDistance = 50.0f;
    engine::QualitySettings::Current().lodBias = 5.5f;
}

bool SMFor777Incursion::InAnyDoor4Zone() const {
    // An inactive zone is passed over whatever its userIsIn says, so the two zones switched on by
    // Door4Stage cannot count before that.
    for (const auto* zone : {&door4to5LCollider, &door4to5RCollider, &door4to3LCollider, &door4to3RCollider})
        if (RedirectCollider* z = zone->get(); z && z->gameObject().activeInHierarchy() && z->userIsIn) return true;
    return false;
}

// Punishes walking on past doors 4. Inside one of the four zones a timer runs; outside them it is
// zero, so each new entry gets a fresh call and a full ten seconds.
bool SMFor777Incursion::BeyondDoor4() {
    UserPassenger* up = userPassenger.get();
    if (InAnyDoor4Zone()) {
        userAtFrontDoorsTriggered = false;
        // Zero marks the first frame in a zone. The call is made then, and adding the frame time
        // moves the timer off zero so that it is not repeated on the next frame.
        if (goingTowardsBackTimer == 0.0f) {
            CallToBack();
            goingTowardsBackTimer += float(engine::Time::deltaTime());
            return false;
        }
        const float z = up->transform().position().z;
        // Going too far is fatal at once, without waiting for the ten seconds. RewindLevel answers
        // this death by setting the player back to the middle of the zone.
        if (goingTowardsBackTimer > 10.0f || z > kDoor4Front || z < kDoor4Rear) {
            FlowCrewCue(Crew("Flight Assistant 4L"), kFolder, "", "", "", false);
            smokeTimer = goingTowardsBackTimer = stoppedTime = 0.0f;
            RaiseFatal(FatalErrorCause::BurstOnAisle);
            return true;
        }
        goingTowardsBackTimer += float(engine::Time::deltaTime());
        return false;
    }
    goingTowardsBackTimer = 0.0f;
    // The jump call is made once per arrival at doors 4. Entering one of the zones clears the
    // latch above, so a player who wanders off and returns hears it again.
    if (!userAtFrontDoorsTriggered && InAisle(*up, AisleName::Doors4)) {
        userAtFrontDoorsTriggered = true;
        if (CrewMember* right = Crew("Flight Assistant 4R"))
            if (engine::Animator* a = right->personAnimator.get()) a->Play("CrewSpecific.GoRight");
        FlowCrewCue(Crew("Flight Assistant 4L"), kFolder, "FA04", "Saltate e scivolate!\\nSaltate e scivolate!",
                    "跳和滑\n跳和滑！", false);
    }
    return false;
}

bool SMFor777Incursion::AisleStop() {
    UserPassenger* up = userPassenger.get();
    UserControls* controls = dunmereUserControls.get();
    const std::string& leaf = up->CurrentLeafName();
    // Without controls the player counts as standing still, so the timer runs.
    const bool moving = controls && controls->currentSpeed != 0.0f;
    // Moving, carrying a bag, bending and exiting all clear the count. Otherwise the advice comes
    // after 10 seconds and the death after 20. The timer is the one SeatedRules uses, so idle
    // seconds from a seat can carry over into the aisle.
    if (moving || up->hasLuggage || Contains(leaf, "Bend") || Contains(leaf, "Exit")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return false;
    }
    stoppedTime += float(engine::Time::deltaTime());
    if (stoppedTime > 20.0f) {
        smokeTimer = goingTowardsBackTimer = stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnAisle);
        return true;
    }
    if (stoppedTime > 10.0f && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        Advice("LV5", "GPStop", "Non fermarti! Vai verso l'uscita utilizzabile più vicina!",
               "不要停下！转到最近的可用出口!", NonFatalErrorCause::WastedTimeOnAisle);
    }
    return false;
}

// --- outside

bool SMFor777Incursion::OutsideRules() {
    UserPassenger* up = userPassenger.get();
    // The clean-up waits until the jump action is over, then runs once.
    if (!postExitEventsTriggered && !Contains(up->CurrentLeafName(), "Jump")) PostExitEvents();
    ThinCabinHazards();
    // The fire goes on claiming people inside while the player is out. The player is left out of
    // this test, and victims are frozen rather than given a burning animation; crew members are
    // also made invisible.
    if (engine::Collider* fire = SourceCollider(true)) {
        const engine::Bounds box = WorldBounds(*fire);
        for (auto& handle : passengers)
            if (Passenger* p = handle.get(); p && p != up && !IsDead(*p) && box.Contains(HeadPoint(*p))) Freeze(*p);
        for (auto& handle : crew)
            if (CrewMember* c = handle.get(); c && !IsDead(*c) && box.Contains(HeadPoint(*c))) {
                Freeze(*c);
                for (engine::Renderer* r : c->gameObject().GetComponentsInChildren<engine::Renderer>()) r->SetEnabled(false);
            }
    }
    for (auto& zone : unsafeAreaColliders)
        if (RedirectCollider* z = zone.get(); z && z->userIsIn) {
            unsafeAreaTime = 0.0f;
            RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
            return true;
        }
    // Idle seconds add up over separate pauses: moving stops the count but does not clear it, so
    // 25 seconds and later a little over 15 more bring the death. Standing in an unsafe zone is
    // fatal at once.
    if (Contains(up->CurrentLeafName(), "Idle")) {
        unsafeAreaTime += float(engine::Time::deltaTime());
        if (unsafeAreaTime > 40.0f) {
            unsafeAreaTime = 0.0f;
            RaiseFatal(FatalErrorCause::HurtInUnsafeArea);
            return true;
        }
    }
    return false;
}

// Strips the cabin down once the player has left it. The destroyed sounds and switched-off seats
// are not brought back by any case of RewindLevel, so this must not run while the player can still
// be returned inside.
void SMFor777Incursion::PostExitEvents() {
    postExitEventsTriggered = true;
    noAnimDistance = 70.0f;
    engine::QualitySettings::Current().lodBias = 10.0f;
    UserControls* controls = dunmereUserControls.get();
    // Sounds within 5 units of the player are kept and the more distant ones destroyed. The
    // position comes from the controls if there are any, else from the passenger.
    const Vector3 at = controls ? controls->transform().position() : userPassenger->transform().position();
    for (auto& parent : insideAudioSourcesParents)
        if (engine::GameObject* go = parent.get())
            for (engine::Transform* child : go->transform().children())
                if (Utils::FloorDistance(child->position(), at) > 5.0f) world().Destroy(&child->gameObject());
    for (auto& handle : passengers)
        if (Passenger* p = handle.get(); p && p != userPassenger.get() && (IsDead(*p) || Contains(p->CurrentLeafName(), "IdleKO")))
            Freeze(*p);
    ForEachSeatModel(world(), SwitchOffDetail);
}

// Removes older fires and smokes once newer ones are fully up. Slots are taken in pairs (0 and 1,
// 2 and 3, and so on), starting with the last full pair.
void SMFor777Incursion::ThinCabinHazards() {
    auto thin = [this](auto& slots) {
        for (int k = int(slots.size()) - 1; k >= 1; --k) {
            if (k % 2 == 0) continue;
            auto* a = slots[std::size_t(k)].get();
            auto* b = slots[std::size_t(k - 1)].get();
            // Both members of a pair must exist and have reached 1 before anything is removed, so
            // the older ones stay until their replacements are complete. With six slots and both 4
            // and 5 ready, slots 0 to 3 are destroyed; if 5 is not ready, the pair 2 and 3 is
            // tried next.
            if (!a || !b || a->slowActivation < 1.0f || b->slowActivation < 1.0f) continue;
            for (int j = 0; j < k - 1; ++j)
                if (auto* older = slots[std::size_t(j)].get()) world().Destroy(&older->gameObject());
            return;
        }
    };
    thin(cabinFire);
    thin(cabinSmoke);
}

// --- rewinds

void SMFor777Incursion::MoveUserTo(Vector3 position) {
    UserPassenger* up = userPassenger.get();
    up->transform().SetPosition(position);
}

void SMFor777Incursion::MoveUserTo(const engine::GameObject& place) {
    userPassenger->transform().SetPositionAndRotation(place.transform().position(), place.transform().rotation());
}

bool SMFor777Incursion::UserIn(const char* aisleName) const {
    for (auto& a : userPassenger->currentAisles)
        if (a && a->gameObject().name() == aisleName) return true;
    return false;
}

// Restores a playable state for the given cause. Causes without a case change nothing here.
void SMFor777Incursion::RewindLevel(FatalErrorCause cause) {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    switch (cause) {
        case FatalErrorCause::NoSeatBeltTaxi: {
            // Twenty-one seconds after the start lies before the impact, so the scene has to
            // match: hidden objects return, both crash animations are reset and their latches
            // opened.
            currentTime = initialTime.AddSeconds(21);
            for (auto& h : objectToHideAtImpact)
                if (engine::GameObject* go = h.get()) go->SetActive(true);
            for (const char* path : {"A320_Extern", "PlaneAndPlaceholders/B777Prefab/B777/Sez_A"})
                if (engine::GameObject* go = world().Find(path))
                    if (auto* a = go->GetComponent<engine::Animator>()) a->SetBool("Crashed", false);
            a320CrashTriggered = b777CrashTriggered = false;
            break;
        }
        case FatalErrorCause::BurstOnSeats: {
            const bool late = After(kLeaveSeatBy);  // the time of the death, not of the checkpoint
            currentTime = currentTime.AddSeconds(-1);
            if (late && up->currentSeat && up->currentSeat == up->initialSeat) {
                // The body goes with the seat: a seat given only by name would leave the
                // player in the old one, where the rule would fire again.
                SeatRef right = up->plane ? up->plane->GetSeatOnRight(up->currentSeat.get()) : SeatRef();
                up->AssignSeat(right);
                if (right && right->gameObject) MoveUserTo(*right->gameObject);
            }
            break;
        }
        // Sets a fixed time rather than stepping back, so the clock reads the same however late
        // the bag was dropped or the death came.
        case FatalErrorCause::KeepLuggage: currentTime = initialTime.AddSeconds(75); break;
        case FatalErrorCause::BurstOnAisle:
            if (InAisle(*up, AisleName::From2To3L) || InAisle(*up, AisleName::From2To3R)) {
                engine::DateTime back = currentTime.AddSeconds(-7);
                // Under the 15:02:00 cap the clock goes back to 15:01:15 at the latest. A death at
                // 15:01:50 gives 15:01:43, which is lowered to 15:01:15; one at 15:01:10 gives
                // 15:01:03 and keeps it.
                if (currentMaxTime == Cap(2, 0)) back = std::min(back, Cap(1, 15));
                currentTime = back;
                break;
            }
            currentTime = currentTime.AddSeconds(-1);
            for (const auto* zone : {&door4to3LCollider, &door4to3RCollider, &door4to5LCollider, &door4to5RCollider})
                if (RedirectCollider* z = zone->get(); z && z->gameObject().activeInHierarchy() && z->userIsIn) {
                    // On the floor: the zone's box stands above it.
                    const Vector3 p = z->transform().position();
                    MoveUserTo(Vector3(p.x, up->transform().position().y, p.z));
                    break;
                }
            break;
        case FatalErrorCause::BurstBecauseOfLuggager: RestageLuggageCarriers(); break;
        case FatalErrorCause::HurtInUnsafeArea:
            // The side comes from the exit's name: "4R" contains an R and leads to the right-hand
            // place, and a name without one to the left. The clock is not moved.
            if (engine::GameObject* place =
                    world().Find(Contains(up->chosenExit, "R") ? "ExternalRespawnPlaceR" : "ExternalRespawnPlaceL"))
                MoveUserTo(*place);
            break;
        default: break;
    }
}

// Sets up the meeting with the luggage carrier again on the side stored in restageOnLeft. That
// flag must be set before RaiseFatal, since the player's zones can no longer be read here.
void SMFor777Incursion::RestageLuggageCarriers() {
    UserPassenger* up = userPassenger.get();
    const bool left = restageOnLeft;
    engine::GameObject* aisle = world().Find(left ? "From3To4L" : "From3To4R");
    CallToHeadCollider* trap = myLuggageTrapCollider.get();
    // Both objects are needed to place anyone, so without them nobody is moved.
    if (!aisle || !trap) return;
    auto* aisleCollider = aisle->GetComponent<engine::Collider>();
    const float x = aisle->transform().position().x;
    const std::string exit = left ? "4L" : "4R";
    Passenger* carrier = (left ? luggagerL : luggagerR).get();
    Passenger* first = (left ? follower1L : follower1R).get();
    Passenger* second = (left ? follower2L : follower2R).get();
    const float trapZ = trap->transform().position().z;
    // The player is put in the middle of the aisle just short of the trap on the lower z side, by
    // 1.5 units on the left and 2.5 on the right, and keeps the present height.
    up->transform().SetPosition(Vector3(x, up->transform().position().y, trapZ - (left ? 1.5f : 2.5f)));
    for (Passenger* p : {carrier, first, second}) {
        if (!p) continue;
        // The carrier and the two followers go into the aisle level with their own first seats.
        // Someone without a seat object keeps the present z and is only moved across to the
        // aisle's x.
        const float z = p->initialSeat && p->initialSeat->gameObject ? p->initialSeat->gameObject->transform().position().z
                                                                     : p->transform().position().z;
        p->transform().SetPosition(Vector3(x, p->transform().position().y, z));
    }
    if (carrier) carrier->SetTrackBehavior(Request("ExitPlane_WithLuggage", exit));
    if (first) first->SetTrackBehavior(Request("ExitPlane", exit));
    if (second) second->SetTrackBehavior(Request("ExitPlane", exit));
    // The group has already been placed by now; without the carrier, the first follower or the
    // aisle's collider, only the clearing of bystanders is skipped.
    if (!carrier || !first || !aisleCollider) return;
    float a = carrier->transform().position().z - 0.5f;
    float b = first->transform().position().z + 0.5f;
    // The limits of the stretch to clear are fixed before a and b start to move. With the carrier
    // at 2 and the first follower at 6 it runs from 1.5 to 6.5.
    const float lo = a, hi = b;
    const float p = up->transform().position().z;
    const engine::Bounds box = WorldBounds(*aisleCollider);
    for (auto& handle : passengers) {
        Passenger* other = handle.get();
        if (!other || other == up || other == luggagerL.get() || other == luggagerR.get() || other == follower1L.get() ||
            other == follower2L.get() || other == follower1R.get() || other == follower2R.get())
            continue;
        const Vector3 at = other->transform().position();
        // The box's own centre height is used, so a person's height does not matter, only whether
        // they stand in this aisle between the two limits.
        if (!(at.z > lo && at.z < hi) || !box.Contains(Vector3(at.x, box.center.y, at.z))) continue;
        // People in the stretch are queued outside it, half a unit apart: in the example at 1.5,
        // 1.0 and so on, or at 6.5, 7.0 and so on. The player's z decides which queue, and
        // stepping a and b keeps two people from getting the same spot.
        if (at.z >= p) {
            other->transform().SetPosition(Vector3(x, at.y, a));
            a -= 0.5f;
        } else {
            other->transform().SetPosition(Vector3(x, at.y, b));
            b += 0.5f;
        }
        other->SetTrackBehavior(Request("ExitPlane", exit));
    }
}
