/*
 * Keeps crew members posed at their spot while they block an exit, stand back from it, greet
 * passengers or direct the flow. Start looks up the player and the target and resets
 * timeFromStart; Update spends about the first second easing into the place or pose with
 * locomotion at zero, and after that switches the animator by the player's distance. Voices are
 * either chosen in Start or handed over through the static PlayClip functions, which find the
 * behaviour still running on a crew member. SafelyDestroy ends the behaviour, and where the body
 * was widened it is narrowed there.
 */
#include "game/behaviours/CrewAtExitBehaviors.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/common/Utils.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"

CABINDRILL_BEHAVIOR(BlockExitBehavior);
CABINDRILL_BEHAVIOR(StandBackBehavior);
CABINDRILL_BEHAVIOR(ShowSeatBehavior);
CABINDRILL_BEHAVIOR(WelcomeOnBoardBehavior);
CABINDRILL_BEHAVIOR(ManageFlowOnExitBehavior);
CABINDRILL_BEHAVIOR(DunmereManageFlowOnExitBehavior);

namespace {

using engine::Quaternion;

// Normalized linear interpolation, the short way round.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation, so a negative dot product flips the
    // sign of b; without that the blend would take the longer arc.
    float s = Quaternion::Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Quaternion(a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                      a.w + (s * b.w - a.w) * t)
        .normalized();
}

float PlayerDistance(const engine::Handle<engine::GameObject>& user, const engine::GameObject& self) {
    const engine::GameObject* u = user.get();
    // With no player in the scene the distance is 1e9, so the range tests below treat the player
    // as far away.
    return u ? Utils::FloorDistance(u->transform().position(), self.transform().position()) : 1e9f;
}

void On(engine::Handle<engine::Animator>& a) {
    if (a) a->SetEnabled(true);
}

// Lets go of a pose held at the exit: the animator on with the pose's flag off, the body
// narrow again.
void ReleasePose(engine::Handle<engine::Animator>& a, const char* pose, engine::Handle<engine::NavMeshObstacle>& obstacle,
                 engine::Handle<engine::CapsuleCollider>& capsule, float originalCapsuleRadius) {
    // Distance culling may have left the animator off, so it is switched on before the flag is
    // cleared; otherwise the body could stay frozen in the pose.
    On(a);
    if (a) a->SetBool(pose, false);
    NarrowBody(obstacle, capsule, originalCapsuleRadius);
}

// The rotation of the exit named `target` turned about the vertical by `degrees`; the
// current rotation when the scene has no such exit.
Quaternion FacingFrom(const std::string& target, float degrees, Quaternion fallback) {
    engine::GameObject* exit = engine::World::Current().Find(target);
    return exit ? Quaternion::AngleAxis(degrees, engine::Vector3::up()) * exit->transform().rotation() : fallback;
}

void ShowSubtitle(const std::string& text) {
    if (text.empty()) return;
    if (SubtitleManager* line = SubtitleManager::subtitleManagerInstance.get()) line->StartNewSubtitle(text);
}

float Dt() { return float(engine::Time::deltaTime()); }

// The crew member's behaviour of that type that still runs, or null.
template <class B>
B* Running(Person* crew) {
    if (!crew) return nullptr;
    // A behaviour asked to go can still be among the components, so those with a destroy request
    // are passed over and a clip is not handed to one that is ending.
    for (B* b : crew->gameObject().GetComponents<B>())
        if (!b->destroyRequested()) return b;
    return nullptr;
}

}  // namespace

// --- BlockExit

void BlockExitBehavior::Start() {
    completed = false;
    personAnimator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(personAnimator.get());
    user = world().FindWithTag("Player");
    timeFromStart = 0.0f;
    originalCapsuleRadius = WidenBody(gameObject(), obstacle, capsule, 0.5f, 0.6f);
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    if (engine::AudioSource* s = myAudioSource.get()) s->SetClip(nullptr);
    currentClipPath.clear();
    initialRotation = transform().rotation();
    targetRotation = FacingFrom(target, 180.0f, initialRotation);
    // Start takes myPerson only in a generated mission. Update returns early without it, so the
    // repeated call by distance and the passing on of unusable exits depend on this branch;
    // elsewhere the voice comes through PlayClip.
    if (Person::InGeneratedMission()) {
        myPerson = OwnerPerson();
        if (engine::AudioSource* s = myAudioSource.get())
            s->SetClip(engine::AudioClip::Load(CrewMember::BlockedExitCall(gameObject())));
        // The list is checked first so that blocking the same exit again does not add it twice.
        if (Person* p = myPerson.get(); p && !p->KnowsUnusable(target)) p->unusableExits.push_back(target);
    }
}

