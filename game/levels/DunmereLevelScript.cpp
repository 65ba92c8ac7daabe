/*
 * Carries what the scripted levels share: start-up, the clock limit, the opening fade, spoken cues
 * and error reporting. On each frame Update() lets the base class go first, applies the clock
 * limit and, while the clock runs, calls the level's own LevelStep(). A level plugs in through
 * Info(), StageCap(), LevelStep() and RewindLevel(). Its rules answer a mistake either with
 * RaiseFatal(), which stops the clock through the error manager, or with Advice() or Remark(),
 * which speak, subtitle and optionally log while play goes on.
 */
#include "game/levels/DunmereLevelScript.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"
#include "game/effects/Fire.h"
#include "game/effects/Smoke.h"
#include "game/effects/TalkingHuman.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/interface/FadeInOut.h"
#include "game/behaviours/CrewAtExitBehaviors.h"
#include "game/cabin/Door.h"
#include "game/interface/SubtitleManager.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

namespace {

// Dereferences the result unchecked, so pass it only literal dates that exist.
engine::DateTime At(int y, int mo, int d, int h, int mi, int s) { return *engine::DateTime::FromParts(y, mo, d, h, mi, s); }

}  // namespace

const DunmereLevelScript::LevelInfo* DunmereLevelScript::Level(int level) {
    using A = Schemas::AircraftModelType;
    // Level n is read from index n - 1, so the rows must stay in level order; the number inside a
    // row is not consulted here.
    static const std::vector<LevelInfo> levels = {
        {1, "DM01_Overrun_777", A::Boeing777300ER, "SMFor777OverrunDM5", "RunwayOverrun", {"LV5", "Shared"},
         At(2009, 1, 15, 15, 30, 39), 20, 0.5f, 0.5f, 4.0f, false, std::nullopt},
        {2, "DM02_UnplannedDitching_A320", A::AirbusA320, "SMForA320UnplannedDitchingDM6bis", "WaterLanding",
         {"LV6"}, std::nullopt, 20, 0.5f, 0.5f, std::nullopt, true, std::nullopt},
        {3, "DM03_AFatalEncounter", A::Boeing777300ER, "SMFor777Incursion", "GroundCollision",
         {"LV_AFatalEncounter", "LV5", "Shared"}, At(2015, 1, 1, 15, 0, 54), 10, 0.8f, 0.8f, 4.0f, false,
         std::nullopt},
        {4, "DM04_Survivor", A::AirbusA320, "SMForA320Survivor", "CrashLanding", {"LV5", "Shared"},
         At(2014, 6, 1, 21, 1, 5), 23, 0.55f, 0.45f, 4.0f, false, std::nullopt},
        {5, "DM05_RejectedTakeOff", A::EmbraerERJ145, "SMForERJ145AbortedTakeOff", "RejectedTakeOff",
         {"LV_RejectedTakeOff", "LV5", "Shared"}, At(2015, 1, 1, 15, 0, 54), 5, 0.8f, 0.8f, 4.0f, false, 70.0f},
        {6, "DM06_CabinSmoke", A::EmbraerERJ145, "SMForERJ145CabinSmoke", "CabinFumes",
         {"LV_CabinFumes", "LV5", "Shared"}, At(2015, 1, 1, 15, 0, 54), 5, 0.8f, 0.8f, 4.0f, false, std::nullopt},
    };
    return level >= 1 && level <= 6 ? &levels[std::size_t(level - 1)] : nullptr;
}


void DunmereLevelScript::Start() {
    SimulationManagerForDunmere::Start();
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) {
        if (const LevelInfo* info = Info()) logger->levelName = info->levelName;
        logger->levelNum = LevelNumber();
    }
    BindNearbyPassengers();
    BindActors();
    initialAdviceTriggered = afterImpactSettingsTriggered = postExitEventsTriggered = false;
    luggageAdviceTriggered = noStopAdviceTriggered = false;
    stoppedTime = smokeTimer = luggageTimer = unsafeAreaTime = 0.0f;
    const LevelInfo* info = Info();
    if (info && info->firstClockCap) currentMaxTime = *info->firstClockCap;
    if (HasCabinHazards()) {
        // Scene names count from 1 and the array from 0, so slot 0 takes CabinFire1. A name not in
        // the scene leaves its slot unchanged.
        for (std::size_t k = 0; k < cabinFire.size(); ++k)
            if (engine::GameObject* go = world().Find("CabinFire" + std::to_string(k + 1)))
                cabinFire[k] = go->GetComponent<Fire>();
        for (std::size_t k = 0; k < cabinSmoke.size(); ++k)
            if (engine::GameObject* go = world().Find("CabinSmoke" + std::to_string(k + 1)))
                cabinSmoke[k] = go->GetComponent<Smoke>();
    }
    StartCoroutine(FadeIn());
}

