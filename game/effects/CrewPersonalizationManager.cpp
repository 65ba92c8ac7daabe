/*
 * Draws a crew member's look once in Awake, with LookDraws making the choices. The hair index is
 * picked first and kept in hairEnabled, because the same index later selects the hair renderer to
 * dress. The skin goes to the renderer on the descendant "Body", and Dress receives null when
 * there is none.
 */
#include "game/effects/CrewPersonalizationManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/common/Utility.h"
#include "game/effects/LookDraws.h"

CABINDRILL_COMPONENT(CrewPersonalizationManager);

void CrewPersonalizationManager::Awake() {
    animator = gameObject().GetComponentInChildren<engine::Animator>(true);
    hairEnabled = LookDraws::PickOne(hair);
    engine::Color skin = LookDraws::SkinTint();
    engine::GameObject* body = Utility::RecursiveSearch(&gameObject(), "Body");
    LookDraws::Dress(body ? body->GetComponent<engine::Renderer>() : nullptr, skinTextures, 0, skin, true);
    if (!hair.empty()) LookDraws::Dress(LookDraws::At(hair, hairEnabled), hairTextures, 0, engine::Color::white(), true);
    LookDraws::SizeAndPhase(gameObject(), female);
}
