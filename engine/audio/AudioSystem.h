#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Object.h"

namespace engine {

class AudioListener;
class AudioSource;
class World;

enum class AudioEventKind { Play, PlayOneShot, Stop, Pause, UnPause, End };

// One entry of the play history: what happened to which source, when and how loud.
struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    std::uint64_t frame = 0;  // the frame it happened in (from 1)
    double time = 0;          // unscaled seconds since the world began
    Handle<AudioSource> source;
    std::string object;       // the source's object name at the time
    std::string clip;         // resource path of the clip concerned
    float volume = 0;         // the source's volume (times a one-shot's scale)
    float gain = 0;           // what reaches the ear: volume x listener volume x distance
    float position = 0;       // play position in seconds
};

// The audio of one world: its enabled sources and listeners, the listener volume and
// pause, the backend, and the history of what played. Made on first use; plays one
// frame of sound in the PostLate phase, on unscaled time (sound does not slow down
// with the time scale; the pause menu pauses sources itself).
class AudioSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool paused) { listenerPaused_ = paused; }

    // Every enabled source on an active object, in the order they were switched on.
    std::vector<AudioSource*> Sources() const;
    // Those of them that may have a voice, in the same order: every source with a voice
    // is among them. A frame of playback walks only these, so that silence costs nothing.
    // Refilled by each call, so that a frame of playback makes no list of its own.
    const std::vector<AudioSource*>& Voiced() const;
    // The listener whose position positional sources are heard from (the first
    // enabled one); null when the scene has none.
    AudioListener* ActiveListener() const;

    // How loud a voice of the source reaches the ear now: volume x volumeScale x
    // listener volume x distance attenuation (logarithmic between min and max
    // distance, blended by spatial blend). 0 when the listener is paused.
    float Gain(const AudioSource& source, float volumeScale = 1.0f) const;

    AudioBackend& backend() { return *backend_; }
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    // The latest events, oldest first (at most historyLimit, so a long session stays small).
    static constexpr std::size_t historyLimit = 65536;
    const std::deque<AudioEvent>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }
    void Record(AudioEventKind kind, const AudioSource& source, const std::string& clip, float volumeScale = 1.0f);

    // --- for the audio components
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);
    // A registered source has begun a voice.
    void Voice(AudioSource& source);

private:
    void Update();
    void Unvoice(AudioSource& source);

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Handle<AudioSource>> sources_;
    // By registration order (AudioSource::registered_); sources whose voices have all
    // ended leave at the next frame of playback.
    std::vector<AudioSource*> voiced_;
    mutable std::vector<AudioSource*> voicedNow_;  // what Voiced() answered last
    std::uint64_t registrations_ = 0;
    std::vector<Handle<AudioListener>> listeners_;
    std::deque<AudioEvent> history_;
    float listenerVolume_ = 1.0f;
    bool listenerPaused_ = false;
};

}  // namespace engine
