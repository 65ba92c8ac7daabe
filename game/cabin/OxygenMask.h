#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

// A drop-down oxygen mask. Its animator runs only for a while after each change (the
// hanging pose settles, the drop, the release) and is then switched off again.
class OxygenMask : public engine::Component {
public:
    static constexpr float kSettleSeconds = 1.0f;
    static constexpr float kDropSeconds = 2.0f;
    static constexpr float kDetachSeconds = 10.0f;

    // Drops the mask ("Down").
    void TriggerMask();
    // Lets a taken mask's animation run again for 10 s.
    void CanDetach();

    bool free = true;  // taken for good by the person who wears it
    engine::Handle<engine::Animator> myAnimator;
    float timeBeforeDeactive = kSettleSeconds;
    float timeFromStartOrTrigger = 0.0f;

protected:
    void Start() override;
    void Update() override;

private:
    void RunAnimatorFor(float seconds);
};