// Every passenger whose name contains "nearby" gets a voice, but nearbyPassenger ends up as the
// last match, since the loop does not stop at the first.
void DunmereLevelScript::BindNearbyPassengers() {
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p || p->gameObject().name().find("nearby") == std::string::npos) continue;
        nearbyPassenger = p;
        GiveVoice(*p);
    }
}

void DunmereLevelScript::GiveVoice(Passenger& speaker) {
    // One voice: a template's own source becomes it, so lip sync and remarks agree.
    auto* voice = speaker.gameObject().GetComponent<engine::AudioSource>();
    if (!voice) voice = speaker.gameObject().AddComponent<engine::AudioSource>();
    voice->SetPlayOnAwake(false);
    voice->SetSpatialBlend(1.0f);
    voice->SetMinDistance(2.0f);
    voice->SetMaxDistance(15.0f);
    voice->SetSpread(90.0f);
    // Like the audio source, this is added only when absent, so a passenger can be passed in again
    // without gaining a second one.
    if (!speaker.gameObject().GetComponent<TalkingHumanPassenger>())
        speaker.gameObject().AddComponent<TalkingHumanPassenger>();
}

void DunmereLevelScript::Update() {
    SimulationManagerForDunmere::Update();
    // The cap is applied before LevelStep() looks at the clock, and also while the clock is
    // stopped.
    GateClock();
    if (!RulesRun()) return;
    if (const LevelInfo* info = Info(); info && After(info->firstCue))
        if (auto* controls = dunmereUserControls.As<DunmereUserControlsNew>().get()) controls->showGUI = true;
    LevelStep();
}

// DunmereErrorManager sets the speed to 0 in GameOver() and back to 1 in ResetSimulator(), so the
// level rules pause in between.
bool DunmereLevelScript::RulesRun() const { return simulationClockSpeed > 0.0f; }

// Holds the clock at currentMaxTime until StageCap() offers a later limit. In the drill the cap
// starts at 15:00:25: a clock reaching 15:00:26 is set back to 15:00:25 until the player leaves
// the seat and a far later cap takes over. On later frames the same candidate is no longer
// greater, so the optional jump happens once per stage, and this method never lowers the cap.
void DunmereLevelScript::GateClock() {
    const LevelInfo* info = Info();
    if (!info || !info->firstClockCap) return;  // a level that runs its clock otherwise
    if (std::optional<engine::DateTime> candidate = StageCap(); candidate && *candidate > currentMaxTime) {
        // A player who reaches the stage early skips the rest of the wait.
        if (JumpsClockToOldCap()) currentTime = currentMaxTime;
        currentMaxTime = *candidate;
    }
    if (currentTime > currentMaxTime) currentTime = currentMaxTime;
}

void DunmereLevelScript::BackInTime(FatalErrorCause cause) {
    SimulationManagerForDunmere::BackInTime(cause);
    // Runs after the base class so that the level's own rewind time has the last word.
    RewindLevel(cause);
}

engine::Routine DunmereLevelScript::FadeIn() {
    const LevelInfo* info = Info();
    engine::QualitySettings& quality = engine::QualitySettings::Current();
    // Every path out of this routine has to set the bias again, or the level would keep 0. That
    // happens 1.5 s in with biasAtFadeStart and 2 s in without it.
    quality.lodBias = 0.0f;
    const bool low = engine::Settings::GetString("MobileQuality") == "Low";
    const float bias = info ? (low ? info->lowQualityBias : info->fadeBias) : 1.0f;
    co_await engine::WaitForSeconds(1.5f);
    if (info && info->rotationXBeforeFade)
        if (UserControls* controls = dunmereUserControls.get()) controls->rotationX = *info->rotationXBeforeFade;
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(3.0f);
    if (info && info->biasAtFadeStart) {
        engine::QualitySettings::Current().lodBias = bias;
        // Returning here also skips fadeNoAnimDistance, so such a level keeps the noAnimDistance
        // it already has.
        co_return;
    }
    co_await engine::WaitForSeconds(0.5f);
    engine::QualitySettings::Current().lodBias = bias;
    if (info && info->fadeNoAnimDistance) noAnimDistance = *info->fadeNoAnimDistance;
}

void DunmereLevelScript::RaiseFatal(FatalErrorCause cause, Door* openedDoor) {
    DunmereErrorManager* manager = gameOverManager.get();
    // The level's own handle is tried first, then the manager that woke up last; with neither, the
    // error is dropped.
    if (!manager) manager = DunmereErrorManager::errorManagerInstance.get();
    if (!manager) return;
    // Stored before GameOver(), which starts the death sequence. A call without a door leaves an
    // earlier one in place.
    if (openedDoor) manager->openedDoor = openedDoor;
    manager->GameOver(cause);
}

