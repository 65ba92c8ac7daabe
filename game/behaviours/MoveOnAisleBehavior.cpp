/*
 * Walks a person along the cabin to the "AislePlace" of the target exit, queuing behind whoever is
 * in the way. One Update takes the destination and calculates the path, the next applies it, and
 * later ones test for arrival, look around from time to time and then either stand or walk.
 * DetectCollisions leaves its verdict in stopped and shouldReduceRadius, which the frames up to
 * the next check act on. The navigation agent moves the body, while its rotation comes from the
 * animator or, with that switched off, from the agent. The crouched walk combines the same parts
 * in an Update of its own, with other speeds and detection spheres.
 */
#include "game/behaviours/MoveOnAisleBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/CachedFind.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/CrewAtExitBehaviors.h"
#include "game/behaviours/FloorLevelDoorBehaviors.h"
#include "game/behaviours/StepOnAisleBehavior.h"
#include "game/cabin/Aisle.h"
#include "game/common/LayerCensus.h"
#include "game/common/Utils.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Person.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(MoveOnAisleBehavior);
CABINDRILL_BEHAVIOR(MoveOnAisleBentDownBehavior);

using engine::Vector3;

namespace {

// The first door-area zone (no particular aisle) among the zones the person stands in.
const Aisle* FullWidthZone(const Person& p) {
    for (auto& h : p.currentAisles)
        if (const Aisle* a = h.get(); a && a->aislePosition == Aisle::AislePosition::FullWidth) return a;
    return nullptr;
}

// Whether the zone's box, seen from above, contains the point.
bool ZoneContains(const Aisle& zone, Vector3 p) {
    const auto* box = zone.gameObject().GetComponent<engine::BoxCollider>();
    // A zone without a box contains nothing.
    if (!box) return false;
    const engine::Transform& t = zone.transform();
    Vector3 c = t.TransformPoint(box->center);
    Vector3 s = t.lossyScale();
    // The half extents lie along the world axes: a size of 2 at scale 1.5 gives 1.5 to either side
    // of the centre. The absolute value keeps a mirrored scale from making them negative.
    Vector3 half(std::abs(box->size->x * s.x) / 2, 0, std::abs(box->size->z * s.z) / 2);
    return std::abs(p.x - c.x) <= half.x && std::abs(p.z - c.z) <= half.z;
}

// Takes the ends in either order: 5 lies between 8 and 3. A value equal to an end does not count.
bool StrictlyBetween(float v, float a, float b) { return (v > a && v < b) || (v > b && v < a); }

// The exit a crew member's running behaviour of type B holds. Read from the behaviour, not
// the request: a step of a complex behaviour names it only as "ParentTarget".
template <class B>
bool Holds(const CrewMember& crew, const std::string& exit) {
    const B* b = crew.gameObject().GetComponent<B>();
    // A behaviour already asked to go no longer holds its exit.
    return b && !b->destroyRequested() && b->target == exit;
}

}  // namespace

// From one pass over the components rather than one per kind. The casts are the engine's,
// remembered by concrete type (a person has three bases to search).
MoveOnAisleBehavior::KindsMet& MoveOnAisleBehavior::Met(engine::GameObject& go) {
    // The address picks the entry; the handle then tells the object from one made since where
    // a destroyed one stood.
    for (KindsMet& m : kindsMet_)
        if (m.at == &go && m.object.get() == &go && m.components == go.componentsRevision()) return m;
    using engine::detail::ComponentAs;
    PersonKinds k;
    for (const auto& c : go.components()) {
        // Components that are no person are passed over after one cast instead of three more.
        if (!ComponentAs<Person>(c.get())) continue;
        if (!k.user) k.user = ComponentAs<UserPassenger>(c.get());
        if (!k.passenger) k.passenger = ComponentAs<Passenger>(c.get());
        if (!k.crew) k.crew = ComponentAs<CrewMember>(c.get());
    }
    // Entries are replaced in turn, so a reference returned by Met may describe another object
    // after the next call. Use it up before calling Met again.
    KindsMet& m = kindsMet_[nextKindsMet_];
    // Replaces the whole entry, so the obstacle and walk remembered for its former object are
    // forgotten too.
    m = {&go, &go, go.componentsRevision(), k};
    nextKindsMet_ = (nextKindsMet_ + 1) % kindsMet_.size();
    return m;
}

