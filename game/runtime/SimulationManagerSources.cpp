// The scenario's audio, water, smoke and fire sources, built at set-up and again by a rewind.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/effects/FireSource.h"
#include "game/effects/SmokeSource.h"
#include "game/effects/WaterSource.h"
#include "game/runtime/QuorvinAudioSource.h"
#include "game/runtime/ScenarioTracks.h"
#include "game/runtime/SimulationManager.h"

using engine::GameObject;
using ScenarioTracks::Items;
using ScenarioTracks::QueueOf;
using namespace Schemas;

namespace {

// A clone of the named scene template below the given ancestor of it (world placement
// kept), carrying a source component; null, with a log line, when the template is missing.
template <class Source>
Source* CloneSource(const std::string& templateName, int levelsUp) {
    engine::World& w = engine::World::Current();
    GameObject* model = w.Find(templateName);
    // The source component must sit on the template object itself; one on a child is not found and
    // counts as no template.
    Source* source = model ? model->GetComponent<Source>() : nullptr;
    if (!source) {
        engine::Debug::LogError("Scenario set-up: no source template \"" + templateName + "\"");
        return nullptr;
    }
    engine::Transform* parent = model->transform().parent();
    // The count starts at 1 because the direct parent is already the first level: 1 keeps the
    // parent and 2 moves to the grandparent. The walk ends early with null when it passes the top
    // of the hierarchy.
    for (int i = 1; i < levelsUp && parent; ++i) parent = parent->parent();
    GameObject* clone = w.Instantiate(*model, parent, true);
    return clone->GetComponent<Source>();
}

// Removes the whole objects of an earlier build, not just their handles, so building again does
// not leave two sets in the scene. Entries that are already null are passed over.
template <class Source>
void DestroyAll(std::vector<engine::Handle<Source>>& sources) {
    for (auto& s : sources)
        if (Source* source = s.get()) engine::World::Current().Destroy(&source->gameObject());
    sources.clear();
}

const AircraftTracksType* AircraftTracks(const Ptr<EmergencyScenarioType>& s) {
    return s && s->DynamicData ? s->DynamicData->AircraftTracks.get() : nullptr;
}

}  // namespace

// Audio sources are objects the scene already has, so they are only looked up and given a new
// queue, never cloned or destroyed. A track whose source is not found gets a null entry without a
// log line.
void SimulationManager::BuildAudioSources() {
    audioSources.clear();
    if (!emergencyScenario || !emergencyScenario->DynamicData) return;
    for (const auto& track : Items(emergencyScenario->DynamicData->AudioTracks)) {
        const std::string name = track && track->Source ? track->Source->PlaceholderName.value_or("") : "";
        GameObject* go = name.empty() ? nullptr : world().Find(name);
        QuorvinAudioSource* source = go ? go->GetComponent<QuorvinAudioSource>() : nullptr;
        if (source) source->audioEventQueue = QueueOf(track->AudioEvent);
        audioSources.emplace_back(source);
    }
}

void SimulationManager::BuildWaterSources() {
    DestroyAll(waterSources);
    const AircraftTracksType* tracks = AircraftTracks(emergencyScenario);
    if (!tracks) return;
    for (const auto& track : Items(tracks->WaterTrack)) {
        // The kind's identifier is part of the template name, so each water kind used by a
        // scenario needs a template of its own in the scene.
        auto* w = CloneSource<WaterSource>("Water_" + std::string(Identifier(track->WaterKind)), 2);
        if (w) {
            w->kind = track->WaterKind;
            w->intensity = 0.0f;
            w->waterEventQueue = QueueOf(track->WaterEvent);
            // Having no current event makes the playback skip the source until its first event is
            // due, and the zero intensity applies until then.
            w->currentWaterEvent = nullptr;
        }
        waterSources.emplace_back(w);
    }
}

void SimulationManager::BuildSmokeSources() {
    DestroyAll(smokeSources);
    const AircraftTracksType* tracks = AircraftTracks(emergencyScenario);
    if (!tracks) return;
    for (const auto& track : Items(tracks->SmokeTrack)) {
        auto* s = CloneSource<SmokeSource>("Smoke_" + std::string(Identifier(track->SmokeKind)), 1);
        if (s) {
            s->density = 0.0f;
            s->smokeEventQueue = QueueOf(track->SmokeEvent);
            s->currentSmokeEvent = nullptr;
        }
        // Added even when cloning failed, which keeps one entry per track; the playback tests for
        // null.
        smokeSources.emplace_back(s);
    }
}

void SimulationManager::BuildFireSources() {
    DestroyAll(fireSources);
    const AircraftTracksType* tracks = AircraftTracks(emergencyScenario);
    if (!tracks) return;
    for (const auto& track : Items(tracks->FireTrack)) {
        // Fires have no kinds, so every fire track clones the same template and differs only in
        // its events.
        auto* f = CloneSource<FireSource>("FireSourceTemplate", 1);
        if (f) {
            f->fireEventQueue = QueueOf(track->FireEvent);
            f->currentFireEvent = nullptr;
        }
        fireSources.emplace_back(f);
    }
}
