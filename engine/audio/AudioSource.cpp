/*
 * Keeps the play state of one emitter: a main voice, a list of one-shots and a pause flag that
 * covers both. Play and PlayOneShot set up voices and report the source to the AudioSystem, whose
 * backend moves the positions on and marks voices that ran out; CollectFinished then clears those
 * away. Changes of state are recorded as events in the system's history. A source must be
 * registered before its voices are rendered, which OnEnable sees to.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

CABINDRILL_COMPONENT(AudioSource);

namespace {
bool Audible(const AudioClipRef& clip) { return clip && clip->samples() > 0; }
std::string PathOf(const AudioClipRef& clip) { return clip ? clip->path() : std::string(); }
}  // namespace

void AudioSource::Awake() { Clamp(); }

void AudioSource::OnEnable() {
    // Registering comes before Play, because the audio system takes no voice from a source it
    // doesn't know yet.
    world().Service<AudioSystem>().Register(*this);
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    // Voices are ended while the source is still registered, so switching it on again doesn't
    // resume them. An idle source skips Stop and thereby keeps a position given by SetTime.
    if (playing_ || paused_ || !oneShots_.empty()) Stop();
    if (auto* audio = world().FindService<AudioSystem>()) audio->Unregister(*this);
}

// Loading writes these fields directly, past the limits in the setters, so Awake sends the loaded
// values through them once.
void AudioSource::Clamp() {
    SetVolume(volume_);
    SetPitch(pitch_);
    SetPriority(priority_);
    SetSpatialBlend(spatialBlend_);
    SetMinDistance(minDistance_);
    SetMaxDistance(maxDistance_);
}

void AudioSource::SetClip(AudioClipRef clip) {
    if (clip == clip_) return;
    if (playing_) {
        // Recorded before the clip and the voice are replaced, so the event carries the old path
        // and the position reached.
        world().Service<AudioSystem>().Record(AudioEventKind::Stop, *this, PathOf(clip_));
        playing_ = false;
        // The pause flag also holds the one-shots, so it may only fall when none are left.
        if (oneShots_.empty()) paused_ = false;
    }
    clip_ = std::move(clip);
    main_ = AudioVoice{clip_};
}

void AudioSource::SetVolume(float v) { volume_ = Mathf::Clamp01(v); }
void AudioSource::SetPitch(float p) { pitch_ = Mathf::Clamp(p, -3.0f, 3.0f); }
void AudioSource::SetPriority(int p) { priority_ = Mathf::Clamp(p, 0, 256); }
void AudioSource::SetSpatialBlend(float b) { spatialBlend_ = Mathf::Clamp01(b); }
void AudioSource::SetMinDistance(float d) { minDistance_ = std::max(d, 0.0f); }
void AudioSource::SetMaxDistance(float d) { maxDistance_ = std::max(d, 0.0f); }
void AudioSource::SetSpread(float degrees) { spread_ = Mathf::Clamp(degrees, 0.0f, 360.0f); }

void AudioSource::SetTime(float seconds) {
    float length = clip_ ? clip_->length() : 0.0f;
    main_.position = Mathf::Clamp(seconds, 0.0f, length);
    // Tells the next Play that this position was chosen and must not be rewound.
    sought_ = true;
}

bool AudioSource::CanPlay(const AudioClipRef& clip) const {
    // A null or empty clip is turned down without a warning. Testing it first also makes
    // clip->path() valid in the warning below.
    if (!Audible(clip)) return false;
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning("AudioSource on '" + gameObject().name() + "' is switched off and cannot play " + clip->path());
    return false;
}

void AudioSource::Play() {
    if (!CanPlay(clip_)) return;
    // playing_ stays true during a pause, so this rewinds a paused clip too. At 3 s a plain Play
    // goes back to 0, while SetTime(5) followed by Play starts at 5. A stopped or finished clip
    // already stands at 0.
    if (playing_ && !sought_) main_.position = 0;
    sought_ = false;
    main_.clip = clip_;
    main_.finished = false;
    playing_ = true;
    // Releases paused one-shots along with the main clip.
    paused_ = false;
    auto& audio = world().Service<AudioSystem>();
    audio.Voice(*this);
    audio.Record(AudioEventKind::Play, *this, clip_->path());
}

void AudioSource::Stop() {
    // Taken before the fields are cleared; a source with nothing under way records no Stop event.
    // The source stays in the system's voiced list until the next Update drops it.
    bool wasSounding = playing_ || !oneShots_.empty();
    playing_ = false;
    paused_ = false;
    oneShots_.clear();
    main_.position = 0;
    sought_ = false;
    main_.finished = false;
    if (wasSounding) world().Service<AudioSystem>().Record(AudioEventKind::Stop, *this, PathOf(clip_));
}

void AudioSource::Pause() {
    if (paused_ || (!playing_ && oneShots_.empty())) return;
    paused_ = true;
    world().Service<AudioSystem>().Record(AudioEventKind::Pause, *this, PathOf(clip_));
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    world().Service<AudioSystem>().Record(AudioEventKind::UnPause, *this, PathOf(clip_));
}

void AudioSource::PlayOneShot(AudioClipRef clip, float volumeScale) {
    if (!CanPlay(clip)) return;
    volumeScale = std::max(volumeScale, 0.0f);
    // Copied now because the clip is moved into the voice before the event is recorded.
    std::string path = clip->path();
    // The pause flag is left alone, so a one-shot added to a paused source is held until UnPause
    // or Play.
    oneShots_.push_back(AudioVoice{std::move(clip), 0.0, volumeScale, false});
    auto& audio = world().Service<AudioSystem>();
    audio.Voice(*this);
    audio.Record(AudioEventKind::PlayOneShot, *this, path, volumeScale);
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::GetOutputData(std::span<float> samples, int channel) const {
    if (auto* audio = world().FindService<AudioSystem>())
        audio->backend().GetOutputData(*this, samples, channel);
    else
        std::fill(samples.begin(), samples.end(), 0.0f);
}

void AudioSource::CollectFinished() {
    if (!(playing_ && main_.finished) &&
        std::none_of(oneShots_.begin(), oneShots_.end(), [](const auto& s) { return s.finished; }))
        return;  // the common case, without the service lookup
    auto& audio = world().Service<AudioSystem>();
    if (playing_ && main_.finished) {
        // Recorded before the reset, since the event takes its position from the main voice and
        // would otherwise report 0.
        audio.Record(AudioEventKind::End, *this, PathOf(clip_));
        playing_ = false;
        main_.position = 0;
        main_.finished = false;
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        if (it->finished) {
            audio.Record(AudioEventKind::End, *this, PathOf(it->clip), it->volumeScale);
            it = oneShots_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