MoveOnAisleBehavior::PersonKinds MoveOnAisleBehavior::KindsOn(engine::GameObject& go) { return Met(go).kinds; }

void MoveOnAisleBehavior::Start() {
    user = world().FindWithTag("Player");
    collidedPassengers.clear();
    collidedCrewMembers.clear();
    collidedStepCubes.clear();
    obstacle = gameObject().GetComponent<engine::NavMeshObstacle>();
    // A standing person is an obstacle, a walking one an agent. EndWalk swaps them back, and
    // IsStoppedByPerson reads the obstacle to tell who is standing.
    if (engine::NavMeshObstacle* o = obstacle.get()) o->SetEnabled(false);
    myPerson = OwnerPerson();
    myPassenger = dynamic_cast<Passenger*>(myPerson.get());
    agent = gameObject().GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->SetEnabled(true);
        a->radius = 0.2f;
        // The animator's root rotation turns the body through OnAnimatorMove; Update hands turning
        // to the agent while the animator is off.
        a->updateRotation = false;
        a->speed = 0.0f;
    }
    engine::GameObject* exit = target.empty() ? nullptr : world().Find(target);
    engine::Transform* place = exit ? exit->transform().FindDirectChild("AislePlace") : nullptr;
    targetDestination = place ? &place->gameObject() : nullptr;
    path = engine::NavMeshPath();
    pathToApply = false;
    myAnimator = AnimatorOn(gameObject());
    if (engine::Animator* a = myAnimator.get()) {
        a->SetBool("OnSeatBlock", false);
        a->SetInteger("IdleVariant", 0);
    }
    locomotion = std::make_unique<QuorvinLocomotion>(myAnimator.get());
    locomotion->Stop();
    // Makes a check overdue from the start. ApplyPath runs the first one itself and restarts the
    // clock.
    detectCollisionTime = std::numeric_limits<float>::max();
    movingSphereSize = 0.25f;
    stoppedSphereSize = 0.4f;
    // Captures nothing and looks up the walk on the person asked about, so it does not matter
    // which walker installed it last. A walk that is ending reports no destination.
    RuntimeLinks::aisleWalkDestination = [](const engine::GameObject& person) -> std::optional<Vector3> {
        auto* walk = person.GetComponent<MoveOnAisleBehavior>();
        engine::GameObject* d = walk && !walk->destroyRequested() ? walk->targetDestination.get() : nullptr;
        if (!d) return std::nullopt;
        return d->transform().position();
    };
}

// Luggage is tested before the vest, so a passenger with both goes at the luggage pace. Someone
// who is no passenger, such as crew, gets the last profile.
MoveOnAisleBehavior::SpeedProfile MoveOnAisleBehavior::Profile() const {
    const Passenger* p = myPassenger.get();
    if (p && p->hasLuggage) return {0.1f, 0.1f, 0.4f};
    if (p && p->hasInflatedLiveVest) return {0.5f, 0.5f, 1.7f};
    return {0.8f, 1.5f, 3.4f};
}

// Without a player the distance is 0, which counts as close by: checks keep their shortest period.
float MoveOnAisleBehavior::PlayerDistance() const {
    const engine::GameObject* u = user.get();
    return u ? Utils::FloorDistance(u->transform().position(), transform().position()) : 0.0f;
}

bool MoveOnAisleBehavior::AgentStopping() const {
    const engine::NavMeshAgent* a = agent.get();
    return a && a->remainingDistance() <= a->stoppingDistance;
}

bool MoveOnAisleBehavior::AgentDone() const {
    const engine::NavMeshAgent* a = agent.get();
    // While a path is still being worked out the remaining distance says nothing yet, and trusting
    // it could end the walk before it began.
    return a && !a->pathPending() && AgentStopping();
}

// Returns true on the frame that takes the destination, which ends that Update. The path
// calculated here is handed to the agent by ApplyPath on the next one.
bool MoveOnAisleBehavior::TakeDestination() {
    if (currentDestination) return false;
    currentDestination = targetDestination;
    if (engine::GameObject* d = currentDestination.get()) {
        if (engine::NavMeshAgent* a = agent.get()) a->CalculatePath(d->transform().position(), path);
        pathToApply = true;
    }
    return true;
}

