// The time-line: every frame the clock advances and each track applies its due event;
// after every per-frame step the camera shakes by the camera-shake track.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/effects/FireSource.h"
#include "game/effects/SmokeSource.h"
#include "game/effects/WaterSource.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinAudioSource.h"
#include "game/runtime/ScenarioTracks.h"
#include "game/runtime/SimulationManager.h"

using engine::DateTime;
using engine::Quaternion;
using engine::Vector3;
using ScenarioTracks::Due;
using ScenarioTracks::Fraction;
using ScenarioTracks::Items;
using ScenarioTracks::ValueAt;
using namespace Schemas;

namespace {

// Speeds in the track are in km/h while the terrain moves in metres, so 72 km/h becomes 20 m/s.
constexpr float kKmhToMs = 1000.0f / 3600.0f;

// Moves a track's index on by at most one event per call, so two events due in the same frame are
// taken over two frames. An index of -1 means that no event has happened yet, and the last index
// is never passed. The size is cast to int before the subtraction: an empty list then gives -1 and
// the test fails, where an unsigned size would wrap to a huge number.
template <class Event>
void Advance(int& index, const std::vector<Ptr<Event>>& events, DateTime now) {
    if (index < int(events.size()) - 1 && Due(*events[std::size_t(index + 1)], now)) ++index;
}

// Where an event puts a source between events: coordinates, a placeholder's world
// position (zero when missing), or zero without a position.
Vector3 PointOf(const PositionType* p) {
    if (auto* c = dynamic_cast<const CoordinatePositionType*>(p)) return Vector3(float(c->X), float(c->Y), float(c->Z));
    if (auto* h = dynamic_cast<const PlaceholderPositionType*>(p)) {
        engine::GameObject* go = h->PlaceholderName ? engine::World::Current().Find(*h->PlaceholderName) : nullptr;
        return go ? go->transform().position() : Vector3::zero();
    }
    return Vector3::zero();
}

// At the last event: coordinates set the local position, a placeholder the world position
// (left alone when missing), no position leaves it.
void PlaceAt(engine::Transform& t, const PositionType* p) {
    if (auto* c = dynamic_cast<const CoordinatePositionType*>(p)) {
        // Coordinates are relative to the source's parent, while a placeholder is matched where it
        // stands in the world, hence the two different setters.
        t.SetLocalPosition(Vector3(float(c->X), float(c->Y), float(c->Z)));
    } else if (auto* h = dynamic_cast<const PlaceholderPositionType*>(p)) {
        if (engine::GameObject* go = h->PlaceholderName ? engine::World::Current().Find(*h->PlaceholderName) : nullptr)
            t.SetPosition(go->transform().position());
    }
}

// A size left out of an event counts as zero, so a source blending towards such an event shrinks
// to nothing.
Vector3 SizeOf(const Ptr<SizeType>& s) { return s ? Vector3(float(s->X), float(s->Y), float(s->Z)) : Vector3::zero(); }
Quaternion RotationOf(const Ptr<RotationType>& r) {
    return r ? Quaternion::Euler(float(r->X), float(r->Y), float(r->Z)) : Quaternion::identity();
}

// Blends two rotations component by component. A quaternion and its negative describe the same
// rotation, so b is negated when the dot product is negative and the blend takes the shorter way
// round. The mix of two unit quaternions is shorter than one unit, which is why it is normalized
// before it is used as a rotation.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    if (Quaternion::Dot(a, b) < 0.0f) b = Quaternion(-b.x, -b.y, -b.z, -b.w);
    return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
        .normalized();
}

// Takes the due head of a source's queue as its current event; false while it has none.
template <class Event>
bool TakeDue(std::deque<Ptr<Event>>& queue, Ptr<Event>& current, DateTime now) {
    // At most one event is taken per call. After the pop, the new front of the queue is the event
    // the caller blends towards, and an empty queue tells the caller that the current event is the
    // last one.
    if (!queue.empty() && Due(*queue.front(), now)) {
        current = queue.front();
        queue.pop_front();
    }
    return current != nullptr;
}

}  // namespace

