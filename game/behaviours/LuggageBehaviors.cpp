/*
 * Lets passengers take hand luggage from an overhead bin, drop it, or be shouted at until they
 * drop it, with a table of rules for how this differs per level. Taking is a small state machine:
 * Start finds the seat, bin door and luggage models, then Update slides the person into the aisle,
 * turns them, triggers the gesture and moves the door and models along its progress. The
 * passenger's hasLuggage flag links the steps: a finished take sets it, DropPassengerLuggage
 * clears it, and the drop and warning steps complete once they see it cleared.
 */
#include "game/behaviours/LuggageBehaviors.h"

#include <algorithm>
#include <map>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Airplane.h"
#include "game/common/Utils.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(TakeLuggageBehavior);
CABINDRILL_BEHAVIOR(DropLuggageBehavior);
CABINDRILL_BEHAVIOR(WarnLuggagerBehavior);

using engine::Vector3;

// --- the levels

namespace {
// Does not clamp u: a value outside 0 to 1 runs past a or b.
float Lerp(float a, float b, float u) { return a + (b - a) * u; }

// Built on the first call and unchanged afterwards, so the references that For hands out stay
// valid. The transparent comparison lets a string_view be looked up without making a string.
const std::map<std::string, LuggageLevelRules, std::less<>>& LevelTable() {
    using R = LuggageLevelRules;
    static const std::map<std::string, R, std::less<>> table = [] {
        std::map<std::string, R, std::less<>> t;
        // Indexing creates an entry with the default rules, so each level sets just the fields in
        // which it differs.
        t["SMForA320UnplannedDitchingDM6bis"].door = [](float u) { return Vector3(0, Lerp(0, 80, u), -180); };
        t["SMForA320Survivor"].door = [](float u) { return Vector3(0, Lerp(0, -80, u), 0); };
        auto erj = [](float u) { return Vector3(0, Lerp(0, 110, u), 0); };
        t["SMForERJ145AbortedTakeOff"].door = erj;
        t["SMForERJ145AbortedTakeOff"].passengerShelf = R::Shelf::SiblingNamedAfterBinDoor;
        t["SMForERJ145AbortedTakeOff"].namedWarnings = true;
        t["SMForERJ145CabinSmoke"].door = erj;
        t["SMFor777OverrunDM5"].door = [](float u) { return Vector3(Lerp(270, 305, u), 90, 180); };
        t["SMFor777Incursion"].passengerShelf = R::Shelf::FirstChildOfBinDoor;
        return t;
    }();
    return table;
}
}  // namespace

const LuggageLevelRules& LuggageLevelRules::For(std::string_view managerClass) {
    // Static because a reference to it is returned; it stands for every class name the table
    // lacks.
    static const LuggageLevelRules other;
    auto it = LevelTable().find(managerClass);
    return it != LevelTable().end() ? it->second : other;
}

// A null manager gets the default rules. The name needs to live no longer than the lookup, since
// the result refers to static data.
const LuggageLevelRules& LuggageLevelRules::For(const SimulationManager* manager) {
    return For(manager ? manager->typeName() : std::string());
}

// A level's own door formula wins over the name. Otherwise the side in the name decides: a door
// with "OverHeadBin_L " in its name, half open at u 0.5, gets 292.5 degrees about x, one with
// "OverHeadBin_R " gets 247.5. The search is case-sensitive, and a name with none of the four
// marks leaves the door still.
std::optional<Vector3> LuggageLevelRules::DoorAngles(std::string_view doorName, float u) const {
    if (door) return door(u);
    // The blank after the side matters: "OverHeadBin_L " is not "OverHeadBin_LC ".
    auto has = [&](std::string_view s) { return doorName.find(s) != std::string_view::npos; };
    if (has("OverHeadBin_L ") || has("OverHeadBin_RC ")) return Vector3(Lerp(270, 315, u), 90, 180);
    if (has("OverHeadBin_LC ") || has("OverHeadBin_R ")) return Vector3(Lerp(270, 225, u), 90, 180);
    return std::nullopt;
}

