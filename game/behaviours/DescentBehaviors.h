#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Bounds.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
class AudioSource;
class Renderer;
}  // namespace engine
class JumpPlace;
class Slide;
class UserControls;

// The object that carries an exit's slide or jump place: the exit's own object for a door,
// "<side>OverwingSlide" / "<side>OverwingJumpPlace" for an overwing exit ("LeftOverwing1").
engine::GameObject* DescentObject(const std::string& exit, const char* suffix);

// "JumpAndSlide": turns down the slide, waits for its token, jumps on, slides to its far
// end and rises. The token is given back at the middle of the jump.
class JumpAndSlideBehavior : public QuorvinBehavior {
public:
    enum class JumpAndSlidePhase { Rotate = 0, WaitSlide = 1, Jump = 2, Slide = 3, Rise = 4 };

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    JumpAndSlidePhase currentPhase = JumpAndSlidePhase::Rotate;
    engine::Handle<Slide> slide;
    engine::Handle<engine::GameObject> slideGameObject;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    engine::Handle<UserControls> myUserControls;
    float slidingTime = -1.0f;
    engine::Vector3 slidingStartPosition;
    engine::Handle<engine::GameObject> terrainTransform;
    bool hasJumped = false;
    float rotationTime = 0.0f;
    engine::AudioClipRef jumpSlideClip, landClip;
    engine::Handle<engine::AudioSource> userPassengerAudioSource;
    float slideYPosCorrection = 25.0f;

    // Height of the body at sliding progress t on a slide pitched p degrees, over ground g.
    static float SlideHeight(float t, float p, float g, float correction = 25.0f);
    // Progress per second on a slide pitched p degrees (1 / 1.4 s at 290).
    static float SlideRate(float p);

protected:
    void Start() override;
    void Update() override;

private:
    void StepSlide();
    // The slide as the last step measured it: its far end and pitch hold while it stands
    // as it stood (its placement and its mesh's bounds), for everybody sliding down.
    struct SlideMeasure {
        engine::Handle<engine::GameObject> model;
        std::uint64_t components = 0;  // the model's component list revision
        const engine::Renderer* renderer = nullptr;
        std::uint32_t stamp = 0;
        engine::Bounds local;
        engine::Vector3 origin, end;
        float pitch = 0.0f;
    } slideMeasure_;
};

// "JumpDown": turns to the jump place, waits for its token (the player never waits),
// jumps; physics carries the fall from 0.4 of the jump on.
class JumpDownBehavior : public QuorvinBehavior {
public:
    enum class JumpDownPhase { Rotate = 0, Wait = 1, Jump = 2, Rise = 3 };

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    JumpDownPhase currentPhase = JumpDownPhase::Rotate;
    engine::Handle<JumpPlace> jumpPlace;
    engine::Handle<engine::GameObject> jumpPlaceGameObject;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    engine::Handle<UserControls> myUserControls;
    bool hasJumped = false;
    float rotationTime = 0.0f;
    engine::AudioClipRef landClip;
    engine::Handle<engine::AudioSource> userPassengerAudioSource;
    bool isUserPassenger = false;

protected:
    void Start() override;
    void Update() override;

private:
    // Physics takes the body: solid collider, gravity on.
    void LetFall();
};