void BlockExitBehavior::Update() {
    engine::Animator* a = personAnimator.get();
    if (booleanConditionType && BooleanCondition::Evaluate(booleanConditionType, OwnerPerson(), target)) {
        ReleasePose(personAnimator, "BlockedExit", obstacle, capsule, originalCapsuleRadius);
        completed = true;
    }
    if (timeFromStart < 1.0f) {
        timeFromStart += Dt();
        locomotion->Do(0.0f, 0.0f);
        // timeFromStart doubles as the blend factor during this first second. It is advanced
        // before the blend, so a last step such as 0.98 + 0.03 = 1.01 is clamped to 1 and the body
        // ends exactly on targetRotation.
        transform().SetRotation(Nlerp(initialRotation, targetRotation, timeFromStart));
        if (a && !a->GetBool("BlockedExit")) a->SetBool("BlockedExit", true);
        return;
    }
    float d = PlayerDistance(user, gameObject());
    float range = NoAnimDistance();
    if (a) CullAnimator(*a, user.get(), gameObject(), range);
    Person* p = myPerson.get();
    if (!p) return;
    if (engine::AudioSource* s = myAudioSource.get()) {
        // Past the range the sound stops only when no transition runs on layer 0, the same
        // condition under which the animator goes off. At exactly the range it is neither stopped
        // nor started.
        if (s->isPlaying() && d > range && !(a && a->IsInTransition(0))) s->Stop();
        else if (!s->isPlaying() && d < range) s->Play();  // again each time it ends while the player is near
    }
    // After the turn, timeFromStart cycles from 1 to just over 2, so the exits are passed on about
    // once a second. It goes back to 1, not 0, because a smaller value would run the turning phase
    // again.
    if (timeFromStart > 2.0f) {
        PassUnusableExits(*p, transform().position() + engine::Vector3(0, 1, 0), adviceDistance);
        timeFromStart = 1.0f;
    } else {
        timeFromStart += Dt();
    }
}

void BlockExitBehavior::PlayClip(const std::string& clipPath, bool loop, const std::string& mySubtitle) {
    engine::AudioSource* s = myAudioSource.get();
    if (!s) return;
    if (clipPath.empty()) {
        // Forgetting the path makes a later request for the same clip count as new, so it starts
        // from the beginning with its subtitle.
        currentClipPath.clear();
        s->SetLoop(false);  // what plays ends at its own end
        return;
    }
    // Asking again for the same clip with the same loop setting leaves the sound and subtitle
    // alone, so a caller may repeat the request. A change of either one restarts the clip and
    // shows the subtitle again.
    if (clipPath != currentClipPath || s->loop() != loop) {
        s->SetClip(engine::AudioClip::Load(clipPath));
        currentClipPath = clipPath;
        s->Stop();
        s->Play();
        ShowSubtitle(mySubtitle);
    }
    s->SetLoop(loop);
}

// True means that a running behaviour took the request, not that a sound started: without an audio
// source the call does nothing and the answer is still true.
bool BlockExitBehavior::PlayClip(Person* crew, const std::string& clipPath, bool loop, const std::string& mySubtitle) {
    auto* b = Running<BlockExitBehavior>(crew);
    if (b) b->PlayClip(clipPath, loop, mySubtitle);
    return b;
}

void BlockExitBehavior::SafelyDestroy() {
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    ReleasePose(personAnimator, "BlockedExit", obstacle, capsule, originalCapsuleRadius);
    QuorvinBehavior::SafelyDestroy();
}

// --- StandBack

void StandBackBehavior::Start() {
    StandingBehavior::Start();
    originalCapsuleRadius = WidenBody(gameObject(), obstacle, capsule, 0.6f, 0.75f);
    initialRotation = transform().rotation();
    // 187 degrees is 7 past directly opposite the exit's own heading, so the body stands slightly
    // askew compared with the 180 used for blocking.
    targetRotation = FacingFrom(target, 187.0f, initialRotation);
}

