/*
 * Turns the settling value yOffset into the height of the ground and the bending of gears and
 * engines. Init must run first to find the scene's objects by name; Update does nothing before
 * that or while simulationStarted is false. Without damage, Update stops at once on land, while on
 * water it breaks the gears and goes on until yOffset is 1. With damage it starts two routines
 * once: GearFailure, which collapses the gears and later clears simulationStarted, and
 * DamageSequence, which moves the broken parts by its own clock.
 */
#include "game/effects/PlaneAnimator.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "game/common/Utility.h"
#include "game/effects/DamageManager.h"
#include "game/effects/EffectsScenario.h"
#include "engine/core/RunState.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;

CABINDRILL_COMPONENT(PlaneAnimator);

engine::Handle<PlaneAnimator> PlaneAnimator::instance;
bool PlaneAnimator::simulationStarted = false;
// The flag is static and would outlive a run, so it is cleared at the start of a new one.
static const bool startResetPerRun = engine::RunState::OnNewRun([] { PlaneAnimator::simulationStarted = false; });

namespace {
constexpr float kGearSeconds = 8.0f;
constexpr float kDamageSeconds = 3.0f;
constexpr float kWaterBelowFloor = 0.5f;

float Smooth(float p) { return Mathf::SmoothStep(0.0f, 1.0f, p); }

// Normalised linear blend of two rotations.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    // A quaternion and its negative are the same rotation; flipping the sign makes the blend take
    // the shorter way round.
    if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
        .normalized();
}

// A missing object counts as height 0.
float Height(const engine::Handle<engine::GameObject>& go) { return go ? go->transform().position().y : 0.0f; }

bool HaveDamages() { return DamageManager::instance && DamageManager::instance->HaveDamages(); }

engine::GameObject* FindNamed(const char* name) { return engine::World::Current().Find(name); }
}  // namespace

void PlaneAnimator::Init() {
    initialized = true;
    // Even with no delay MoveGears waits a frame before it reads the gear handles, so they are
    // already filled in by the lines below. On land the request changes nothing, as
    // lastGearDirection starts at 1.
    StartCoroutine(MoveGears(EffectsScenario::EvacuationIsOnWater() ? -1 : 1, true, 0.0f));

    fuselageBottomLevel = FindNamed("FuselageBottomLevel");
    floorLevel = FindNamed("FloorLevel");
    leftEngineBottomLevel = FindNamed("LeftEngineBottomLevel");
    rightEngineBottomLevel = FindNamed("RightEngineBottomLevel");
    headBottomLevel = FindNamed("HeadBottomLevel");
    tailBottomLevel = FindNamed("TailBottomLevel");
    leftWingBottomLevel = FindNamed("LeftWingBottomLevel");
    rightWingBottomLevel = FindNamed("RightWingBottomLevel");
    rightRearGear = FindNamed("RearGear_R");
    leftRearGear = FindNamed("RearGear_L");
    noseGear = FindNamed("NoseGear");
    groundPlane = FindNamed("GroundPlane");
    // DeformEngines works from these positions, so they must be taken before the engines are
    // moved.
    if (leftEngineBottomLevel) leftEngineStartPos = leftEngineBottomLevel->transform().position();
    if (rightEngineBottomLevel) rightEngineStartPos = rightEngineBottomLevel->transform().position();

    auto& fog = engine::RenderSettings::Current();
    // The full distance is kept before the halving: 300 gives a minimum, and a current value, of
    // 150.
    maxFogDistance = fog.fogEndDistance;
    minFogDistance = maxFogDistance / 2.0f;
    fog.fogEndDistance = minFogDistance;
}

