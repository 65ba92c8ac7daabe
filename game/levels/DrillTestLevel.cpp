/*
 * Runs a short landing drill whose rules are checked against the level clock on each frame while
 * that clock runs. LevelStep() drops the masks, raises a fatal error for an open belt or a missing
 * brace, shakes the camera and then hands over to SeatedStop(), which times how long the player
 * lingers after the impact. StageCap() frees the clock once the player is up, and RewindLevel()
 * sets it back after a fatal error.
 */
#include "game/levels/DrillTestLevel.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/RedirectCollider.h"
#include "game/effects/Fire.h"
#include "game/effects/ShakeCamera.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/effects/Smoke.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(DrillTestLevel);

namespace {

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

}  // namespace

const DunmereLevelScript::LevelInfo& DrillTestLevel::TestLevelInfo() {
    static const LevelInfo info{0, "DrillTestLevel", Schemas::AircraftModelType::AirbusA320, "DrillTestLevel",
                                "DrillTest", {"Shared"}, engine::DateTime::FromParts(2015, 1, 1, 15, 0, 25), 2,
                                1.0f, 0.8f, 10.0f, false, std::nullopt};
    return info;
}

std::optional<engine::DateTime> DrillTestLevel::StageCap() {
    UserPassenger* up = userPassenger.get();
    // Out of the seat: the rest of the level runs free.
    if (up && !up->currentSeat) return engine::DateTime::FromParts(2016, 1, 1);
    // No new cap while seated, so GateClock() goes on holding the clock at 15:00:25.
    return std::nullopt;
}

void DrillTestLevel::LevelStep() {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    const bool seated = up->currentSeat && up->currentSeat->row != 0;
    // RewindLevel() does not clear this latch, so the masks drop once per level start.
    if (!initialAdviceTriggered && After(6)) {
        initialAdviceTriggered = true;
        TriggerMasks();
    }
    if (seated && Within(5, 8) && !up->hasSeatBeltFastened) return RaiseFatal(FatalErrorCause::NoSeatBelt);
    if (seated && Within(15, 20) && !up->isBracing) return RaiseFatal(FatalErrorCause::NoBrace);
    if (ShakeCamera* shake = ShakeCamera::instance.get())
        shake->SetIntensity(Within(18, 20) ? (isNonFearful ? kGentleImpactShake : kImpactShake) : 0.0f);
    SeatedStop();
}

void DrillTestLevel::SeatedStop() {
    UserPassenger* up = userPassenger.get();
    const std::string& leaf = up->CurrentLeafName();
    if (!up->currentSeat || !After(21) || Contains(leaf, "StepOnAisle")) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        return;
    }
    // Getting up pauses the count instead of clearing it. The count adds frame time because the
    // level clock itself stands still at its cap.
    if (!Contains(leaf, "StandUp") && !Contains(leaf, "UnfastenSeatBelt") && !Contains(leaf, "Unbrace"))
        stoppedTime += engine::Time::deltaTime();
    if (stoppedTime > 15.0f && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        Advice("Shared", "GPStop", "Non perdere tempo!", "不要浪费时间！", NonFatalErrorCause::WastedTimeOnSeat);
    }
    if (stoppedTime > 25.0f) {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
        RaiseFatal(FatalErrorCause::BurstOnSeats);
    }
}

void DrillTestLevel::RewindLevel(FatalErrorCause cause) {
    switch (cause) {
        // 3 s lies before the belt check opens at 5 s, and 12 s before the brace check opens at 15
        // s, so the player has time to act before being judged again.
        case FatalErrorCause::NoSeatBelt: currentTime = initialTime.AddSeconds(3); break;
        case FatalErrorCause::NoBrace: currentTime = initialTime.AddSeconds(12); break;
        case FatalErrorCause::BurstOnSeats: currentTime = currentTime.AddSeconds(-1); break;
        default: break;
    }
}