void StandBackBehavior::Update() {
    engine::Animator* a = animator.get();
    if (booleanConditionType && BooleanCondition::Evaluate(booleanConditionType, OwnerPerson(), target)) {
        ReleasePose(animator, "StandBack", obstacle, capsule, originalCapsuleRadius);
        completed = true;
    }
    if (timeFromStart <= 1.0f) {
        timeFromStart += Dt();
        locomotion->Do(0.0f, 0.0f);
        transform().SetRotation(Nlerp(initialRotation, targetRotation, timeFromStart));
        return;
    }
    if (!a) return;
    if (PlayerDistance(user, gameObject()) > NoAnimDistance() && !a->IsInTransition(0)) {
        a->SetEnabled(false);
        return;
    }
    a->SetEnabled(true);
    // The distance test above returns once the animator is off, so the pose is first raised on a
    // frame that gets past it. Testing completed keeps a pose just released by the condition from
    // being raised again.
    if (!completed && !a->GetBool("StandBack")) a->SetBool("StandBack", true);
}

void StandBackBehavior::SafelyDestroy() {
    ReleasePose(animator, "StandBack", obstacle, capsule, originalCapsuleRadius);
    QuorvinBehavior::SafelyDestroy();
}

// --- ShowSeat and WelcomeOnBoard

void BoardingGestureBehavior::Start() {
    StandingBehavior::Start();
    originalCapsuleRadius = WidenBody(gameObject(), obstacle, capsule, 0.2f, 0.25f);
    myPerson = OwnerPerson();
    if (Person* p = myPerson.get()) p->lookAtUser = true;
}

void BoardingGestureBehavior::Update() {
    engine::Animator* a = animator.get();
    // For the first second the pose is played again on any frame where it is not the current
    // state. Culling starts only afterwards, so the pose can be taken up even with the player far
    // away.
    if (timeFromStart <= 1.0f) {
        locomotion->Do(0.0f, 0.0f);
        if (a && !InState(*a, pose_)) a->Play(std::string("CrewSpecific.") + pose_);
        timeFromStart += Dt();
        return;
    }
    if (a) CullAnimator(*a, user.get(), gameObject(), NoAnimDistance());
}

void BoardingGestureBehavior::SafelyDestroy() {
    On(animator);
    NarrowBody(obstacle, capsule, originalCapsuleRadius);
    // Start raised lookAtUser, so it has to be lowered here or the person would go on being marked
    // as looking at the player.
    if (Person* p = myPerson.get()) p->lookAtUser = false;
    QuorvinBehavior::SafelyDestroy();
}

void WelcomeOnBoardBehavior::Start() {
    BoardingGestureBehavior::Start();
    played = false;
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    if (engine::AudioSource* s = myAudioSource.get()) {
        s->SetClip(engine::AudioClip::Load("Sounds/DunmereSounds/Shared/English/FAf_Welcome"));
        s->SetLoop(false);
        s->SetPitch(1.0f);
        s->SetVolume(1.0f);
        s->SetMinDistance(1.0f);
    }
}

void WelcomeOnBoardBehavior::Update() {
    engine::AudioSource* s = myAudioSource.get();
    // The greeting is given at most once per Start, when the player comes within 1.5. Sound and
    // subtitle go together: without an audio source neither appears, and played stays false.
    if (s && !played && !s->isPlaying() && PlayerDistance(user, gameObject()) < 1.5f) {
        s->Play();
        ShowBehaviorSubtitle("Benvenuto!", "欢迎!");
        played = true;
    }
    BoardingGestureBehavior::Update();
}

void WelcomeOnBoardBehavior::SafelyDestroy() {
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    BoardingGestureBehavior::SafelyDestroy();
}

// --- ManageFlowOnExit

void ManageFlowOnExitBehavior::TakePlace() {
    completed = false;
    myPerson = OwnerPerson();
    personAnimator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(personAnimator.get());
    user = world().FindWithTag("Player");
    timeFromStart = 0.0f;
    initialTransform = &gameObject();
    engine::GameObject* exit = world().Find(target);
    engine::Transform* place = exit ? exit->transform().Find("CrewPlace") : nullptr;
    crewPlaceTransform = place ? &place->gameObject() : nullptr;
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
}

void ManageFlowOnExitBehavior::Start() {
    TakePlace();
    if (engine::AudioSource* s = myAudioSource.get()) {
        s->SetClip(engine::AudioClip::Load(CrewMember::ManageFlowCall(gameObject())));
        s->SetLoop(true);
    }
}