// Levels without named warnings use one shared clip. With them, the luggager's name must match
// exactly, and anyone else gets the first clip with the shared subtitles. The pointers refer to
// string literals, so a Warning can be copied and kept freely.
LuggageLevelRules::Warning LuggageLevelRules::WarningFor(std::string_view luggagerName) const {
    static constexpr const char* kItalian = "Lascia il bagaglio! Ci rallenti tutti!";
    static constexpr const char* kOther = "放下你的行李！你让每个人都慢下来了！";
    if (!namedWarnings) return {"Sounds/DunmereSounds/Shared/English/User_WarnLuggager", kItalian, kOther};
    if (luggagerName == "Luggager 8B")
        return {"Sounds/DunmereSounds/Shared/English/User_WarnLuggager_3",
                "Non hai sentito? Lascia tutti i tuoi bagagli!", "你没听说吗？把你的行李都放下！!"};
    if (luggagerName == "Luggager 10B")
        return {"Sounds/DunmereSounds/Shared/English/User_WarnLuggager_2", "Ehi, tu, lascia il bagaglio! Corri! Veloce!",
                "嘿，你，别拿行李！快跑！快！"};
    return {"Sounds/DunmereSounds/Shared/English/User_WarnLuggager_1", kItalian, kOther};
}

// --- the hand luggage

namespace {
engine::GameObject* HandLuggage(engine::GameObject& self) {
    engine::Transform* t = self.transform().Find(kHandLuggagePath);
    return t ? &t->gameObject() : nullptr;
}

// Bin doors are spelled with either a small or a capital h, so both are accepted.
bool IsBinDoor(std::string_view name) {
    return name.find("OverheadBin") != std::string_view::npos || name.find("OverHeadBin") != std::string_view::npos;
}
}  // namespace

void DropPassengerLuggage(Passenger& passenger) {
    if (engine::GameObject* hand = HandLuggage(passenger.gameObject())) {
        engine::World& world = passenger.world();
        // The copy starts at the hand model's world position and rotation, so the luggage seems to
        // leave the hand where it was.
        engine::GameObject* copy = world.Instantiate(*hand, hand->transform().position(), hand->transform().rotation());
        copy->transform().SetLocalScale({1, 1, 1});
        // The hand model may be hidden at this moment, so the copy is switched on explicitly.
        copy->SetActive(true);
        if (auto* c = copy->GetComponent<engine::Collider>()) c->SetEnabled(true);
        auto* body = copy->AddComponent<engine::Rigidbody>();
        body->isKinematic = false;
        body->useGravity = true;
        hand->SetActive(false);
    }
    // Cleared even when there is no hand model; otherwise the steps waiting for this flag would
    // not end. hadLuggage is left as it is.
    passenger.hasLuggage = false;
}

// --- TakeLuggage

