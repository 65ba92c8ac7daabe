#pragma once
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// One clip being played by a source: the main clip or a one-shot.
struct AudioVoice {
    AudioClipRef clip;
    double position = 0;     // seconds into the clip
    float volumeScale = 1;   // one-shots: their own scale of the source's volume
    bool finished = false;   // set by the backend when a non-looping voice runs out
};

// A sound emitter on an object: a main clip (played, paused, looped, sought) plus any
// number of overlapping one-shots. Flat at spatial blend 0, positional at 1.
// Switching the source or its object off stops it; with playOnAwake it starts its clip
// whenever it is switched on.
class AudioSource : public Component {
public:
    const AudioClipRef& clip() const { return clip_; }
    // A different clip stops what the main voice was playing.
    void SetClip(AudioClipRef clip);
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    float volume() const { return volume_; }
    void SetVolume(float v);          // 0..1; louder requests are capped
    float pitch() const { return pitch_; }
    void SetPitch(float p);           // -3..3; the play position runs at this rate
    int priority() const { return priority_; }
    void SetPriority(int p);          // 0 (most important) .. 256
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float b);    // 0 flat .. 1 positional
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float d);
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d);
    float spread() const { return spread_; }
    void SetSpread(float degrees);    // 0..360: how wide a positional sound spreads

    // Play position of the main clip in seconds; setting it before Play starts there.
    float time() const { return float(main_.position); }
    void SetTime(float seconds);

    // Starts the clip from the play position: where SetTime put it, else from 0 when it
    // was already playing or paused. No clip, or a clip of length 0, plays nothing; a switched-off source
    // plays nothing either and says so in the log.
    void Play();
    // Ends the clip and every one-shot; the play position returns to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Plays a clip once over whatever plays, scaled by volumeScale; leaves clip and time alone.
    void PlayOneShot(AudioClipRef clip, float volumeScale = 1.0f);

    // The main clip or a one-shot is sounding (false while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }

    // The latest samples.size() samples of one channel that the source put out, oldest
    // first, ending at the play position; zeros where nothing sounds.
    void GetOutputData(std::span<float> samples, int channel) const;


    template <class F>
    static void Reflect(F& f) {
        f("clip", &AudioSource::clip_)("playOnAwake", &AudioSource::playOnAwake_)("loop", &AudioSource::loop_)(
            "volume", &AudioSource::volume_)("pitch", &AudioSource::pitch_)("priority", &AudioSource::priority_)(
            "spatialBlend", &AudioSource::spatialBlend_)("spread", &AudioSource::spread_)("minDistance", &AudioSource::minDistance_)(
            "maxDistance", &AudioSource::maxDistance_);
    }

    // --- for audio backends
    bool mainPlaying() const { return playing_; }
    AudioVoice& mainVoice() { return main_; }
    const AudioVoice& mainVoice() const { return main_; }
    std::vector<AudioVoice>& oneShots() { return oneShots_; }
    const std::vector<AudioVoice>& oneShots() const { return oneShots_; }
    // Ends the voices the backend marked finished, as if they ran out on their own.
    void CollectFinished();
    // The main clip or a one-shot is under way, paused or not.
    bool hasVoices() const { return playing_ || !oneShots_.empty(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    void Clamp();
    bool CanPlay(const AudioClipRef& clip) const;

    AudioClipRef clip_;
    bool playOnAwake_ = true;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    int priority_ = 128;
    float spatialBlend_ = 0.0f;
    float spread_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;

    AudioVoice main_;
    bool playing_ = false;
    bool paused_ = false;
    bool sought_ = false;  // SetTime since the last Play
    std::vector<AudioVoice> oneShots_;
    std::uint64_t registered_ = 0;  // when the audio system last took it in; 0 while out
    bool voiced_ = false;           // in the audio system's list of those with voices
};

}  // namespace engine