// Runs the time-line for one frame in a fixed order: the clock, the track indices, the terrain,
// then people, exits and sources. The later steps all use the same time, and the values read from
// the tracks depend on the indices already moved for it.
void SimulationManager::Update() {
    // SetUp creates the airplane only after it has checked the setting tracks. A set-up that
    // stopped earlier can leave a scenario without an airplane, and this test keeps the track
    // accesses below from running on it.
    if (!emergencyScenario || !airplane) return;
    // The clock follows frame time multiplied by the clock speed: a 0.02 s frame at speed 2 moves
    // the scenario by 0.04 s, and speed 0 freezes it.
    const DateTime now = currentTime = currentTime.AddSeconds(double(engine::Time::deltaTime()) * simulationClockSpeed);
    const SettingTracksType& settings = *emergencyScenario->DynamicData->SettingTracks;
    const auto& phases = Items(settings.FlightPhaseTrack->FlightPhaseEvent);
    const auto& altitudes = Items(settings.AltitudeTrack->AltitudeEvent);
    const auto& speeds = Items(settings.SpeedTrack->SpeedEvent);
    const auto& shakes = CameraShakeEvents();

    Advance(currentFlightPhaseEvent, phases, now);
    Advance(currentAltitudeEvent, altitudes, now);
    Advance(currentSpeedEvent, speeds, now);
    Advance(currentCameraShakeEvent, shakes, now);

    // The terrain slides under the still aircraft by the distance left to run.
    float v = ValueAt(speeds, currentSpeedEvent, &SpeedEventType::Speed, now);
    // Sums the metres still to run, treating the speed as changing evenly between events, so each
    // stretch is the mean speed times its duration. The current stretch counts only from now and
    // starts at the present speed v. With v at 36 km/h, 5 s left and a next speed of 0, it adds
    // (10 + 0) / 2 * 5 = 25 m. At the last event the loop does not run and the distance is 0.
    float distance = 0.0f;
    for (int i = int(speeds.size()) - 2; i >= currentSpeedEvent && i >= 0; --i) {
        const SpeedEventType& a = *speeds[std::size_t(i)];
        const SpeedEventType& b = *speeds[std::size_t(i) + 1];
        bool first = i == currentSpeedEvent;
        float from = first ? v : float(a.Speed);
        float seconds = float(b.TimeStamp.SecondsSince(first ? now : a.TimeStamp));
        distance += (from * kKmhToMs + float(b.Speed) * kKmhToMs) / 2.0f * seconds;
    }
    float h = ValueAt(altitudes, currentAltitudeEvent, &AltitudeEventType::Altitude, now);
    // Altitude is shown by lowering the ground: at altitude 300 the terrain stands at y = -300.
    // Once impactTime has passed, z is held at 0 whatever the speed track still contains.
    if (engine::GameObject* terrain = terrainAttachedObjects.get())
        terrain->transform().SetPosition(Vector3(landedPosition.x, -h, now <= impactTime ? distance : 0.0f));

    PlayPeopleDoorsAndSlides(now);
    PlayWaterSources(now);
    PlaySmokeSources(now);
    PlayFireSources(now);
    PlayAudioSources(now);
}

void SimulationManager::PlayPeopleDoorsAndSlides(DateTime now) {
    // Compacts the list while walking it. The write position kept never gets ahead of i, so no
    // unread entry is overwritten. People who no longer exist or whose queue has run out drop off
    // the list and cost nothing in later frames.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < peopleWithEvents_.size(); ++i) {
        Person* p = peopleWithEvents_[i].get();
        if (!p) continue;
        auto& queue = p->behaviorEventQueue;
        if (!queue.empty() && Due(*queue.front(), now)) {
            auto event = queue.front();
            queue.pop_front();
            p->SetTrackBehavior(event->Behavior);
        }
        if (!queue.empty()) peopleWithEvents_[kept++] = std::move(peopleWithEvents_[i]);
    }
    peopleWithEvents_.resize(kept);

    for (auto& d : doors) {
        Door* door = d.get();
        // Null entries are expected here, because BindDoorsAndSlides keeps one for each track
        // whose exit was not found. Door and slide states switch at their event and are not
        // blended.
        if (!door || door->statusEventQueue.empty() || !Due(*door->statusEventQueue.front(), now)) continue;
        door->openable = door->statusEventQueue.front()->Openable;
        door->statusEventQueue.pop_front();
    }
    for (auto& s : slides) {
        Slide* slide = s.get();
        if (!slide || slide->statusEventQueue.empty() || !Due(*slide->statusEventQueue.front(), now)) continue;
        slide->deployable = slide->statusEventQueue.front()->Deployable;
        slide->statusEventQueue.pop_front();
    }
}