bool MoveOnAisleBehavior::ApplyPath() {
    if (!pathToApply) return false;
    if (engine::NavMeshAgent* a = agent.get()) a->SetPath(path);
    pathToApply = false;
    if (engine::Animator* a = myAnimator.get()) a->SetEnabled(true);
    // Looks around at once, so stopped is known before the first step instead of half a second
    // into the walk.
    detectCollisionTime = 0.0f;
    DetectCollisions();
    return true;
}

// Called on arrival and again from SafelyDestroy, so it must bear running twice. locomotion is
// tested because it does not exist before Start.
void MoveOnAisleBehavior::EndWalk() {
    if (engine::Animator* a = myAnimator.get()) a->SetEnabled(true);
    if (locomotion) locomotion->Stop();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->radius = 0.2f;
        a->speed = 1.5f;
        // The agent goes off before the obstacle comes on, so one body is not both at the same
        // time.
        a->SetEnabled(false);
    }
    if (engine::NavMeshObstacle* o = obstacle.get()) o->SetEnabled(true);
}

bool MoveOnAisleBehavior::Arrive() {
    engine::NavMeshAgent* a = agent.get();
    if (!a || !a->enabled() || !AgentDone()) return false;
    // Comes before OnArrival because it switches the animator back on, which may have been off far
    // from the player.
    EndWalk();
    if (engine::Animator* anim = myAnimator.get()) OnArrival(*anim);
    completed = true;
    return true;
}

void MoveOnAisleBehavior::OnArrival(engine::Animator& animator) {
    animator.SetInteger("IdleVariant", 0);
    animator.CrossFade("Locomotion.Idle", 0.0f);
}

void MoveOnAisleBehavior::TickCollisionCheck(float d) {
    detectCollisionTime += engine::Time::deltaTime();
    // The period is never below half a second: nothing to work out before then.
    if (!(detectCollisionTime > 0.5f)) return;
    // Far from the player the check runs less often; without a culling distance (0) it
    // keeps the half-second period rather than never running again.
    float range = NoAnimDistance();
    // Grows with the logarithm of the distance: with a range of 5 and the player 50 away, ln 50 is
    // about 3.91 and the period 0.78 s. Up to a distance of 1 the logarithm is not positive, so
    // the half second applies.
    float interval = range > 0.0f && d > 1.0f ? std::max(0.5f, std::log(d) / range) : 0.5f;
    if (detectCollisionTime > interval) {
        detectCollisionTime = 0.0f;
        DetectCollisions();
    }
}

void MoveOnAisleBehavior::ShrinkRadius(float by) {
    if (engine::NavMeshAgent* a = agent.get()) a->radius = std::max(kMinimumRadius, a->radius - by);
}

void MoveOnAisleBehavior::Squeeze(float step, float floor) {
    engine::NavMeshAgent* a = agent.get();
    // The floor given decides whether another step is taken, not how far that step goes;
    // kMinimumRadius bounds the result. The radius shrinks frame by frame, from 0.2 to 0.17 with a
    // step of 0.03, until DetectCollisions resets it.
    if (!shouldReduceRadius || !a || a->radius <= floor) return;
    ShrinkRadius(step);
    a->speed = std::min(a->speed, 1.6f);
}

float MoveOnAisleBehavior::AngleToDestination() const {
    const engine::GameObject* d = currentDestination.get();
    if (!d) return 0.0f;
    // Somebody waiting in a queue mostly stands and faces as the frame before.
    const engine::Transform& body = transform();
    Vector3 from = body.position(), goal = d->transform().position();
    engine::Quaternion facing = body.rotation();
    AngleAsked& last = angleAsked_;
    // Compared bit for bit, so the remembered angle is reused only for identical input and is what
    // a new calculation would give.
    if (!last.known || !engine::SameBits(from, last.from) || !engine::SameBits(facing, last.facing) ||
        !engine::SameBits(goal, last.goal))
        last = {true, from, facing, goal, SignedAngleTo(body, goal)};
    return last.angle;
}

