/*
 * Runs the start, end and rewind of a scripted level on top of the base simulation manager. Update
 * starts the simulation and then watches the player's scenarioCompleted flag; once that is set,
 * the clock stops and a coroutine saves the log, fades out and changes scene. A rewind rebuilds
 * the sources and resets the track indices, leaving the clock to the caller.
 */
#include "game/runtime/SimulationManagerForDunmere.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ThreatsManager.h"
#include "game/interface/FadeInOut.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

CABINDRILL_COMPONENT(SimulationManagerForDunmere);

void SimulationManagerForDunmere::Start() {
    SimulationManager::Start();
    UserPassenger* up = userPassenger.get();
    // Stays null without a player or without UserControls on the player's object, so the handle is
    // checked again before a button press.
    dunmereUserControls = up ? up->gameObject().GetComponent<UserControls>() : nullptr;
    // Test scenes play without a logger.
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->isFearful = !isNonFearful;
    simulationStarted = false;
    currentLanguage = "English";
}

void SimulationManagerForDunmere::Update() {
    SimulationManager::Update();
    if (!simulationStarted) StartSimulation();
    UserPassenger* up = userPassenger.get();
    // The stopped clock keeps this from firing twice, and holds the end back while a
    // fatal error's sequence has stopped it.
    if (simulationClockSpeed > 0.0f && up && up->scenarioCompleted) {
        engine::Debug::Log("完成关卡");
        simulationClockSpeed = 0.0f;
        StartCoroutine(FadeOutAndLoadDebriefing());
    }
}

// The log is saved before the scene goes away. The 1.1 s wait outlasts the 1.0 s fade, so the
// scene changes only once the fade is over.
engine::Routine SimulationManagerForDunmere::FadeOutAndLoadDebriefing() {
    engine::Debug::Log("保存存档进入");
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->SaveLog(true);
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(1.0f);
    co_await engine::WaitForSeconds(1.1f);
    // This flag is static, so its value would otherwise carry over into the next scene.
    PassengerPersonalizationManager::globalEnableHurt = false;
    world().scenes().LoadScene(kDebriefingScene);
}

void SimulationManagerForDunmere::BackInTime(FatalErrorCause) {
    BuildAudioSources();
    BuildWaterSources();
    ThreatsManager::Reset();
    BuildSmokeSources();
    BuildFireSources();
    currentSpeedEvent = currentFlightPhaseEvent = currentAltitudeEvent = 0;
}

// "Exit" only raises the flag; Update ends the level from there, provided the clock is running.
// Without an image the picture is empty and matches no branch.
void SimulationManagerForDunmere::OnClickLeftOrRight() {
    engine::ui::Image* image = actionImg.get();
    const std::string picture = image ? image->spriteName() : "";
    if (picture == "Exit") {
        if (UserPassenger* up = userPassenger.get()) up->scenarioCompleted = true;
        engine::Debug::Log("结束");
    } else if (picture == "SeatBrace" || picture == "SitDown") {
        if (UserControls* controls = dunmereUserControls.get()) RuntimeLinks::PressActionButton(*controls, 3);
        engine::Debug::Log("斜撑");
    }
}