void TakeLuggageBehavior::Start() {
    completed = completeAfterMoving = false;
    myPassenger = dynamic_cast<Passenger*>(OwnerPerson());
    Passenger* p = myPassenger.get();
    // Just the player has controls to lock. They are given back when the take completes, or in
    // SafelyDestroy if it ends early.
    if (auto* up = dynamic_cast<UserPassenger*>(p)) {
        myUserControls = up->gameObject().GetComponent<UserControls>();
        if (UserControls* c = myUserControls.get()) c->DisableInteraction(false);
    }
    myAnimator = AnimatorOn(gameObject());
    animationName = "TakeLuggage";
    luggage = HandLuggage(gameObject());
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    if (sm && sm->airplane && p) underLuggageSeat = sm->airplane->FindSeatUnderLuggage(p->initialSeat.get());

    overheadBinDoor = {};
    // The door is found by sweeping a sphere of radius 0.2 upwards from the seat over 5 units.
    // With several bin colliders in the way, the last one in the result is kept.
    if (underLuggageSeat && underLuggageSeat->gameObject)
        for (const engine::RaycastHit& hit :
             engine::Physics().SphereCastAll(underLuggageSeat->gameObject->transform().position(), 0.2f,
                                             Vector3::up(), 5.0f, engine::Layers::All))
            if (hit.collider && IsBinDoor(hit.collider->gameObject().name()))
                overheadBinDoor = &hit.collider->gameObject();

    luggageOnShelf = {};
    // In generated missions the handle stays empty: nothing is hidden on the shelf, and the person
    // keeps their own z when stepping out.
    if (sm && !Person::InGeneratedMission()) {
        const LuggageLevelRules& rules = LuggageLevelRules::For(sm);
        engine::GameObject* door = overheadBinDoor.get();
        if (dynamic_cast<UserPassenger*>(p)) {
            luggageOnShelf = world().Find("LuggageOnShelf");
        } else if (door && rules.passengerShelf == LuggageLevelRules::Shelf::FirstChildOfBinDoor) {
            if (door->transform().childCount() > 0) luggageOnShelf = &door->transform().GetChild(0)->gameObject();
        } else if (door && rules.passengerShelf == LuggageLevelRules::Shelf::SiblingNamedAfterBinDoor) {
            // Swaps the door part of the name and keeps the rest, so "OverheadBin_12" leads to a
            // sibling called "LuggageOnShelfPassenger_12". This accepts the small h alone.
            std::string name = door->name();
            if (auto at = name.find("OverheadBin"); at != std::string::npos) {
                name.replace(at, std::string_view("OverheadBin").size(), "LuggageOnShelfPassenger");
                if (engine::Transform* parent = door->transform().parent())
                    if (engine::Transform* sibling = parent->Find(name)) luggageOnShelf = &sibling->gameObject();
            }
        }
    }
    targetPos = Vector3();
    targetChosen_ = false;
    startPos = transform().position();
    animationStarted = false;
    time = 0.0f;
}

void TakeLuggageBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Passenger* p = myPassenger.get();
    if (!a || !p || completed) return;
    // The step into the aisle has 0.6 s, and the clock runs whether or not a target is known.
    // Someone in no suitable zone therefore waits that long on the spot and then goes on to turn.
    if (time < 0.6f) {
        time += float(engine::Time::deltaTime());
        if (targetChosen_) {
            // Measured from the start, not from the frame before: at 0.3 s the person is half way.
            // The clamp puts the last frame exactly on the target when the time overshoots 0.6.
            transform().SetPosition(startPos + (targetPos - startPos) * std::min(1.0f, time / 0.6f));
        } else {
            for (const engine::Handle<Aisle>& zone : p->currentAisles)
                if (zone && zone->aislePosition != Aisle::AislePosition::FullWidth) {
                    engine::GameObject* shelf = luggageOnShelf.get();
                    Vector3 at = transform().position();
                    // The x comes from the aisle zone and the z from the shelf luggage if there is
                    // any; the height is kept.
                    targetPos = {zone->transform().position().x, at.y,
                                 shelf ? shelf->transform().position().z : at.z};
                    targetChosen_ = true;
                    break;
                }
        }
        return;
    }
    engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
    if (state.IsName(animationName)) {
        animationStarted = true;
        float t = state.normalizedTime;
        // The door swings in the middle fifth of the gesture: at t 0.5, u is 0.5. The strict
        // bounds keep u between 0 and 1, which the unclamped interpolation relies on.
        if (engine::GameObject* door = overheadBinDoor.get(); door && t > 0.4f && t < 0.6f)
            if (auto angles = LuggageLevelRules::For(SimulationManager::simulationManagerInstance.get())
                                  .DoorAngles(door->name(), (t - 0.4f) / 0.2f))
                door->transform().SetLocalRotation(engine::Quaternion::Euler(*angles));
        // Shelf and hand model change over in the same frame, so the luggage is not seen twice.
        if (t > 0.6f) {
            if (engine::GameObject* shelf = luggageOnShelf.get()) shelf->SetActive(false);
            if (engine::GameObject* hand = luggage.get()) hand->SetActive(true);
        }
        completeAfterMoving = true;
        return;
    }
    if (!Settled(*a) || InState(*a, "TurnOnSpot")) return;
    // Turn sets completeAfterMoving together with the trigger, before the animator has entered the
    // gesture. animationStarted shows that it was really seen playing; without it the take could
    // count as done before it began.
    if (completeAfterMoving && animationStarted) {
        p->hasLuggage = p->hadLuggage = true;
        if (UserControls* c = myUserControls.get()) c->EnableInteraction();
        completed = true;
        return;
    }
    Turn(*a);
}