void MoveOnAisleBehavior::LimitedTurn(float c) {
    float dt = engine::Time::deltaTime();
    // An angle too large for one frame is replaced by a turn at a random 90 to 180 degrees per
    // second. In a 0.02 s frame the limit is 3.6 degrees: 50 becomes something from 1.8 to 3.6,
    // while 2 is turned in full.
    if (c > 180.0f * dt) c = engine::Random::Range(90.0f, 180.0f) * dt;
    else if (c < -180.0f * dt) c = -engine::Random::Range(90.0f, 180.0f) * dt;
    transform().Rotate(Vector3::up(), c, engine::Space::World);
}

void MoveOnAisleBehavior::StandStill(bool turnOnlyAboveThirty) {
    engine::NavMeshAgent* a = agent.get();
    engine::Animator* anim = myAnimator.get();
    if (a) {
        a->speed = 0.0f;
        // In a door area somebody held up within 0.7 of the goal may count as arrived, so a crowd
        // at the exit need not reach the exact spot. Walk sets the distance back to 0.2.
        if (Person* p = myPerson.get(); p && FullWidthZone(*p)) a->stoppingDistance = 0.7f;
    }
    // Update passes this to the agent right afterwards; an old value would push the standing
    // person on.
    desiredVelocity = Vector3::zero();
    locomotion->Do(0.0f, 0.0f);
    float c = AngleToDestination();
    bool animated = anim && anim->enabled();
    // The upright walk tolerates up to thirty degrees and idles instead; the crouched one corrects
    // any angle. With the animator on, the angle goes to the locomotion, otherwise the body is
    // rotated directly.
    if (!turnOnlyAboveThirty || std::abs(c) > 30.0f) {
        if (animated) locomotion->Do(0.0f, c);
        else LimitedTurn(c);
    } else if (animated) {
        anim->SetInteger(kIdleVariantId, engine::Random::Range(-1, 8));
    }
}

void MoveOnAisleBehavior::Walk() {
    engine::NavMeshAgent* a = agent.get();
    engine::Animator* anim = myAnimator.get();
    if (!a) return;
    a->stoppingDistance = 0.2f;
    if (anim) anim->SetInteger(kIdleVariantId, 0);
    SpeedProfile profile = Profile();
    // The minimum is applied before the acceleration, so someone starting from 0 does not creep.
    // With minimum 0.5, acceleration 0.5 and maximum 1.7, the first 0.02 s frame gives 0.51.
    a->speed = std::min(std::max(a->speed, profile.minimum) + engine::Time::deltaTime() * profile.acceleration,
                        profile.maximum);
    desiredVelocity = a->desiredVelocity();
    float s = desiredVelocity.magnitude();
    Vector3 local = transform().InverseTransformDirection(desiredVelocity.normalized()).normalized();
    // The angle between the facing and the wanted direction, in degrees: 0 is straight ahead, and
    // equal parts of local x and z give 45.
    float direction = std::atan2(local.x, local.z) * 180.0f / 3.14159f;
    bool animated = anim && anim->enabled();
    // Above 1.6 the person turns while moving, up to 90 degrees to either side. At or below it
    // they go straight within 40 degrees and otherwise halt to turn on the spot: a direction of 60
    // is steered at speed 2 but stops a walker at 1.2.
    if (s > 1.6f && direction >= -90.0f && direction <= 90.0f) {
        locomotion->Do(s, direction);
    } else if (s <= 1.6f && direction >= -40.0f && direction <= 40.0f) {
        if (animated) locomotion->Do(s, 0.0f);
    } else {
        // Zeroing the agent's speed makes the next walking frame start again from the profile's
        // minimum.
        a->speed = 0.0f;
        desiredVelocity = Vector3::zero();
        if (animated) locomotion->Do(0.0f, direction);
        else transform().Rotate(Vector3::up(), direction, engine::Space::World);
    }
    // Walking narrows the person a little each frame: from 0.2 to 0.15 after 25 frames, unless
    // kMinimumRadius ends it sooner. The next check restores 0.2.
    ShrinkRadius(0.002f);
}

