#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
}  // namespace engine
class UserControls;
class UserPassenger;

// What the two fatal-error managers (scripted levels, generated missions) share: the death
// sequences' sounds on a flat source of their own, and the player's body, animator and
// controls that the sequences move.
class FatalErrorSequence : public engine::Component {
public:
    // Fields in the order the game knows them.
    engine::Handle<engine::AudioSource> audioSource;
    engine::AudioClipRef turbulence, bodyHit, bump, splash, heartBeats, drown, explosion, suffocation, painScream;
    engine::Handle<engine::GameObject> userGO;
    engine::Handle<engine::Animator> userAnimator;
    engine::Handle<UserControls> userControls;
    engine::Handle<UserPassenger> userPassenger;

protected:
    // Adds the flat source and loads the sequences' sounds; gives the source.
    engine::AudioSource& LoadSounds();
    // The player's object ("MaleUser"), its animator and controls (none when it is absent).
    void FindUser();
};
