/*
 * Keeps the sources and listeners of a world, drives the backend once per Update and logs what
 * sources do in a bounded history. Besides the list of registered sources there is a shorter one
 * of those with voices, so a frame needn't visit silent sources. That list is sorted by
 * registration number, and a source's voiced_ flag must agree with its presence there. Sources
 * report through Register, Voice and Record; Update renders, collects finished voices and then
 * trims the list.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

namespace {
template <class T>
void Remove(std::vector<Handle<T>>& list, T& item) {
    // Handles whose object is gone are swept out on the same pass.
    std::erase_if(list, [&](const Handle<T>& h) { return !h || h.get() == &item; });
}
}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<HeadlessAudioBackend>()) {
    // The callback captures this, so the system must stay at its address for as long as the world
    // may run it.
    world_.AddSystem(FramePhase::PostLate, [this] { Update(); });
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetListenerVolume(float v) { listenerVolume_ = Mathf::Clamp01(v); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null brings the headless backend back, so backend_ can be used without a test.
    backend_ = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

std::vector<AudioSource*> AudioSystem::Sources() const {
    std::vector<AudioSource*> out;
    out.reserve(sources_.size());
    for (auto& h : sources_)
        if (AudioSource* s = h.get(); s && s->isActiveAndEnabled()) out.push_back(s);
    return out;
}

// The result is a shared buffer that the next call refills: don't call this again while walking
// it. Being a copy, it isn't disturbed when voiced_ changes during the walk.
const std::vector<AudioSource*>& AudioSystem::Voiced() const {
    voicedNow_.clear();
    for (AudioSource* s : voiced_)
        if (s->isActiveAndEnabled()) voicedNow_.push_back(s);
    return voicedNow_;
}

// The listener registered earliest wins among those switched on; registering again moves one to
// the back.
AudioListener* AudioSystem::ActiveListener() const {
    for (auto& h : listeners_)
        if (AudioListener* l = h.get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

float AudioSystem::Gain(const AudioSource& source, float volumeScale) const {
    if (listenerPaused_) return 0.0f;
    float gain = source.volume() * volumeScale * listenerVolume_;
    float blend = source.spatialBlend();
    AudioListener* listener = blend > 0 ? ActiveListener() : nullptr;
    if (listener) {
        float d = Vector3::Distance(listener->transform().position(), source.transform().position());
        // The small floor avoids dividing by zero, and maxD is raised to minD because std::clamp
        // needs its bounds in order.
        float minD = std::max(source.minDistance(), 1e-3f);
        float maxD = std::max(source.maxDistance(), minD);
        float attenuation = minD / std::clamp(d, minD, maxD);
        // Blend moves between no attenuation and the full one. With minimum 1, distance 4 and
        // blend 0.5, attenuation is 0.25 and the factor 1 - 0.75 * 0.5 = 0.625. Beyond the maximum
        // distance the sound gets no quieter.
        gain *= 1.0f + (attenuation - 1.0f) * blend;
    }
    return gain;
}

// Volume, gain and position are read from the source at this moment, so callers that reset a voice
// must record first if the event should show the old state.
void AudioSystem::Record(AudioEventKind kind, const AudioSource& source, const std::string& clip, float volumeScale) {
    const FrameTime& t = world_.time();
    AudioEvent e;
    e.kind = kind;
    e.frame = t.frameCount;
    e.time = t.unscaledTime;
    e.source = Handle<AudioSource>(const_cast<AudioSource*>(&source));
    e.object = source.gameObject().name();
    e.clip = clip;
    e.volume = source.volume() * volumeScale;
    e.gain = Gain(source, volumeScale);
    e.position = source.time();
    history_.push_back(std::move(e));
    if (history_.size() > historyLimit) history_.pop_front();
}

void AudioSystem::Register(AudioSource& source) {
    Remove(sources_, source);
    sources_.emplace_back(&source);
    // Last in the order now, among the voiced too.
    Unvoice(source);
    // The number changes only while the source is out of voiced_, which is sorted by it. Voices
    // started before registration join on the next line.
    source.registered_ = ++registrations_;
    if (source.hasVoices()) Voice(source);
}
void AudioSystem::Unregister(AudioSource& source) {
    Remove(sources_, source);
    // voiced_ holds plain pointers, so a source has to pass through here before it is destroyed.
    Unvoice(source);
    source.registered_ = 0;
}

// Sources() lists only registered sources: one that starts a voice before it is taken in
// joins when it is.
void AudioSystem::Voice(AudioSource& source) {
    if (source.voiced_ || !source.registered_) return;
    // Inserted by registration number to match the order of sources_: with 2, 5 and 9 in the list,
    // source 6 goes between 5 and 9.
    auto at = std::upper_bound(voiced_.begin(), voiced_.end(), source.registered_,
                               [](std::uint64_t order, const AudioSource* s) { return order < s->registered_; });
    voiced_.insert(at, &source);
    source.voiced_ = true;
}

void AudioSystem::Unvoice(AudioSource& source) {
    if (!std::exchange(source.voiced_, false)) return;
    std::erase(voiced_, &source);
}
void AudioSystem::Register(AudioListener& listener) {
    Remove(listeners_, listener);
    listeners_.emplace_back(&listener);
}
void AudioSystem::Unregister(AudioListener& listener) { Remove(listeners_, listener); }

void AudioSystem::Update() {
    // Unscaled time keeps sound running at its own rate when game time is slowed or stopped.
    // Rendering comes first because it sets the finished marks that the next step collects.
    backend_->Render(*this, world_.time().unscaledDeltaTime);
    for (AudioSource* source : Voiced()) source->CollectFinished();
    std::erase_if(voiced_, [](AudioSource* s) {
        if (s->hasVoices()) return false;
        // Cleared together with the entry; otherwise Voice would take the source for listed and
        // its next sound would never be rendered.
        s->voiced_ = false;
        return true;
    });
}

}  // namespace engine
