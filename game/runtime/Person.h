#pragma once
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorHooks.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/WindowHints.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Seat.h"
#include "game/scenario/PersonTrackTypes.h"

namespace engine {
class Animator;
class PhysicsWorld;
}
class Airplane;
class QuorvinBehavior;
class SimulationManager;

// Every character of the cabin: the state behaviours, level scripts, the interface and the
// scenario managers read and write, the main behaviour it runs, and (in generated and
// editor missions) its own re-planning. The scenario manager adds it to a clone of a
// character template; the creation step runs before the manager seats it.
class Person : public engine::Component, public engine::AnimatorIKHandler, public engine::SeatBeltWearer {
public:
    using BehaviorRequest = Schemas::Ptr<Schemas::PersonBehaviorType>;

    // --- behaviour
    // Ends the running main behaviour and asks the factory for the requested one.
    virtual void SetTrackBehavior(const BehaviorRequest& personBehavior);

    // --- seat and aisle
    void AssignSeat(SeatRef seat);
    Seat* GetCurrentSeat() const { return currentSeat.get(); }
    bool IsOnSeatBlock() const;
    bool IsOnLeftSeat() const;
    bool IsOnRightSeat() const;
    bool IsOnCentralSeat() const;
    bool IsOnCentralSeatCloserToLeft() const;
    bool IsOnCentralSeatCloserToRight() const;
    bool IsOnSeatNearOverwingExit(std::string_view target) const;
    SeatRef GetSeatOnLeft() const;
    SeatRef GetSeatOnRight() const;
    SeatRef GetSeatOnAisleNearOverwingExit(std::string_view target) const;
    SeatRef GetSeatOnAisleOnSide(std::string_view side, Aisle::AislePosition aislePosition) const;
    bool IsNearbyAisleFree() const;
    void LockNearbyAisle();
    void UnLockAisle();
    bool IsFacedTowardsFront() const;
    bool IsExitForward(std::string_view target) const;

    // --- other
    // Adds the exit names this person does not know yet (knowledge passed on by contact).
    void ListenUnusableExits(const std::vector<std::string>& exits);
    void ForceKoAtImpact() { koNoBrace = true; }
    bool KnowsUnusable(std::string_view exit) const;
    // The target of the main behaviour, "" without one.
    std::string MainBehaviorTarget() const;
    std::string MainBehaviorName() const;
    // A copy: the leaf can be replaced while a caller still reads it.
    std::string CurrentLeafName() const;
    const engine::GameObject* FastenedBeltSeat() const override;
    std::optional<Hips> BeltedHips() const override;

    // Fields in the order the game knows them, but for those read every frame: the look-at's
    // first, on the line the animator's call to OnAnimatorIK reads anyway; the rest at the end.
    bool lookAtUser = false;
    float lookAtWeight = 0.0f;
    std::deque<Schemas::Ptr<Schemas::PersonBehaviorEventType>> behaviorEventQueue;
    SeatRef prevSeat;
    engine::Handle<engine::Animator> personAnimator;
    std::shared_ptr<Airplane> plane;
    bool hasSeatBeltFastened = false;
    bool isBracing = false;
    bool hasLifeVest = false;
    std::string chosenExit;
    engine::Handle<engine::GameObject> userHeadTransform;
    engine::Handle<engine::GameObject> defaultParent;
    engine::Handle<engine::GameObject> userTransform;
    engine::Handle<engine::GameObject> myMaskPlaceholder;
    engine::Handle<engine::GameObject> myTransform;
    std::vector<std::string> unusableExits;
    float waitDoorTime = 0.0f;
    static constexpr float maxWaitDoorTime = 1.0f;
    bool insideSmoke = false;
    bool insideFlames = false;
    float insideSmokeTime = 0.0f;
    float insideFlamesTime = 0.0f;
    static constexpr float maxInsideFlamesTime = 2.0f;
    bool koInFlames = false;
    bool koInSmoke = false;
    bool koWithoutOxygen = false;
    bool koNoBrace = false;
    std::uint32_t fireLayerMask = 0;
    static constexpr float maxSmokeTimeBeforeBending = 2.0f;
    static constexpr float maxSmokeTimeBeforeKO = 7.0f;
    bool warnedToFasten = false;
    bool warnedToWearOxygenMask = false;
    bool warnedToBrace = false;
    float timeWithoutOxygen = 0.0f;
    static constexpr float maxTimeWithoutOxygen = 12.0f;

    // The head path of the player's rig, below its object.
    static constexpr const char* kCameraPlaceHolderPath =
        "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/CameraPlaceHolder";

    // Back into the late steps, which carry the mask along, once oxygenMask is set: without
    // one the person sits them out (a cabin of people who never wear one). Whoever sets the
    // mask during a frame calls it; one set between frames is found by the person's step.
    void FollowMask();

    // Whether the running scenario manager plays a generated or editor mission. Asked by
    // every person every frame: the answer is kept for the manager it was found for.
    static bool InGeneratedMission() {
        const SimulationManager* sm = runningManager_.get();
        if (!sm) return false;
        return sm == missionAskedOf_.get() ? generatedMission_ : AskGeneratedMission();
    }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnAnimatorIK(engine::Animator& animator) override;

    // The shared per-frame step; subclasses run it inside their own. Returns whether the
    // mission is generated, as the step found it: nothing after it in the frame's step of
    // one person changes the manager, and everybody asks every frame.
    bool PersonStep();
    // A new request built in code.
    static BehaviorRequest Request(std::string name, std::string target = "",
                                   Schemas::HealthConditionType health = Schemas::HealthConditionType::Healthy);
    // The walk-through-fire rule of generated missions, shared by passengers and crew.
    void CheckFireOnTheWay(bool ignoreFlames);

private:
    void StepMainBehavior();
    void CheckAisles();
    void LookForAisles();
    void StepGeneratedMissionTimers();
    engine::GameObject* Player();

    static bool AskGeneratedMission();
    static const engine::Handle<SimulationManager>& runningManager_;  // the manager's own instance
    static inline engine::Handle<SimulationManager> missionAskedOf_;
    static inline bool generatedMission_ = false;

    // The world's physics, found at the first look: the service lookup hashes a type name,
    // and everybody looks in the same frame.
    engine::PhysicsWorld* physics_ = nullptr;
    // The last look, which one from the same spot, with the same zones standing, repeats.
    struct AisleLook {
        engine::Vector3 from;
        engine::PhysicsWorld::LayersMark zones;
        std::uint64_t zonesMade = 0;
        std::vector<engine::Handle<Aisle>> found;
    };
    AisleLook lastLook_;
    bool RepeatsLastLook(engine::Vector3 from, std::uint32_t zoneLayers) const;

public:
    // What the person's step and the behaviours ask of everybody
    // every frame, on two cache lines of their own: spread over the record, a cabin of
    // hundreds cost as many misses a frame as lines read. A passenger's and a crew member's
    // first fields follow on the second line.
    alignas(64) engine::Handle<QuorvinBehavior> mainBehavior;
    BehaviorRequest currentLeafBehavior;
    engine::Handle<engine::GameObject> oxygenMask;
    float detectCollisionTime = std::numeric_limits<float>::max();
    bool isSeated = true;
    bool hasInflatedLiveVest = false;
    bool isBentDown = false;

private:
    bool lateSatOut_ = false;  // see FollowMask

public:
    SeatRef currentSeat;
    std::vector<engine::Handle<Aisle>> currentAisles;
};
