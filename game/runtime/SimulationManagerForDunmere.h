#pragma once
#include <string>

#include "engine/core/Routine.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/ErrorCauses.h"
#include "game/runtime/SimulationManager.h"

class UserControls;

// The scenario manager of the scripted levels, base of their level scripts: starts the
// simulation on the first frame, ends a completed level into the debriefing and rebuilds
// the hazards and sounds when a fatal error rewinds the level.
class SimulationManagerForDunmere : public SimulationManager {
public:
    static constexpr const char* kDebriefingScene = "DM_Debriefing_Mobile";

    // The base of the rewind: sounds, water, smoke and fire from their tracks again, cabin
    // fires and smokes out, and the flight-phase, altitude and speed tracks from their first
    // events. The level script moves the clock; the queues catch up one event per frame.
    virtual void BackInTime(FatalErrorCause gameOverCause);
    engine::Routine FadeOutAndLoadDebriefing();
    // Bound to an on-screen control: by the picture `actionImg` shows, ends the level
    // ("Exit") or presses action button 3 ("SeatBrace", "SitDown").
    void OnClickLeftOrRight();

    // Fields in the order the game knows them.
    bool isNonFearful = false;                            // scene
    engine::Handle<DunmereErrorManager> gameOverManager;  // scene; used by the level scripts
    engine::Handle<UserControls> dunmereUserControls;
    std::string currentLanguage = "English";

    template <class F>
    static void Reflect(F& f) {
        SimulationManager::Reflect(f);
        f("isNonFearful", &SimulationManagerForDunmere::isNonFearful)(
            "gameOverManager", &SimulationManagerForDunmere::gameOverManager);
    }

protected:
    void Start() override;
    void Update() override;
};