void SimulationManager::PlayWaterSources(DateTime now) {
    for (auto& handle : waterSources) {
        WaterSource* w = handle.get();
        // Until its first event is due a source is skipped and keeps the zero intensity that
        // BuildWaterSources gave it.
        if (!w || !TakeDue(w->waterEventQueue, w->currentWaterEvent, now)) continue;
        const WaterEventType& e = *w->currentWaterEvent;
        engine::Transform& t = w->transform();
        // With nothing left to blend towards, the last event's values are written unchanged in
        // each frame.
        if (w->waterEventQueue.empty()) {
            w->intensity = float(e.Intensity);
            w->length = float(e.Length);
            PlaceAt(t, e.Position.get());
            t.SetLocalRotation(RotationOf(e.Rotation));
            continue;
        }
        const WaterEventType& next = *w->waterEventQueue.front();
        // The fraction runs from this event to the next one: halfway between intensities 0.2 and
        // 0.6 the source gets 0.4.
        float f = Fraction(e, next, now);
        w->intensity = engine::Mathf::Lerp(float(e.Intensity), float(next.Intensity), f);
        w->length = engine::Mathf::Lerp(float(e.Length), float(next.Length), f);
        t.SetLocalPosition(Vector3::Lerp(PointOf(e.Position.get()), PointOf(next.Position.get()), f));
        t.SetLocalRotation(Nlerp(RotationOf(e.Rotation), RotationOf(next.Rotation), f));
    }
}

// Follows the same scheme as the water sources, with density and size in place of intensity and
// length, and without a rotation.
void SimulationManager::PlaySmokeSources(DateTime now) {
    for (auto& handle : smokeSources) {
        SmokeSource* s = handle.get();
        if (!s || !TakeDue(s->smokeEventQueue, s->currentSmokeEvent, now)) continue;
        const SmokeEventType& e = *s->currentSmokeEvent;
        if (s->smokeEventQueue.empty()) {
            s->density = float(e.Density);
            s->size = SizeOf(e.Size);
            PlaceAt(s->transform(), e.Position.get());
            continue;
        }
        const SmokeEventType& next = *s->smokeEventQueue.front();
        float f = Fraction(e, next, now);
        s->density = engine::Mathf::Lerp(float(e.Density), float(next.Density), f);
        s->size = Vector3::Lerp(SizeOf(e.Size), SizeOf(next.Size), f);
        s->transform().SetLocalPosition(Vector3::Lerp(PointOf(e.Position.get()), PointOf(next.Position.get()), f));
    }
}

// Fires have only a size and a position to play; the size alone expresses how strong a fire is.
void SimulationManager::PlayFireSources(DateTime now) {
    for (auto& handle : fireSources) {
        FireSource* s = handle.get();
        if (!s || !TakeDue(s->fireEventQueue, s->currentFireEvent, now)) continue;
        const FireEventType& e = *s->currentFireEvent;
        if (s->fireEventQueue.empty()) {
            s->size = SizeOf(e.Size);
            PlaceAt(s->transform(), e.Position.get());
            continue;
        }
        const FireEventType& next = *s->fireEventQueue.front();
        float f = Fraction(e, next, now);
        s->size = Vector3::Lerp(SizeOf(e.Size), SizeOf(next.Size), f);
        s->transform().SetLocalPosition(Vector3::Lerp(PointOf(e.Position.get()), PointOf(next.Position.get()), f));
    }
}

