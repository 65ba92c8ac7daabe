/*
 * Runs an exit slide from request to rest. Start finds the model's parts and turns the children of
 * "Seats" into sorted raft places. Update then waits for both deployingRequested and deployable,
 * and BeginDeploying launches the Deploy coroutine, which plays the animation and finally sets
 * deployed with the measured size. From then on Update calls RestOnGround each frame to tilt the
 * model to the terrain. The seat queries work on seatPlaces independently of deployment, and
 * taking a place is recorded in the place itself.
 */
#include "game/cabin/Slide.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/cabin/Door.h"
#include "game/cabin/RaftSeat.h"
#include "game/common/Utils.h"
#include "game/runtime/SimulationManager.h"

CABINDRILL_COMPONENT(Slide);

using engine::Vector3;

namespace {
bool EndsWithL(const std::string& s) { return !s.empty() && s.back() == 'L'; }

engine::GameObject* Child(engine::GameObject& parent, std::string_view name) {
    engine::Transform* t = parent.transform().FindDirectChild(name);
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

void Slide::Start() {
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    // Decoded now, into the clip cache: at its first deployment it would cost that frame a hitch.
    if (myAudioSource) engine::AudioClip::Load(kDeploymentSound);
    deployable = deployingRequested = deployed = false;
    free = true;
    prevAlphaX = 0.0f;
    // A name containing "Overwing" decides first and the door's flag second; with neither,
    // isOnWings keeps its value.
    if (gameObject().name().find("Overwing") != std::string::npos)
        isOnWings = true;
    else if (Door* door = gameObject().GetComponent<Door>())
        isOnWings = door->isOnWings;
    // Without a model slideAnimator is not looked up here, and Update does nothing while it is
    // null.
    if (!slideGameObject) return;
    slideAnimator = slideGameObject->GetComponent<engine::Animator>();
    slideCollider = Child(*slideGameObject, "SlideCollider");
    FindSeatPlaces();
}

void Slide::FindSeatPlaces() {
    engine::GameObject* seats = Child(*slideGameObject, "Seats");
    if (!seats) return;
    for (engine::Transform* t : seats->transform().children()) {
        engine::GameObject& place = t->gameObject();
        auto parsed = RaftSeat::ParsePlaceName(place.name());
        if (!parsed) {
            engine::Debug::LogError("Slide " + gameObject().name() + ": raft place '" + place.name() +
                                    "' is not named by a row in two digits and a column A to M; it is left out");
            continue;
        }
        auto* seat = place.AddComponent<RaftSeat>();
        seat->myGameObject = &place;
        seat->row = parsed->row;
        seat->column = parsed->column;
        seatPlaces.emplace_back(seat);
    }
    // Rows from 1 up, then the places of row 0, which the scenes are not meant to have
    // but which must not be lost; ties keep the children's order.
    auto key = [](const engine::Handle<RaftSeat>& s) {
        // Row 0 is given the largest key so that it sorts last: 00A, 02B, 01C, 01A become 01A,
        // 01C, 02B, 00A. GetFirstFreeSeat relies on this order, and Closest uses it to settle
        // ties.
        return std::pair<int, int>(s->row == 0 ? INT_MAX : s->row, int(s->column));
    };
    std::stable_sort(seatPlaces.begin(), seatPlaces.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

void Slide::Update() {
    if (!slideAnimator) return;
    if (deployed) {
        RestOnGround();
    } else if (deployingRequested && deployable && !isDeploying) {
        BeginDeploying();
    }
}

void Slide::RestOnGround() {
    // The place scene of a generated mission arrives after the slide has started.
    if (!terrain) terrain = engine::World::Current().Find("TerrainAttachedObjects");
    // The width is measured at the end of Deploy; while it is zero there is nothing to divide by
    // and the slide keeps its angle.
    if (!terrain || slideWidth <= 0.0f) return;
    // The slide is treated as the long side of a right triangle whose height is the drop to the
    // ground. With slideY 3, terrain at 0 and a width of 5, the sine is (3 - 0.5) / 5 = 0.5, a
    // tilt of about 0.524 radians or 30 degrees.
    float sine = (slideY - slideHeight - terrain->transform().position().y) / slideWidth;
    // The clamp matters when the drop exceeds the width: asin outside -1 to 1 gives NaN, which
    // would then stay in prevAlphaX.
    float wanted = std::asin(std::clamp(sine, -1.0f, 1.0f));
    float change = wanted - prevAlphaX;
    if (std::fabs(change) <= kMinTiltChange) return;
    // Only an increase is capped. Going from level to 0.5236 radians takes 105 frames at 0.005
    // each, while a decrease is applied in full at once.
    change = std::min(change, kMaxTiltRise);
    slideGameObject->transform().Rotate(Vector3::right(), change * engine::Mathf::Rad2Deg, engine::Space::Self);
    // This adds up the tilt actually applied, not the tilt wanted, so a capped remainder is picked
    // up in the following frames.
    prevAlphaX += change;
}

void Slide::BeginDeploying() {
    isDeploying = true;
    auto manager = SimulationManager::simulationManagerInstance;
    bool onWater = manager && manager->evacuationIsOnWater;
    // On water the raft barriers are switched on and the model's own collider is left as it is; on
    // land that collider is enabled instead.
    if (onWater) {
        if (engine::GameObject* barriers = Child(gameObject(), "RaftBarriers")) barriers->SetActive(true);
    } else if (auto* collider = slideGameObject->GetComponent<engine::Collider>()) {
        collider->SetEnabled(true);
    }
    if (manager) {
        manager->EnqueueRuntimeEvent(slideGameObject.get(), "waiting to deploy slide", std::string(), false);
        // Deploy enqueues the same event text with false once the slide is fully out.
        manager->EnqueueRuntimeEvent(slideGameObject.get(), "slide deploying", std::string(), true);
    }
    StartCoroutine(Deploy());
}

void Slide::PlayDeploymentSound() {
    if (!myAudioSource) return;
    myAudioSource->SetLoop(false);
    myAudioSource->SetClip(engine::AudioClip::Load(kDeploymentSound));
    myAudioSource->Play();
}

// Runs as a coroutine across many frames. An overwing exit with a pre-slide child first animates
// that part and waits kPreSlideSeconds, playing the sound for it and again for the main slide.
engine::Routine Slide::Deploy() {
    if (isOnWings) {
        const std::string& name = gameObject().name();
        // The side comes from the object's name, ending in L or containing "Left"; other names use
        // the right pre-slide.
        bool left = EndsWithL(name) || name.find("Left") != std::string::npos;
        if (engine::GameObject* pre = Child(gameObject(), left ? "SlidePreLeft" : "SlidePreRight")) {
            if (auto* r = pre->GetComponent<engine::Renderer>()) r->SetEnabled(true);
            if (auto* a = pre->GetComponent<engine::Animator>()) a->SetTrigger("StartDeploy");
            PlayDeploymentSound();
            co_await engine::WaitForSeconds(kPreSlideSeconds);
        }
    }
    if (slideAnimator) slideAnimator->SetTrigger("StartDeploy");
    PlayDeploymentSound();
    while (true) {
        // The animator's state decides when deployment is over, not a fixed time, so deployed can
        // follow the state by about one poll interval.
        if (slideAnimator && slideAnimator->GetCurrentAnimatorStateInfo(0).IsName("SlideFullyDeployed")) break;
        co_await engine::WaitForSeconds(kDeployPollSeconds);
    }
    deployed = true;
    if (slideCollider) slideCollider->SetActive(true);
    // Width and height are taken only now, because the animation may change them. There is no wait
    // after deployed is set, so Update doesn't see it before these values are filled in.
    if (auto* r = slideGameObject->GetComponent<engine::Renderer>()) slideWidth = r->bounds().size().x;
    slideY = slideGameObject->transform().position().y;
    if (auto manager = SimulationManager::simulationManagerInstance)
        manager->EnqueueRuntimeEvent(slideGameObject.get(), "slide deploying", std::string(), false);
}

RaftSeat* Slide::GetFirstFreeSeat(bool isUser) const {
    for (const auto& s : seatPlaces)
        if (s && s->free && (isUser || !s->occupiedByUser)) return s.get();
    return nullptr;
}

// Scans the places for the smallest floor distance, skipping dead handles. The strict comparison
// keeps the earlier place on a tie, and the result is null when no place qualifies.
RaftSeat* Slide::Closest(Vector3 position, bool freeOnly) const {
    RaftSeat* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& s : seatPlaces) {
        if (!s || !s->myGameObject || (freeOnly && !s->free)) continue;
        float d = Utils::FloorDistance(position, s->myGameObject->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = s.get();
        }
    }
    return best;
}

RaftSeat* Slide::GetCloserFreeSeat(Vector3 position) const { return Closest(position, true); }

RaftSeat* Slide::GetAndLockCloserFreeSeat(Vector3 position) {
    RaftSeat* seat = Closest(position, true);
    if (!seat) return nullptr;
    seat->free = false;
    // Turning the trigger off also makes RaftSeat ignore later enter and exit events for this
    // place.
    if (auto* c = seat->gameObject().GetComponent<engine::Collider>()) c->isTrigger = false;
    return seat;
}

bool Slide::IsCloserSeatFree(Vector3 position) const {
    RaftSeat* nearest = Closest(position, false);
    // With no places at all the answer is false, so true means that a nearest place exists.
    return nearest && nearest->free;
}
