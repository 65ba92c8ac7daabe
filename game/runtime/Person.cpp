#include "game/runtime/Person.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/CabinHooks.h"
#include "game/common/LayerCensus.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "game/runtime/BehaviorManager.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {
const std::string kNoName;

bool AngleToObjectBelow90(const engine::Transform& from, const GameObject* to) {
    if (!to) return false;
    return Vector3::Angle(from.forward(), to->transform().position() - from.position()) < 90.0f;
}
}  // namespace

// ------------------------------------------------------------------ lifecycle

void Person::Awake() {
    LayerCensus<Person>::Made();
    CabinHooks::personLayers = &LayerCensus<Person>::Mask;
    isBentDown = hasSeatBeltFastened = isBracing = hasLifeVest = hasInflatedLiveVest = false;
    isSeated = true;

    personAnimator = gameObject().GetComponent<engine::Animator>();
    currentAisles.clear();
    chosenExit.clear();
    myTransform = &gameObject();

    engine::World& w = world();
    GameObject* rig = nullptr;
    if (auto* up = w.FindObjectOfType<UserPassenger>(true)) rig = &up->gameObject();
    else if (auto* uc = w.FindObjectOfType<UserControls>(true)) rig = &uc->gameObject();
    if (rig)
        if (engine::Transform* head = rig->transform().Find(kCameraPlaceHolderPath)) userHeadTransform = &head->gameObject();

    myMaskPlaceholder = Utility::RecursiveSearch(&gameObject(), "MaskPlaceholder");
    defaultParent = w.Find("Characters");
    oxygenMask.reset();
    detectCollisionTime = std::numeric_limits<float>::max();
    unusableExits.clear();

    waitDoorTime = insideSmokeTime = insideFlamesTime = 0.0f;
    koNoBrace = koInFlames = koInSmoke = false;
    warnedToFasten = warnedToWearOxygenMask = warnedToBrace = false;
    fireLayerMask = engine::Layers::GetMask("FireActivator");
}

void Person::Update() { PersonStep(); }

bool Person::PersonStep() {
    // Most frames the main behaviour just runs on: only its end or absence needs the step.
    if (QuorvinBehavior* b = mainBehavior.get(); !b || b->completed) StepMainBehavior();
    CheckAisles();
    // A handle to a gone mask reads as none already: only a live one needs letting go.
    if (!isSeated && oxygenMask) oxygenMask.reset();
    const bool generated = InGeneratedMission();
    if (generated) StepGeneratedMissionTimers();
    if (lateSatOut_ && oxygenMask) FollowMask();
    return generated;
}

void Person::StepMainBehavior() {
    if (QuorvinBehavior* b = mainBehavior.get(); b && b->completed) b->SafelyDestroy();
    // A behaviour ended above still reads as live: its successor starts next frame.
    if (!mainBehavior) {
        if (BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get())
            mainBehavior = factory->AddQuorvinBehavior(&gameObject(), "Idle", "", nullptr,
                                                       Schemas::HealthConditionType::Healthy);
        currentLeafBehavior = Request("Idle", "");
    }
}

void Person::CheckAisles() {
    detectCollisionTime += engine::Time::deltaTime();
    // The interval is never below half a second: nothing to work out before then. Every
    // person asks every frame, so the look itself stays out of line.
    if (detectCollisionTime > 0.5f) LookForAisles();
}

void Person::LookForAisles() {
    float interval = 0.5f;
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    GameObject* player = Player();
    // Far people look less often; a zero distance setting keeps the plain half second.
    if (sm && sm->noAnimDistance > 0.0f && player) {
        float d = Utils::FloorDistance(player->transform().position(), transform().position());
        if (d > 0.0f) interval = std::max(interval, std::log(d) / sm->noAnimDistance);
    }
    if (!(detectCollisionTime > interval)) return;
    detectCollisionTime = 0.0f;
    currentAisles.clear();
    if (currentSeat || !chosenExit.empty()) return;
    if (!physics_) physics_ = &engine::Physics();
    Vector3 from = transform().position() + Vector3::up();
    std::uint32_t zoneLayers = LayerCensus<Aisle>::Mask();
    if (RepeatsLastLook(from, zoneLayers)) {
        currentAisles = lastLook_.found;
        return;
    }
    lastLook_.from = from;
    lastLook_.zones = physics_->MarkLayers(zoneLayers);
    lastLook_.zonesMade = LayerCensus<Aisle>::MadeCount();
    for (auto& c : physics_->OverlapSphere(from, 0.2f, zoneLayers)) {
        if (!c) continue;
        Aisle* a = c->gameObject().GetComponent<Aisle>();
        if (!a) continue;
        if (std::none_of(currentAisles.begin(), currentAisles.end(), [&](auto& h) { return h.get() == a; }))
            currentAisles.emplace_back(a);
    }
    lastLook_.found = currentAisles;
}