// Faces the bin's seat side-on (the seat to the right or the left), then asks for the take.
void TakeLuggageBehavior::Turn(engine::Animator& a) {
    a.SetFloat("Direction", 0.0f);
    float angle = 0.0f;
    if (underLuggageSeat && underLuggageSeat->gameObject) {
        const engine::Transform& seat = underLuggageSeat->gameObject->transform();
        // The heading wanted is the seat's own, turned by a quarter: +90 degrees when the seat has
        // the larger x, otherwise -90. Without a seat the angle stays 0 and the gesture is
        // triggered at once.
        float side = seat.position().x > transform().position().x ? 90.0f : -90.0f;
        engine::Quaternion wanted = engine::Quaternion::AngleAxis(side, Vector3::up()) * seat.rotation();
        angle = Utils::FloorAngle(transform().rotation(), wanted);
    }
    if (angle > 5.0f || angle < -5.0f) {
        // The turn is proportional to what is left: 90 degrees in a 0.02 s frame gives 3.96. It
        // slows down towards the goal, so the five-degree tolerance is what ends it.
        transform().Rotate(Vector3::up(), angle * 2.2f * float(engine::Time::deltaTime()), engine::Space::World);
        return;
    }
    a.SetTrigger(animationName);
    completeAfterMoving = true;
}

void TakeLuggageBehavior::SafelyDestroy() {
    // A completed take has already given the controls back.
    if (!completed)
        if (UserControls* c = myUserControls.get()) c->EnableInteraction();
    QuorvinBehavior::SafelyDestroy();
}

// --- DropLuggage

void DropLuggageBehavior::Start() {
    completed = false;
    myPassenger = dynamic_cast<Passenger*>(OwnerPerson());
    luggage = HandLuggage(gameObject());
}

void DropLuggageBehavior::Update() {
    Passenger* p = myPassenger.get();
    // The drop clears hasLuggage, so the next frame takes the other branch. An owner who carries
    // nothing, or is no passenger, completes on the first frame.
    if (p && p->hasLuggage) DropPassengerLuggage(*p);
    else completed = true;
}

// --- WarnLuggager

void WarnLuggagerBehavior::Start() {
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    engine::GameObject* carrier = world().Find(target);
    // If the carrier is not found the handle stays empty, and Update completes the step on its
    // first run.
    luggager = carrier ? carrier->GetComponent<Passenger>() : nullptr;
    StartCoroutine(WarnAndDrop());
}

engine::Routine WarnLuggagerBehavior::WarnAndDrop() {
    LuggageLevelRules::Warning warning =
        LuggageLevelRules::For(SimulationManager::simulationManagerInstance.get()).WarningFor(target);
    if (engine::AudioSource* s = myAudioSource.get()) {
        s->SetClip(engine::AudioClip::Load(warning.clip));
        s->SetLoop(false);
        s->Play();
    }
    ShowBehaviorSubtitle(warning.italian, warning.other);
    co_await engine::WaitForSeconds(kDropDelay);
    // Asked again after the wait, since the carrier may be gone or may have dropped the luggage
    // meanwhile; a second drop would leave a second copy.
    if (Passenger* p = luggager.get(); p && p->hasLuggage) DropPassengerLuggage(*p);
}

void WarnLuggagerBehavior::Update() {
    Passenger* p = luggager.get();
    if (!p || !p->hasLuggage) completed = true;
}

// The voice is not stopped: the shout carries on after the warner moves on.
void WarnLuggagerBehavior::SafelyDestroy() { QuorvinBehavior::SafelyDestroy(); }