// Returns true while the move is under way, and both updates hold back their gesture or culling
// until it gives false.
bool ManageFlowOnExitBehavior::MoveToCrewPlace() {
    if (timeFromStart > 1.0f) return false;
    if (engine::GameObject* place = crewPlaceTransform.get()) {
        // From where the last frame left it, so it is in place early in the second.
        engine::Vector3 at = transform().position();
        engine::Vector3 to = place->transform().position();
        // Each frame covers the share timeFromStart of the distance still left. With frames of 0.1
        // s the remainder after the steps at 0.1 to 0.5 is 0.9, 0.72, 0.504, 0.302 and 0.151 of
        // the whole.
        transform().SetPosition(at + (to - at) * timeFromStart);
        transform().SetRotation(Nlerp(transform().rotation(), place->transform().rotation(), timeFromStart));
    }
    timeFromStart += Dt();
    locomotion->Do(0.0f, 0.0f);
    return true;
}

void ManageFlowOnExitBehavior::Update() {
    if (MoveToCrewPlace()) return;
    engine::Animator* a = personAnimator.get();
    engine::AudioSource* s = myAudioSource.get();
    float d = PlayerDistance(user, gameObject());
    float range = NoAnimDistance();
    // Testing enabled makes this a single step: the voice is stopped on the frame the animator
    // goes off, not on each frame the player stays away.
    if (a && a->enabled() && d > range && !a->IsInTransition(0)) {
        a->SetEnabled(false);
        if (s) s->Stop();
    }
    if (d >= range) return;
    if (a && !a->enabled()) a->SetEnabled(true);
    if (s && !s->isPlaying()) s->Play();
    Person* p = myPerson.get();
    bool front = p && p->IsFacedTowardsFront();
    bool left = target.find('L') != std::string::npos, right = target.find('R') != std::string::npos;
    // The side comes from a capital L or R in the target's name. With only an L, facing the front
    // gives GoRight and facing the other way GoLeft; with only an R it is reversed. Neither letter
    // gives GoLeft, and a missing person counts as not facing the front.
    if (a) a->Play((left && front) || (right && !front) ? "CrewSpecific.GoRight" : "CrewSpecific.GoLeft");
}

void ManageFlowOnExitBehavior::SafelyDestroy() {
    On(personAnimator);
    // The gesture is played directly as a state, with no flag to clear, so Idle has to be played
    // in its place, after the animator is back on.
    if (engine::Animator* a = personAnimator.get()) a->Play("Locomotion.Idle");
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    QuorvinBehavior::SafelyDestroy();
}

// --- DunmereManageFlowOnExit

void DunmereManageFlowOnExitBehavior::Start() {
    TakePlace();
    if (engine::AudioSource* s = myAudioSource.get()) {
        // No clip and repeat_ off: the behaviour stays silent until PlayClip gives it something to
        // say.
        s->SetClip(nullptr);
        s->SetLoop(false);
        s->SetPitch(1.0f);
        s->SetMinDistance(3.5f);
    }
    repeat_ = false;
    mySubtitle.clear();
}

void DunmereManageFlowOnExitBehavior::Update() {
    // The source does not loop; each repetition is started here so that the subtitle returns with
    // it. This stands before the move, so the voice can begin during the first second, and it does
    // not depend on the player's distance.
    if (engine::AudioSource* s = myAudioSource.get(); s && repeat_ && s->clip() && !s->isPlaying()) {
        s->Play();
        ShowSubtitle(mySubtitle);
    }
    if (MoveToCrewPlace()) return;
    if (engine::Animator* a = personAnimator.get()) CullAnimator(*a, user.get(), gameObject(), NoAnimDistance());
}

void DunmereManageFlowOnExitBehavior::PlayClip(const std::string& clipPath, const std::string& subtitle) {
    if (clipPath.empty()) {
        // Only the repetition ends; nothing stops the source, so a clip already playing may run
        // out.
        repeat_ = false;
        return;
    }
    // Play is left to Update, which starts the clip together with its subtitle once the source is
    // not playing.
    if (engine::AudioSource* s = myAudioSource.get()) s->SetClip(engine::AudioClip::Load(clipPath));
    repeat_ = true;
    mySubtitle = subtitle;
}

bool DunmereManageFlowOnExitBehavior::PlayClip(Person* crew, const std::string& clipPath,
                                               const std::string& subtitle) {
    auto* b = Running<DunmereManageFlowOnExitBehavior>(crew);
    if (b) b->PlayClip(clipPath, subtitle);
    return b;
}

// The voice is the level script's: left as it is.
void DunmereManageFlowOnExitBehavior::SafelyDestroy() { QuorvinBehavior::SafelyDestroy(); }