engine::Routine PlaneAnimator::MoveGears(int direction, bool immediate, float delay) {
    for (float waited = 0.0f; waited <= delay; waited += Time::deltaTime()) co_await engine::NextFrame();
    // A request for the direction already taken, or one that arrives during a movement, is dropped
    // and not queued.
    if (lastGearDirection == direction || inGearDeploy) co_return;
    inGearDeploy = true;
    lastGearDirection = direction;

    struct Piece {
        engine::Handle<engine::GameObject> go;
        Vector3 axis;
        float angle;
        Quaternion start;
    };
    auto firstChild = [](const engine::Handle<engine::GameObject>& g) -> engine::GameObject* {
        return g && g->transform().childCount() > 0 ? &g->transform().GetChild(0)->gameObject() : nullptr;
    };
    // Angles are in degrees for a full movement with direction 1. Each rear gear stands before its
    // child: turning the gear carries the child along, and the world rotation set on the child
    // afterwards overrides that. Reordering them would leave the child wrongly turned.
    std::array<Piece, 5> pieces{{{leftRearGear, Vector3::forward(), -80, {}},
                                 {firstChild(leftRearGear), Vector3::forward(), 80, {}},
                                 {rightRearGear, Vector3::forward(), 80, {}},
                                 {firstChild(rightRearGear), Vector3::forward(), -80, {}},
                                 {noseGear, Vector3::right(), 110, {}}}};
    // Turns are measured from the rotations at the start of this movement, so deploying undoes an
    // earlier retraction.
    for (auto& p : pieces)
        if (p.go) p.start = p.go->transform().rotation();
    auto place = [&](float share) {
        // Halfway through a retraction the left rear gear has turned by 0.5 * -80 * -1 = 40
        // degrees.
        for (auto& p : pieces)
            if (p.go) p.go->transform().SetRotation(Quaternion::AngleAxis(share * p.angle * float(direction), p.axis) * p.start);
    };
    if (!immediate) {
        for (float p = 0.0f; p < 1.0f;) {
            p += Time::deltaTime() / kGearSeconds;
            place(Smooth(p));
            if (p < 1.0f) co_await engine::NextFrame();
        }
    }
    // Puts the gears at the exact end, whatever the last frame's length; for an immediate request
    // this is the whole movement.
    place(1.0f);
    inGearDeploy = false;
}

void PlaneAnimator::BreakGear() {
    if (instance) instance->StartCoroutine(instance->Collapse());
}

engine::Routine PlaneAnimator::Collapse() {
    // Set before the first wait, because Update uses it to tell whether a collapse still has to be
    // started.
    gearsBroken = true;
    while (true) {
        yOffset += Time::deltaTime();
        if (yOffset >= 1.0f) break;
        co_await engine::NextFrame();
    }
    // The loop can leave a value such as 1.01, and Update compares with exactly 1 to end the
    // animation on water.
    yOffset = 1.0f;
}

// Keeps Update running for two seconds in all, longer than the one second the collapse takes.
// DamageSequence doesn't look at simulationStarted and carries on after it is cleared.
engine::Routine PlaneAnimator::GearFailure() {
    BreakGear();
    co_await engine::WaitForSeconds(0.5f);
    co_await engine::WaitForSeconds(1.5f);
    simulationStarted = false;
}

void PlaneAnimator::Update() {
    if (!initialized || !simulationStarted) return;
    const bool onWater = EffectsScenario::EvacuationIsOnWater();
    if (!HaveDamages()) {
        // Clearing the flag doesn't end this step: the code below still places the ground for the
        // current yOffset.
        if (!onWater || yOffset == 1.0f) simulationStarted = false;
        else if (!gearsBroken) BreakGear();
    } else if (!damagesApplied) {
        damagesApplied = true;
        StartCoroutine(DamageSequence());
        StartCoroutine(GearFailure());
    }
    // Also on the frame in which the animation ends.
    float s = Smooth(yOffset);
    // The height the ground has when settled. With the cabin floor at 3 m the water ends at 2.5 m,
    // and stands at 1.25 m when yOffset is 0.5.
    float h = onWater ? Height(floorLevel) - kWaterBelowFloor : Height(fuselageBottomLevel);
    if (gearsBroken) {
        if (onWater) {
            for (auto* gear : {rightRearGear.get(), leftRearGear.get(), noseGear.get()})
                if (gear) gear->SetActive(false);
        } else {
            // 0 with the ground at the left engine's starting height, 1 with it at the fuselage
            // bottom; the same share serves both engines. The ground is moved further down, so
            // this reads its height from before this step's move.
            DeformEngines(Mathf::InverseLerp(leftEngineStartPos.y, Height(fuselageBottomLevel), Height(groundPlane)));
            DeformGears(s);
        }
    }
    if (groundPlane) {
        Vector3 ground(0, s * h, 0);
        groundPlane->transform().SetPosition(ground);
        // The attached objects get the same position as the ground so that they rise with it.
        if (engine::GameObject* terrain = FindNamed("TerrainAttachedObjects")) terrain->transform().SetPosition(ground);
    }
}

