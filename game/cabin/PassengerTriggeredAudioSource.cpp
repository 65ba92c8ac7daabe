/*
 * Plays a looping-style crowd sound from a head count that is refreshed at intervals and cached
 * between them. Update compares the cached count with kMinimumCrowd: reaching it starts the sound
 * through StartPlaying, falling below it stops the sound. The stopped flag keeps a running sound
 * from being restarted each frame, while newAudioEvent forces a restart with new settings. Start
 * must run first, since CountPersons uses the physics world it stores.
 */
#include "game/cabin/PassengerTriggeredAudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/cabin/CabinHooks.h"
#include "game/common/Utils.h"
#include "game/interface/SubtitleManager.h"

CABINDRILL_COMPONENT(PassengerTriggeredAudioSource);

void PassengerTriggeredAudioSource::Start() {
    QuorvinAudioSource::Start();
    insidePersonsCount = 0;
    stopped = true;
    if (audioSource) baseVolume = audioSource->volume();
    physics_ = &engine::Physics();
}

int PassengerTriggeredAudioSource::CountPersons() const {
    // A person with two colliders in the zone counts twice, as the crowd volume expects.
    int n = 0;
    for (const auto& c : physics_->OverlapBox(transform().position(), transform().localScale() * 0.5f,
                                              CabinHooks::PersonLayers()))
        if (c && CabinHooks::IsPerson(c->gameObject())) ++n;
    return n;
}

void PassengerTriggeredAudioSource::Update() {
    // The timer starts at zero, so the first count comes only after more than countInterval has
    // built up; until then the zone reads as empty.
    if (countTime > countInterval) {
        insidePersonsCount = CountPersons();
        countTime = 0.0f;
    } else {
        countTime += engine::Time::deltaTime();
    }
    if (!audioSource) return;
    bool crowd = insidePersonsCount >= kMinimumCrowd;
    if ((newAudioEvent || stopped) && crowd && audioSource->clip()) StartPlaying();
    // This follows StartPlaying because that reads the source's own volume as the new base;
    // scaling first would spoil it. With a base of 0.8, four people give 3 / 15 * 0.8 = 0.16, and
    // sixteen give 0.8.
    if (insidePersonsCount > 1) audioSource->SetVolume(float(insidePersonsCount - 1) / kFullCrowd * baseVolume);
    if (!crowd && !stopped) {
        audioSource->Stop();
        stopped = true;
    }
}

void PassengerTriggeredAudioSource::StartPlaying() {
    // A new event brings its own volume, which the crowd then scales.
    if (newAudioEvent) baseVolume = audioSource->volume();
    audioSource->SetPitch(Utils::MyRandomFloat(0.9f, 1.1f));
    // A random offset within the clip keeps repeated starts from sounding alike.
    audioSource->SetTime(Utils::MyRandomFloat(0.0f, audioSource->clip()->length()));
    audioSource->Play();
    if (auto line = SubtitleManager::subtitleManagerInstance; line && subtitle) line->StartNewSubtitle(*subtitle);
    stopped = false;
    newAudioEvent = false;
}