// A queue stands still for seconds at a time. The sphere meets the same colliders while
// those on the zones' layers stand, and their objects the same zones while each found one
// lives and no zone was made since (a new one may sit on a collider found bare).
bool Person::RepeatsLastLook(Vector3 from, std::uint32_t zoneLayers) const {
    const AisleLook& last = lastLook_;
    return engine::SameBits(from, last.from) && zoneLayers == last.zones.layers &&
           last.zonesMade == LayerCensus<Aisle>::MadeCount() && physics_->StillSince(last.zones) &&
           std::all_of(last.found.begin(), last.found.end(), [](const auto& h) { return h.get() != nullptr; });
}

void Person::StepGeneratedMissionTimers() {
    float dt = engine::Time::deltaTime();
    const std::string target = MainBehaviorTarget();

    auto* guard = currentLeafBehavior
                      ? dynamic_cast<const Schemas::AtomicBooleanConditionType*>(currentLeafBehavior->BooleanCondition.get())
                      : nullptr;
    if (CurrentLeafName() == "Wait" && guard && guard->Name == Schemas::AtomicBooleanConditionNameType::DoorIsOpenable &&
        !KnowsUnusable(target)) {
        waitDoorTime += dt;
        if (waitDoorTime > maxWaitDoorTime) {
            unusableExits.push_back(target);
            waitDoorTime = 0.0f;
        }
    }

    if (insideFlames && chosenExit.empty()) {
        insideFlamesTime += dt;
        if (insideFlamesTime > maxInsideFlamesTime) koInFlames = true;
    } else if (insideFlamesTime >= dt) {
        insideFlamesTime -= dt;
    }

    if (!insideSmoke) {
        if (insideSmokeTime > 0.0f) insideSmokeTime = std::max(0.0f, insideSmokeTime - dt);
    } else if (CurrentLeafName() == "MoveOnAisle") {
        insideSmokeTime += dt;
        if (insideSmokeTime > maxSmokeTimeBeforeKO) koInSmoke = true;
    }
}

void Person::CheckFireOnTheWay(bool ignoreFlames) {
    if (ignoreFlames || CurrentLeafName().find("MoveOnAisle") == std::string::npos) return;
    const std::string target = MainBehaviorTarget();
    if (KnowsUnusable(target)) return;
    std::optional<Vector3> destination = RuntimeLinks::AisleWalkDestination(gameObject());
    if (!destination) return;
    Vector3 position = transform().position();
    Vector3 way = *destination - position;
    float length = way.magnitude();
    if (length <= 0.0f) return;
    if (engine::Physics().Raycast(position + Vector3::up(), way, length, fireLayerMask)) unusableExits.push_back(target);
}

void Person::FollowMask() {
    if (!lateSatOut_) return;
    lateSatOut_ = false;
    RejoinLateUpdate();
}

void Person::LateUpdate() {
    GameObject* mask = oxygenMask.get();
    if (!mask) {
        lateSatOut_ = true;
        SitOutLateUpdate();
        return;
    }
    if (GameObject* place = myMaskPlaceholder.get())
        mask->transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
    if (engine::Transform* top = mask->transform().FindDirectChild("Top")) {
        top->SetLocalPosition(isBracing ? Vector3(0.04f, 0.0f, 0.19f) : Vector3(0.15f, 0.0f, 0.15f));
        top->SetLocalRotation(Quaternion::Euler(0.0f, -80.0f, 0.0f));
    }
}

void Person::OnAnimatorIK(engine::Animator& animator) {
    if (lookAtUser) lookAtWeight = std::min(lookAtWeight + 0.05f, 1.0f);
    else if (lookAtWeight > 0.0f) lookAtWeight = std::max(lookAtWeight - 0.05f, 0.0f);
    else return;
    animator.SetLookAtWeight(lookAtWeight);
    if (GameObject* head = userHeadTransform.get()) animator.SetLookAtPosition(head->transform().position());
}

// ------------------------------------------------------------------ behaviour

void Person::SetTrackBehavior(const BehaviorRequest& personBehavior) {
    if (!personBehavior) return;
    if (QuorvinBehavior* b = mainBehavior.get()) b->SafelyDestroy();
    mainBehavior.reset();
    if (BehaviorManager* factory = BehaviorManager::behaviorManagerInstance.get())
        mainBehavior = factory->AddQuorvinBehavior(&gameObject(), personBehavior->Name.value_or(""),
                                                   personBehavior->Target.value_or(""), personBehavior->BooleanCondition,
                                                   personBehavior->HealthCondition);
    currentLeafBehavior = personBehavior;
}

Person::BehaviorRequest Person::Request(std::string name, std::string target, Schemas::HealthConditionType health) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = std::move(name);
    r->Target = std::move(target);
    r->HealthCondition = health;
    r->HealthConditionSpecified = health != Schemas::HealthConditionType::Healthy;
    return r;
}

std::string Person::MainBehaviorTarget() const {
    QuorvinBehavior* b = mainBehavior.get();
    return b ? b->target : std::string();
}