void MoveOnAisleBehavior::Update() {
    // The order matters: each of these ends the frame when it has done something, and arrival is
    // not judged before the path has been applied.
    if (TakeDestination() || ApplyPath() || Arrive()) return;
    float d = PlayerDistance();
    TickCollisionCheck(d);
    Squeeze(0.03f, 0.05f);
    engine::Animator* anim = myAnimator.get();
    engine::NavMeshAgent* a = agent.get();
    if (anim && a) {
        // A running transition is allowed to finish first, so the pose does not freeze half way
        // through a blend.
        bool cull = d > NoAnimDistance() && !anim->IsInTransition(0);
        anim->SetEnabled(!cull);
        // With the animator off no root rotation arrives, so the agent has to turn the body.
        a->updateRotation = cull;
    }
    if (stopped) StandStill(true);
    else Walk();
    // Comes last because StandStill and Walk have just decided the velocity.
    if (a) a->SetVelocity(desiredVelocity);
}

// Takes the rotation alone from the animation; the position stays with the agent.
void MoveOnAisleBehavior::OnAnimatorMove(engine::Animator& animator) { transform().SetRotation(animator.rootRotation()); }

void MoveOnAisleBehavior::DetectCollisions() {
    if (engine::NavMeshAgent* a = agent.get()) a->radius = 0.2f;
    collidedPassengers.clear();
    collidedCrewMembers.clear();
    collidedStepCubes.clear();
    hitByUser = false;
    Person* me = myPerson.get();
    // Only people and step cubes count: the cabin's seats, walls and zones fill the sphere
    // besides, and asking their layers too would only test them to pass them over.
    std::uint32_t layers = LayerCensus<Person>::Mask() | StepOnAisleBehavior::CubeLayers();
    // Every walker checks twice a second; the template is found by name again only once names change.
    static engine::CachedFind findCube("StepCube");
    if (const engine::GameObject* cube = findCube(world())) layers |= engine::Layers::Bit(cube->layer());
    // The sphere depends on the verdict of the check before. Upright, a collider 0.3 from the
    // centre does not stop a moving person but keeps a stopped one waiting, so the verdict does
    // not flicker at the edge.
    engine::Physics().OverlapSphere(transform().position() + Vector3::up(), stopped ? stoppedSphereSize : movingSphereSize,
                                    layers, collidedObjects);
    bool generated = Person::InGeneratedMission();
    for (auto& h : collidedObjects) {
        engine::Collider* c = h.get();
        if (!c) continue;
        engine::GameObject& go = c->gameObject();
        PersonKinds kinds = KindsOn(go);
        // The player is asked about first, so one who is also a passenger does not land among the
        // ordinary passengers.
        if (auto* up = kinds.user) {
            if (up == me) continue;
            // In generated missions word of unusable exits spreads here, from the walker to the
            // people it comes near.
            if (generated && me) up->ListenUnusableExits(me->unusableExits);
            // A seated player is not in the way, unless the seat is in row 0.
            hitByUser = !up->currentSeat || up->currentSeat->row == 0;
        } else if (auto* p = kinds.passenger) {
            if (p == me) continue;
            if (generated && me) p->ListenUnusableExits(me->unusableExits);
            collidedPassengers.emplace_back(p);
        } else if (auto* crew = kinds.crew) {
            if (crew != me) collidedCrewMembers.emplace_back(crew);
        } else if (go.name().find("StepCube") != std::string::npos) {
            collidedStepCubes.emplace_back(&go);
        }
    }
    // Cleared before the tests because IsStoppedByPerson may set it.
    shouldReduceRadius = false;
    // The first test that says stop ends the chain, so people after it are not examined for
    // squeezing past.
    stopped = IsStoppedByUser() || IsStoppedByOtherPassenger() || IsStoppedByCrewMember() || IsStoppedByStepCube();
}

bool MoveOnAisleBehavior::IsStoppedByUser() {
    const engine::GameObject* u = user.get();
    const engine::GameObject* d = targetDestination.get();
    if (!hitByUser || !u || !d) return false;
    Vector3 goal = d->transform().position();
    // The player must be nearer the goal by more than 0.1: with the walker 3 away, a player at
    // 2.95 does not stop them, one at 2.8 does.
    return Utils::FloorDistance(transform().position(), goal) - Utils::FloorDistance(u->transform().position(), goal) >
           0.1f;
}

