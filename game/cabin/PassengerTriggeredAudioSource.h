#pragma once
#include "game/runtime/QuorvinAudioSource.h"

namespace engine {
class PhysicsWorld;
}

// The crowd noise of a zone: it plays while at least two people stand in the zone,
// louder the more there are. People are counted once a second, not every frame.
class PassengerTriggeredAudioSource : public QuorvinAudioSource {
public:
    static constexpr float countInterval = 1.0f;
    static constexpr int kMinimumCrowd = 2;
    static constexpr float kFullCrowd = 15.0f;  // people beyond the first for the base volume

    int insidePersonsCount = 0;
    bool stopped = true;
    float countTime = 0.0f;
    float baseVolume = 1.0f;

protected:
    void Start() override;
    void Update() override;

private:
    int CountPersons() const;
    void StartPlaying();

    engine::PhysicsWorld* physics_ = nullptr;  // found once: the lookup hashes a type name
};
