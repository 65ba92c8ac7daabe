/*
 * Keeps a person standing at an exit's "AislePlace" and makes him speak when the player comes
 * near. ExitStanderBehavior does the common work: Start widens the body and loads the voice,
 * Update holds the pose and tests for the player, and LateUpdate draws the body onto the place.
 * The derived classes supply the clip, the pose and the meaning of near through virtual methods.
 * Both Update and LateUpdate depend on timeFromStart, which stops growing just after one second.
 */
#include "game/behaviours/ExitStanderBehaviors.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/common/Utils.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManagerForDunmere.h"

CABINDRILL_BEHAVIOR(HesitateAtExitBehavior);
CABINDRILL_BEHAVIOR(CheckDoorBlockedByCartsBehavior);

void ExitStanderBehavior::Start() {
    StandingBehavior::Start();
    // Fills both handles and returns the former radius, which SafelyDestroy needs to narrow the
    // body again.
    originalCapsuleRadius = WidenBody(gameObject(), obstacle, capsule, 0.3f, 0.35f);
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    if (engine::AudioSource* s = myAudioSource.get()) {
        // The path is asked for once, so a later change of the target or the level's mode does not
        // change the voice.
        s->SetClip(engine::AudioClip::Load(ClipPath()));
        s->SetLoop(false);
    }
    myPerson = OwnerPerson();
    engine::GameObject* exit = target.empty() ? nullptr : world().Find(target);
    engine::Transform* place = exit ? exit->transform().FindDirectChild("AislePlace") : nullptr;
    aislePlace = place ? &place->gameObject() : nullptr;
}

void ExitStanderBehavior::Speak() {
    if (engine::AudioSource* s = myAudioSource.get()) s->Play();
}

void ExitStanderBehavior::Update() {
    engine::Animator* a = animator.get();
    engine::GameObject* u = user.get();
    float d = u ? Utils::FloorDistance(u->transform().position(), transform().position()) : 1e9f;
    if (timeFromStart <= 1.0f) {
        timeFromStart += engine::Time::deltaTime();
        locomotion->Do(0.0f, 0.0f);
        if (a) HoldPose(*a);
    } else if (a) {
        CullAnimator(*a, u, gameObject(), NoAnimDistance());
    }
    Person* p = myPerson.get();
    bool approached = false;
    if (u) {
        engine::Vector3 toMe = transform().position() - u->transform().position();
        // Measured from the player's line of sight: 0 means that he looks straight at this person,
        // 180 that he looks away.
        float angle = engine::Vector3::Angle(u->transform().forward(), toMe);
        approached = Approached(d, angle, u->transform().position());
    }
    if (approached) {
        engine::AudioSource* s = myAudioSource.get();
        // The voice starts again after it ends for as long as the player stays near, but is never
        // cut short by itself.
        if (s && !s->isPlaying()) Speak();
    }
    if (p) p->lookAtUser = approached;
}

void ExitStanderBehavior::LateUpdate() {
    engine::GameObject* place = aislePlace.get();
    if (!place) return;
    // The clamp matters because timeFromStart ends slightly above 1. From then on the fraction is
    // 1 and the body is put exactly on the place every frame, whatever else has moved it.
    float f = std::min(1.0f, timeFromStart);
    transform().SetPositionAndRotation(engine::Vector3::Lerp(transform().position(), place->transform().position(), f),
                                       engine::Quaternion::Slerp(transform().rotation(), place->transform().rotation(), f));
}

void ExitStanderBehavior::SafelyDestroy() {
    if (engine::Animator* a = AnimatorOn(gameObject())) a->SetBool(poseBool_, false);
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    NarrowBody(obstacle, capsule, originalCapsuleRadius);
    if (Person* p = myPerson.get()) p->lookAtUser = false;
    QuorvinBehavior::SafelyDestroy();
}

std::string HesitateAtExitBehavior::ClipPath() const {
    // A scene whose manager is not a scripted level's has no non-fearful mode: fearful clips.
    auto* level = dynamic_cast<SimulationManagerForDunmere*>(SimulationManager::simulationManagerInstance.get());
    bool softened = level && level->isNonFearful;
    // The search is case-sensitive, and a target without "post" gets the other clip. A post target
    // in a non-fearful level gives "PS_Hesitating_Post_NF".
    std::string base = target.find("post") != std::string::npos ? "Sounds/DunmereSounds/PS_Hesitating_Post"
                                                                 : "Sounds/DunmereSounds/PS_Hesitating_Pre";
    return softened ? base + "_NF" : base;
}

void HesitateAtExitBehavior::HoldPose(engine::Animator& animator) { animator.SetBool("HesitatingAtExit", true); }

bool HesitateAtExitBehavior::Approached(float distance, float angle, engine::Vector3) const {
    return distance < 1.2f && angle < 30.0f;
}

void CheckDoorBlockedByCartsBehavior::Start() {
    ExitStanderBehavior::Start();
    // Cleared on start, so a script that wants silence must set it after this has run.
    noPlay = false;
}

void CheckDoorBlockedByCartsBehavior::HoldPose(engine::Animator& animator) {
    // Once the state is entered the trigger is no longer set, so the pose is not started over
    // during the first second.
    if (!InState(animator, "CheckDoorBlockedByCarts")) animator.SetTrigger("DMCheckDoorBlockedByCarts");
}

// Uses the world's x and z axes, not the stander's own rotation. A player 1.0 further along z
// counts even when looking 90 degrees aside; one only 0.5 further must look within 30 degrees and
// be less than 0.5 off in x.
bool CheckDoorBlockedByCartsBehavior::Approached(float distance, float angle, engine::Vector3 player) const {
    engine::Vector3 me = transform().position();
    return distance < 1.3f &&
           ((angle < 120.0f && player.z > me.z + 0.8f) || (angle < 30.0f && std::abs(player.x - me.x) < 0.5f));
}

void CheckDoorBlockedByCartsBehavior::Speak() {
    // Leaving here drops the subtitle along with the voice. Update asks again each frame while the
    // player is near, so clearing noPlay brings the warning back.
    if (noPlay) return;
    ExitStanderBehavior::Speak();
    ShowBehaviorSubtitle("Questa uscita sembra bloccata! Controlla l'altra!", "这个出口缝堵住了！看看另一个！!");
}

void CheckDoorBlockedByCartsBehavior::Update() {
    ExitStanderBehavior::Update();
    engine::AudioSource* s = myAudioSource.get();
    // Points only during this stretch of the clip; as the flag is written every frame, the arm
    // also drops when the voice stops early.
    bool pointing = s && s->isPlaying() && s->time() > 1.5f && s->time() < 5.0f;
    if (engine::Animator* a = animator.get()) a->SetBool("DMOPointOppositeExit", pointing);
}

void CheckDoorBlockedByCartsBehavior::SafelyDestroy() {
    // The pointing pose is given back too, or a warner replaced mid-sentence points for good.
    if (engine::Animator* a = AnimatorOn(gameObject())) a->SetBool("DMOPointOppositeExit", false);
    ExitStanderBehavior::SafelyDestroy();
}