bool MoveOnAisleBehavior::IsStoppedByOtherPassenger() {
    for (auto& h : collidedPassengers)
        if (Passenger* p = h.get(); p && IsStoppedByPerson(*p)) return true;
    return false;
}

bool MoveOnAisleBehavior::IsStoppedByCrewMember() {
    const engine::GameObject* d = currentDestination.get();
    for (auto& h : collidedCrewMembers) {
        CrewMember* crew = h.get();
        if (!crew || !crew->currentLeafBehavior) continue;
        const std::string name = crew->currentLeafBehavior->Name.value_or("");
        if (name.empty()) continue;
        bool holdsThisExit = (name == "BlockExit" && Holds<BlockExitBehavior>(*crew, target)) ||
                             (name == "StandBack" && Holds<StandBackBehavior>(*crew, target)) ||
                             (name == "OpenFloorLevelDoor" && Holds<OpenFloorLevelDoorBehavior>(*crew, target));
        // The first crew member found waiting or holding this exit settles the answer either way:
        // the walker stops if that person is nearer the goal and is otherwise not held up by crew.
        if (name == "Wait" || holdsThisExit) {
            if (!d) return false;
            Vector3 goal = d->transform().position();
            return Utils::FloorDistance(crew->transform().position(), goal) <
                   Utils::FloorDistance(transform().position(), goal);
        }
        // Crew on the move are judged like any other walker.
        if (name == "MoveOnAisle" && IsStoppedByPerson(*crew)) return true;
    }
    return false;
}

bool MoveOnAisleBehavior::IsStoppedByStepCube() {
    const engine::GameObject* d = targetDestination.get();
    if (!d) return false;
    Vector3 goal = d->transform().position();
    float mine = Utils::FloorDistance(transform().position(), goal);
    // A cube blocks when it lies nearer the goal than the walker; one already being removed no
    // longer counts.
    for (auto& h : collidedStepCubes)
        if (engine::GameObject* cube = h.get(); cube && !cube->destroyRequested() &&
                                                Utils::FloorDistance(cube->transform().position(), goal) < mine)
            return true;
    return false;
}

bool MoveOnAisleBehavior::IsStoppedByPerson(Person& other) {
    if (other.currentSeat) return false;
    // Nothing below calls Met again, so the reference stays good to the end.
    KindsMet& met = Met(other.gameObject());
    if (!met.bodyKnown) {
        met.obstacle = other.gameObject().GetComponent<engine::NavMeshObstacle>();
        met.walk = other.gameObject().GetComponent<MoveOnAisleBehavior>();
        met.bodyKnown = true;
    }
    bool standing = met.obstacle && met.obstacle->enabled();
    MoveOnAisleBehavior* walk = met.walk;
    // Clears the local pointer, not the remembered one.
    if (walk && walk->destroyRequested()) walk = nullptr;
    if (!standing && !walk) return false;
    // Somebody standing, or without a destination yet, cannot make way in turn, so it matters only
    // whether they are in this walker's way.
    if (standing || !walk->currentDestination) return IsPersonOnMyWay(*this, other);
    bool mine = IsPersonOnMyWay(*this, other);
    if (!mine) return false;
    const Person* me = myPerson.get();
    // Two people heading towards each other are each in the other's way: one at z 2 going to 10
    // meets one at 6 going to 0. If both stopped they would wait for each other forever, so both
    // go on and grow thinner.
    if (me && IsPersonOnMyWay(*walk, *me)) {
        shouldReduceRadius = true;
        return false;
    }
    return true;
}

bool MoveOnAisleBehavior::IsPersonOnMyWay(const MoveOnAisleBehavior& walker, const Person& other) {
    const engine::GameObject* d = walker.currentDestination.get();
    if (!d) return false;
    Vector3 goal = d->transform().position();
    Vector3 w = walker.transform().position();
    Vector3 p = other.transform().position();
    // Order along z comes first: with the walker at 2 and the goal at 10, a person at 6 is in the
    // way and one level with the walker is not.
    if (StrictlyBetween(p.z, goal.z, w.z)) return true;
    const Person* me = walker.myPerson.get();
    const Aisle* zone = me ? FullWidthZone(*me) : nullptr;
    // In a door area people also cross sideways, so x counts too, provided the goal lies in the
    // zone the walker stands in.
    return zone && ZoneContains(*zone, goal) && StrictlyBetween(p.x, goal.x, w.x);
}

