/*
 * TakeVest finds the worn vest and readies the inflation sound, and FillVest ends both.
 */
#include "game/behaviours/VestInflation.h"

#include "engine/core/GameObject.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/LifeVestBehaviors.h"

void VestInflation::TakeVest(engine::GameObject& self) {
    if (engine::Transform* neck = self.transform().Find(life_vest::kNeckPath))
        lifeVestNeck = neck->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
    myAudioSource = GestureSound(self, "Sounds/LifeVest/InflateLifeVest", 0.7f, removeAudioSource);
}

// Dropping the handle leaves no reference to a sound that has been given back.
void VestInflation::FillVest() {
    EndGestureSound(myAudioSource.get(), removeAudioSource);
    myAudioSource = {};
    // Weight 0 is the fully inflated shape.
    if (engine::SkinnedMeshRenderer* vest = lifeVestNeck.get()) vest->SetBlendShapeWeight(0, 0.0f);
}
