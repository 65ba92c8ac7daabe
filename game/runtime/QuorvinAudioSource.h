#pragma once
#include <deque>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/scenario/AudioAndCameraTrackTypes.h"

namespace engine {
class AudioSource;
}

// A scene sound source played by the scenario's audio tracks: the playback puts the due
// event's clip on the audio source, sets the subtitle and raises newAudioEvent.
class QuorvinAudioSource : public engine::Component {
public:
    std::deque<Schemas::Ptr<Schemas::AudioEventType>> audioEventQueue;
    engine::Handle<engine::AudioSource> audioSource;
    bool newAudioEvent = false;
    // Absent: the subtitle line is left alone; empty: the line is cleared.
    std::optional<std::string> subtitle;

protected:
    void Start() override;
    void Update() override;
};