void PlaneAnimator::DeformEngines(float e) {
    float groundY = Height(groundPlane);
    auto deform = [&](const engine::Handle<engine::GameObject>& engineObject, Vector3 start) {
        if (!engineObject) return;
        // It rides up on the ground and slides up to 1 m forward.
        engineObject->transform().SetPosition(Vector3(start.x, std::max(start.y, groundY), start.z) + Vector3(0, 0, e));
        engineObject->transform().SetLocalRotation(Quaternion::AngleAxis(-15.0f * e, Vector3::right()));
    };
    deform(leftEngineBottomLevel, leftEngineStartPos);
    deform(rightEngineBottomLevel, rightEngineStartPos);
}

void PlaneAnimator::DeformGears(float s) {
    auto bend = [&](const engine::Handle<engine::GameObject>& gear, float yaw, float pitch) {
        if (!gear) return;
        Quaternion end = Quaternion::AngleAxis(yaw, Vector3::up()) * Quaternion::AngleAxis(pitch, Vector3::right());
        // Overwrites the gear's local rotation, starting from none at s = 0.
        gear->transform().SetLocalRotation(Nlerp(Quaternion::identity(), end, s));
    };
    bend(noseGear, 85.0f, 46.4f);
    bend(leftRearGear, 66.0f, 50.0f);
    bend(rightRearGear, -66.0f, 50.0f);
}

void PlaneAnimator::DropDebris(engine::Handle<engine::GameObject>& scrap, bool& triggered, const char* exitName) {
    if (triggered) return;
    // Set before the prefab is made, so a failed attempt isn't repeated, with its error, on each
    // frame of DamageSequence.
    triggered = true;
    engine::GameObject* debris = Utility::Instantiate("Prefabs/Debris");
    if (!debris) return;  // the template's own error names it
    if (engine::GameObject* exit = FindNamed(exitName)) debris->transform().SetParent(&exit->transform(), false);
    else engine::Debug::LogError(std::string("PlaneAnimator: no exit object \"") + exitName + "\" for the debris");
    // Relative to the exit, hence set after the parent; without an exit the debris stays where
    // these values put it in the scene.
    debris->transform().SetLocalPosition({1.0f, -0.5f, 1.0f});
    debris->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    scrap = debris;
}

// Moves the parts flagged as broken away from their starting places over about three seconds. The
// damage flags are copied once at the start, and the routine ends at once if there is no
// DamageManager.
engine::Routine PlaneAnimator::DamageSequence() {
    struct Part {
        engine::Handle<engine::GameObject> go;
        bool broken;
        Vector3 startPos, endPos;
        Quaternion startRot, endRot;
    };
    // The flags are set before the animation starts and never cleared.
    DamageManager* damage = DamageManager::instance.get();
    if (!damage) co_return;
    const Quaternion headTilt = Quaternion::AngleAxis(30, Vector3::forward()) * Quaternion::AngleAxis(-5, Vector3::up());
    // The third column of vectors is an offset from the part's own position, made absolute in the
    // loop below. The order matters too: entries 2 and 3 are read as the left and right wing when
    // debris is dropped.
    std::array<Part, 4> parts{{{headBottomLevel, damage->head, {}, Vector3(0, 0, 4), {}, headTilt},
                               {tailBottomLevel, damage->tail, {}, Vector3(0, 0, -15), {}, headTilt},
                               {leftWingBottomLevel, damage->leftWing, {}, Vector3(-2, 0, -1), {}, Quaternion::identity()},
                               {rightWingBottomLevel, damage->rightWing, {}, Vector3(2, 0, -1), {}, Quaternion::identity()}}};
    for (auto& p : parts) {
        if (!p.go) continue;
        p.startPos = p.go->transform().position();
        p.startRot = p.go->transform().localRotation();
        p.endPos = p.startPos + p.endPos;  // held the offset until now
    }
    for (float progress = 0.0f;;) {
        float s = Smooth(progress);
        for (auto& p : parts) {
            // The parts come down onto the rising ground.
            if (groundPlane) p.endPos.y = Height(groundPlane);
            if (!p.broken || !p.go) continue;
            p.go->transform().SetPosition(Vector3::Lerp(p.startPos, p.endPos, s));
            p.go->transform().SetLocalRotation(Quaternion::Slerp(p.startRot, p.endRot, s));
        }
        // Called on each frame, with the triggered flags limiting it to one piece per wing. It
        // depends on the damage flag alone, so debris falls even if the wing object wasn't found.
        if (parts[2].broken) DropDebris(scrapL, scrapLTriggered, "LeftOverwing1");
        if (parts[3].broken) DropDebris(scrapR, scrapRTriggered, "RightOverwing2");
        progress += Time::deltaTime() / kDamageSeconds;
        if (progress >= 1.0f) break;
        co_await engine::NextFrame();
    }
}