std::string DunmereLevelScript::ClipPath(const std::string& folder, const std::string& clip) const {
    // Folder "Shared" and clip "GPStop" give "Sounds/DunmereSounds/Shared/", then the value of
    // currentLanguage, then "/GPStop".
    return "Sounds/DunmereSounds/" + folder + "/" + currentLanguage + "/" + clip;
}

std::string DunmereLevelScript::SubtitleText(const std::string& italian, const std::string& chinese) const {
    // Any subtitle language other than Italian gets the Chinese text. This setting is separate
    // from currentLanguage, so voice and subtitle can differ.
    return subtitleLanguage == QuorvinEnums::QuorvinSupportedLanguages::Italiano ? italian : chinese;
}

namespace {

void Speak(engine::AudioSource* source, const std::string& path) {
    if (!source) return;
    source->SetLoop(false);
    source->SetClip(engine::AudioClip::Load(path));
    source->SetVolume(1.0f);
    source->Play();
}

}  // namespace

void DunmereLevelScript::Advice(const std::string& folder, const std::string& clip, const std::string& italian,
                                const std::string& chinese, std::optional<NonFatalErrorCause> cause) {
    // Advice shares one scene object as its speaker. If that object or its source is missing, the
    // subtitle and the log entry still follow.
    engine::GameObject* event = world().Find("2DSoundEvent");
    Speak(event ? event->GetComponent<engine::AudioSource>() : nullptr, ClipPath(folder, clip));
    if (SubtitleManager* subtitles = SubtitleManager::subtitleManagerInstance.get(); useSubtitles && subtitles)
        subtitles->StartNewSubtitle(SubtitleText(italian, chinese));
    if (cause) LogNonFatal(*cause);
}

void DunmereLevelScript::Remark(Passenger& speaker, const std::string& folder, const std::string& clip,
                                const std::string& italian, const std::string& chinese,
                                std::optional<NonFatalErrorCause> cause) {
    // Plays on the speaker's own source, the one GiveVoice() sets up for nearby passengers.
    // Without a source the remark is silent but still subtitled and logged.
    Speak(speaker.gameObject().GetComponent<engine::AudioSource>(), ClipPath(folder, clip));
    if (SubtitleManager* subtitles = SubtitleManager::subtitleManagerInstance.get(); useSubtitles && subtitles)
        subtitles->StartNewSubtitle(SubtitleText(italian, chinese));
    if (cause) LogNonFatal(*cause);
}

std::string DunmereLevelScript::CrewSubtitle(const std::string& italian, const std::string& chinese) const {
    return useSubtitles ? SubtitleText(italian, chinese) : std::string();
}

void DunmereLevelScript::FlowCrewCue(Person* crew, const std::string& folder, const std::string& clip,
                                     const std::string& italian, const std::string& chinese, bool goRight) {
    if (clip.empty()) {
        DunmereManageFlowOnExitBehavior::PlayClip(crew, "", "");
        return;
    }
    if (!DunmereManageFlowOnExitBehavior::PlayClip(crew, ClipPath(folder, clip), CrewSubtitle(italian, chinese)))
        return;
    // Reached only when PlayClip() returned true, so a false result leaves both gaze and gesture
    // as they were.
    crew->lookAtUser = true;
    if (engine::Animator* animator = crew->personAnimator.get())
        animator->Play(goRight ? "CrewSpecific.GoRight" : "CrewSpecific.GoLeft");
}

void DunmereLevelScript::BlockingCrewCue(Person* crew, const std::string& folder, const std::string& clip,
                                         const std::string& italian, const std::string& chinese) {
    if (clip.empty()) BlockExitBehavior::PlayClip(crew, "", false, "");
    else BlockExitBehavior::PlayClip(crew, ClipPath(folder, clip), true, CrewSubtitle(italian, chinese));
}

// Unlike a fatal error, this touches neither the clock nor the controls. Without a player the
// event is still logged, at a default position.
void DunmereLevelScript::LogNonFatal(NonFatalErrorCause cause) {
    DunmereLogger* logger = DunmereLogger::loggerInstance.get();
    UserPassenger* up = userPassenger.get();
    if (!logger) return;
    engine::Vector3 at = up ? up->transform().position() : engine::Vector3();
    logger->AddLogEvent(DunmereNonFatalErrorLogEventType(engine::DateTime::Now(), at.x, at.y, at.z, cause));
}