void SimulationManager::PlayAudioSources(DateTime now) {
    for (auto& handle : audioSources) {
        QuorvinAudioSource* q = handle.get();
        if (!q || q->audioEventQueue.empty() || !Due(*q->audioEventQueue.front(), now)) continue;
        // The event pointer is copied before the pop, so the event stays alive while its fields
        // are read below.
        auto e = q->audioEventQueue.front();
        q->audioEventQueue.pop_front();
        engine::AudioSource* source = q->audioSource.get();
        if (!source) source = q->gameObject().GetComponent<engine::AudioSource>();
        if (source) {
            source->SetClip(engine::AudioClip::Load("Sounds/" + e->ResourceName.value_or("")));
            source->SetLoop(e->Loop);
            source->SetVolume(float(e->Volume));
        }
        // With subtitles switched off the text is emptied, so the subtitle of an earlier event
        // does not stay behind.
        if (!useSubtitles) q->subtitle = std::string();
        else q->subtitle = subtitleLanguage == QuorvinEnums::QuorvinSupportedLanguages::Italiano ? e->ItalianSubtitle : e->Subtitle;
        // Playback is not started here. The flag reports that an event was taken, and it is set
        // even when no AudioSource was found.
        q->newAudioEvent = true;
    }
}

const std::vector<Ptr<CameraShakeEventType>>& SimulationManager::CameraShakeEvents() const {
    // The function returns a reference, so the empty result has to be an object that outlives the
    // call.
    static const std::vector<Ptr<CameraShakeEventType>> none;
    if (!emergencyScenario || !emergencyScenario->DynamicData) return none;
    const Ptr<CameraTracksType>& camera = emergencyScenario->DynamicData->CameraTracks;
    return camera && camera->CameraShakeTrack ? Items(camera->CameraShakeTrack->CameraShakeEvent) : none;
}

void SimulationManager::LateUpdate() {
    // The index stays at -1 until the first shake event is due, and for good in a scenario without
    // a shake track, so the camera is left untouched.
    if (!emergencyScenario || currentCameraShakeEvent == -1) return;
    engine::Camera* camera = userCamera.get();
    if (!camera) return;
    float intensity = ValueAt(CameraShakeEvents(), currentCameraShakeEvent, &CameraShakeEventType::Intensity, currentTime);
    engine::Transform& t = camera->transform();
    // Last frame's shake comes off first, so the rotation the controls give the camera stays.
    t.SetLocalRotation(Quaternion::Inverse(shakeRotation) * t.localRotation());
    // Intensity scales the speed of the noise as well as the angles below, so a stronger shake is
    // both wider and faster.
    float a = 2.5f * intensity;
    float time = engine::Time::time();
    const engine::Transform& me = transform();
    using engine::Mathf;
    // Subtracting 0.5 centres the noise on zero: at intensity 1, noise between 0 and 1 turns the
    // camera by up to 30 degrees either way about the up axis. Each axis samples the noise along a
    // different line, so the three movements do not run in step.
    shakeRotation = Quaternion::AngleAxis(60.0f * intensity * (Mathf::PerlinNoise(a * time, 0.0f) - 0.5f), me.up());
    shakeRotation =
        Quaternion::AngleAxis(30.0f * intensity * (Mathf::PerlinNoise(0.0f, a * time) - 0.5f), me.right()) * shakeRotation;
    shakeRotation =
        Quaternion::AngleAxis(10.0f * intensity * (Mathf::PerlinNoise(a * time, a * time) - 0.5f), me.forward()) *
        shakeRotation;
    // The shake is multiplied on the left, matching the removal at the top: the inverse of S times
    // (S times R) gives R back. Changing the side here without changing it there would make the
    // camera drift.
    t.SetLocalRotation(shakeRotation * t.localRotation());
}

FlightPhaseType SimulationManager::GetCurrentFlightPhase() const {
    if (!emergencyScenario) return FlightPhaseType::Unknown;
    const auto& track = emergencyScenario->DynamicData->SettingTracks->FlightPhaseTrack;
    const auto& phases = Items(track->FlightPhaseEvent);
    // An index outside the track also gives Unknown, so callers can ask before set-up has
    // finished.
    if (currentFlightPhaseEvent < 0 || currentFlightPhaseEvent >= int(phases.size())) return FlightPhaseType::Unknown;
    return phases[std::size_t(currentFlightPhaseEvent)]->FlightPhase;
}