std::string Person::MainBehaviorName() const {
    QuorvinBehavior* b = mainBehavior.get();
    return b ? b->behaviorName : std::string();
}

std::string Person::CurrentLeafName() const {
    return currentLeafBehavior && currentLeafBehavior->Name ? *currentLeafBehavior->Name : kNoName;
}

const GameObject* Person::FastenedBeltSeat() const {
    return hasSeatBeltFastened && isSeated && currentSeat ? currentSeat->gameObject.get() : nullptr;
}

std::optional<engine::SeatBeltWearer::Hips> Person::BeltedHips() const {
    const engine::Transform* pelvis = transform().FindDirectChild("Bip001 Pelvis");
    const engine::Transform* left = pelvis ? pelvis->FindDirectChild("Bip001 L Thigh") : nullptr;
    const engine::Transform* right = pelvis ? pelvis->FindDirectChild("Bip001 R Thigh") : nullptr;
    if (!left || !right) return std::nullopt;
    return Hips{pelvis->position(), (left->position() - right->position()).magnitude()};
}

const engine::Handle<SimulationManager>& Person::runningManager_ = SimulationManager::simulationManagerInstance;

bool Person::AskGeneratedMission() {
    SimulationManager* sm = runningManager_.get();
    missionAskedOf_ = sm;
    generatedMission_ = dynamic_cast<SimulationManagerForMG*>(sm) != nullptr;
    return generatedMission_;
}

GameObject* Person::Player() {
    if (!userTransform) userTransform = world().FindWithTag("Player");
    return userTransform.get();
}

// ------------------------------------------------------------------ seat and aisle

void Person::AssignSeat(SeatRef seat) {
    if (currentSeat) {
        currentSeat->free = true;
        prevSeat = currentSeat;
    }
    currentSeat = std::move(seat);
    if (currentSeat) {
        currentSeat->free = false;
        if (GameObject* place = currentSeat->gameObject.get()) {
            transform().SetParent(&place->transform());
            return;
        }
    }
    GameObject* group = defaultParent.get();
    transform().SetParent(group ? &group->transform() : nullptr);
    if (!currentSeat) transform().SetRotation(Quaternion::Euler(0.0f, Utils::Heading(transform().rotation()), 0.0f));
}

bool Person::IsOnSeatBlock() const { return currentSeat && currentSeat->gameObject; }
bool Person::IsOnLeftSeat() const { return currentSeat && currentSeat->side == Schemas::SideType::Left; }
bool Person::IsOnRightSeat() const { return currentSeat && currentSeat->side == Schemas::SideType::Right; }
bool Person::IsOnCentralSeat() const { return currentSeat && currentSeat->side == Schemas::SideType::Central; }
bool Person::IsOnCentralSeatCloserToLeft() const {
    return IsOnCentralSeat() && plane && plane->IsSeatCloserToLeft(currentSeat.get());
}
bool Person::IsOnCentralSeatCloserToRight() const {
    return IsOnCentralSeat() && plane && plane->IsSeatCloserToRight(currentSeat.get());
}
bool Person::IsOnSeatNearOverwingExit(std::string_view target) const {
    return currentSeat && plane && plane->IsSeatOnOverwingExitBlock(currentSeat.get(), target);
}
SeatRef Person::GetSeatOnLeft() const {
    return currentSeat && plane ? plane->GetSeatOnLeft(currentSeat.get()) : SeatRef();
}
SeatRef Person::GetSeatOnRight() const {
    return currentSeat && plane ? plane->GetSeatOnRight(currentSeat.get()) : SeatRef();
}
SeatRef Person::GetSeatOnAisleNearOverwingExit(std::string_view target) const {
    return plane ? plane->GetSeatOnAisleNearOverwingExit(target) : SeatRef();
}
SeatRef Person::GetSeatOnAisleOnSide(std::string_view side, Aisle::AislePosition aislePosition) const {
    return plane ? plane->GetSeatOnAisleNearPositionAndOnSide(transform().position(), side, aislePosition) : SeatRef();
}
bool Person::IsNearbyAisleFree() const { return plane && plane->IsAisleNearSeatFree(currentSeat.get()); }
void Person::LockNearbyAisle() {
    if (plane) plane->LockAisleNearSeat(currentSeat.get(), this);
}
void Person::UnLockAisle() {
    if (plane && prevSeat) plane->UnlockAisleNearSeat(prevSeat.get(), this);
}

bool Person::IsFacedTowardsFront() const { return AngleToObjectBelow90(transform(), world().Find("AircraftFront")); }

bool Person::IsExitForward(std::string_view target) const {
    return !target.empty() && AngleToObjectBelow90(transform(), world().Find(target));
}

void Person::ListenUnusableExits(const std::vector<std::string>& exits) {
    for (auto& e : exits)
        if (!KnowsUnusable(e)) unusableExits.push_back(e);
}

bool Person::KnowsUnusable(std::string_view exit) const {
    return std::find(unusableExits.begin(), unusableExits.end(), exit) != unusableExits.end();
}