void MoveOnAisleBehavior::SafelyDestroy() {
    // Comes first because it switches the animator on, which the fade to idle below needs.
    EndWalk();
    if (engine::Animator* a = myAnimator.get()) {
        a->SetInteger("IdleVariant", 0);
        a->CrossFade("Locomotion.Idle", 0.0f);
    }
    if (engine::NavMeshAgent* a = agent.get()) a->stoppingDistance = 0.15f;
    QuorvinBehavior::SafelyDestroy();
}

// --- the crouched walk

MoveOnAisleBehavior::SpeedProfile MoveOnAisleBentDownBehavior::Profile() const {
    // An inflated vest makes no difference to the crouched pace, unlike the upright one.
    const Passenger* p = myPassenger.get();
    if (p && p->hasLuggage) return {0.2f, 0.5f, 0.75f};
    return {0.2f, 1.5f, 1.5f};
}

// Lowers the flag and leaves getting up to the animator; the fade to idle follows in
// SafelyDestroy.
void MoveOnAisleBentDownBehavior::OnArrival(engine::Animator& animator) { animator.SetBool("BentDown", false); }

void MoveOnAisleBentDownBehavior::Update() {
    Person* p = myPerson.get();
    engine::Animator* anim = myAnimator.get();
    engine::NavMeshAgent* a = agent.get();
    if (!currentDestination) {
        TakeDestination();
        engine::GameObject* d = currentDestination.get();
        // Decided once, as the destination is taken: a goal within one unit is walked to upright.
        if (d && p && Utils::FloorDistance(transform().position(), d->transform().position()) > 1.0f) {
            if (anim) anim->SetBool("BentDown", true);
            p->isBentDown = true;
        }
        return;
    }
    if (ApplyPath() || Arrive() || !p || !anim || !a) return;
    const engine::GameObject* d = currentDestination.get();
    // From here on the person gets up. The destination needs no test, since the branch above
    // returns while there is none.
    if (Utils::FloorDistance(transform().position(), d->transform().position()) <= 1.0f) {
        anim->SetEnabled(true);
        anim->SetBool("BentDown", false);
        p->isBentDown = false;
        // Stands still until the animator has left the crouched walk, so the body does not slide
        // along while rising.
        if (InState(*anim, "WalkBentDown")) {
            a->speed = 0.0f;
            locomotion->Do(0.0f, 0.0f);
            return;
        }
        movingSphereSize = 0.25f;
        stoppedSphereSize = 0.4f;
        a->updateRotation = false;
    } else {
        // The crouch has been asked for but the animator is not in it yet, so the person waits
        // before setting off.
        if (p->isBentDown && !InState(*anim, "WalkBentDown")) return;
        // Crouched people keep a wider distance; the upright sizes come back near the goal.
        movingSphereSize = 0.8f;
        stoppedSphereSize = 1.0f;
        a->updateRotation = true;
    }
    float playerDistance = PlayerDistance();
    TickCollisionCheck(playerDistance);
    Squeeze(0.04f, 0.04f);
    // Once the person is getting up the animator stays on, however far the player is, so that the
    // movement can play.
    if (p->isBentDown) anim->SetEnabled(!(playerDistance > NoAnimDistance() && !anim->IsInTransition(0)));
    if (stopped) StandStill(false);
    else Walk();
    a->SetVelocity(desiredVelocity);
}

void MoveOnAisleBentDownBehavior::LateUpdate() {
    engine::Animator* anim = myAnimator.get();
    // With the animator off StandStill has already turned the body through LimitedTurn, and doing
    // it here too would turn it twice in one frame. With it on, StandStill only passes the angle
    // to the locomotion.
    if (!stopped || !anim || !anim->enabled() || !InState(*anim, "WalkBentDown")) return;
    LimitedTurn(AngleToDestination());
}

void MoveOnAisleBentDownBehavior::SafelyDestroy() {
    // Lowered before the base class fades to idle, so the animator is not still being asked to
    // crouch.
    if (engine::Animator* a = myAnimator.get()) a->SetBool("BentDown", false);
    MoveOnAisleBehavior::SafelyDestroy();
}
