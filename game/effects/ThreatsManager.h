#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class Fire;
class Smoke;

// The registry of every fire and smoke of the scene, made from "Prefabs/ThreatsManager"
// by the first registration. Registrations are open until the scene starts and frozen
// from then on. The entries are checked handles: fires and smokes destroyed since (burnt
// out by a level script, or gone with a rewind) are skipped by every query.
class ThreatsManager : public engine::Component {
public:
    static engine::Handle<ThreatsManager> _instance;
    // The registry of the running scene, created when there is none.
    static ThreatsManager* instance();

    // Dropped without notice once that kind is frozen.
    static void AddFire(Fire* fire);
    static void AddSmoke(Smoke* smoke);
    static void ConvertFireArray();
    static void ConvertSmokeArray();

    // Null when no registered fire exists; the earlier registered one wins ties.
    static Fire* GetClosestFire(engine::Vector3 position);
    // The distance to the closest registered fire, lit or not, with its used intensity;
    // -1 (and 0) when there is none.
    static float GetDistanceClosestFire(engine::Vector3 position, float& intensity);
    // The same over the smokes that show (used intensity above 0).
    static float GetDistanceClosestSmoke(engine::Vector3 position, float& intensity);
    // Switches every registered fire and smoke off (the rewind rebuilds the sources).
    static void Reset();

    std::vector<engine::Handle<Fire>> allFireArray;
    std::vector<engine::Handle<Smoke>> allSmokeArray;
    std::vector<engine::Handle<Fire>> allFire;
    std::vector<engine::Handle<Smoke>> allSmoke;
    bool convertedFire = false;
    bool convertedSmoke = false;

protected:
    void Start() override;

private:
    const std::vector<engine::Handle<Fire>>& Fires();
    const std::vector<engine::Handle<Smoke>>& Smokes();
};
