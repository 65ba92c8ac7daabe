#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Routine.h"
#include "game/levels/ErrorCauses.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/scenario/EmergencyScenarioType.h"

namespace engine {
class GameObject;
}
class Door;
class Fire;
class Passenger;
class Person;
class RedirectCollider;
class Smoke;

// The shared frame of the scripted levels' scripts: the start order, the per-frame order
// (base step, clock gating, then the level's events and rules while the clock runs), the
// advice lines, the rewind contract and the opening fade-in. The concrete script is the
// level's identity: the death sequences and the controls ask it which level runs.
class DunmereLevelScript : public SimulationManagerForDunmere {
public:
    // One scripted level as the menu, the logger and the scripts know it.
    struct LevelInfo {
        int level;
        const char* scene;
        Schemas::AircraftModelType aircraft;
        const char* script;
        const char* levelName;  // the logger's
        std::vector<std::string> soundFolders;
        std::optional<engine::DateTime> firstClockCap;  // none: the level gates its clock otherwise
        float firstCue;                                 // level seconds at which the bar shows
        // The opening fade-in: detail bias after it (lowQualityBias when "MobileQuality" is
        // "Low"), noAnimDistance after it (none: left alone), the bias set as the fade starts
        // rather than after it, and the player's look turned before it.
        float fadeBias;
        float lowQualityBias;
        std::optional<float> fadeNoAnimDistance;
        bool biasAtFadeStart;
        std::optional<float> rotationXBeforeFade;
    };
    // Levels 1 to 6; null for any other number.
    static const LevelInfo* Level(int level);

    // The scripted level this script directs (1 to 6); 0 for a script that is none of them.
    virtual int LevelNumber() const { return 0; }
    // The debris that falls in front of a door opened onto it (level 3's `scrap`).
    virtual engine::GameObject* DebrisObject() const { return nullptr; }

    // The base rewind first (sources and flight tracks), then the level's own checkpoint.
    void BackInTime(FatalErrorCause cause) override;
    // The opening fade-in: detail down, the screen up over 3 s, then the level's detail.
    engine::Routine FadeIn();

    // Seconds of level time: the scenario clock since its initial time.
    double LevelTime() const { return currentTime.SecondsSince(initialTime); }
    // Strict tests, as every level's events use them.
    bool After(double a) const { return LevelTime() > a; }
    bool Within(double a, double b) const { return LevelTime() > a && LevelTime() < b; }

    // A fatal error on the level's manager; a door cause names the door first.
    void RaiseFatal(FatalErrorCause cause, Door* openedDoor = nullptr);
    // A spoken advice: the clip on "2DSoundEvent" ("Sounds/DunmereSounds/" + folder + "/"
    // + currentLanguage + "/" + clip), the subtitle in the subtitle language, and, unless
    // none is given, the non-fatal record.
    void Advice(const std::string& folder, const std::string& clip, const std::string& italian,
                const std::string& chinese, std::optional<NonFatalErrorCause> cause);
    // The same remark from a passenger's own voice.
    void Remark(Passenger& speaker, const std::string& folder, const std::string& clip, const std::string& italian,
                const std::string& chinese, std::optional<NonFatalErrorCause> cause);
    // A crew member speaks to the player through its flow behaviour: the cue repeats with its
    // subtitle, the crew member looks at the player and waves right or left. An empty clip
    // stops the cue. Nothing for a crew member that runs no flow behaviour.
    void FlowCrewCue(Person* crew, const std::string& folder, const std::string& clip, const std::string& italian,
                     const std::string& chinese, bool goRight);
    // The same through an exit-blocking crew member, looping; an empty clip stops it.
    void BlockingCrewCue(Person* crew, const std::string& folder, const std::string& clip,
                         const std::string& italian, const std::string& chinese);
    void LogNonFatal(NonFatalErrorCause cause);
    std::string SubtitleText(const std::string& italian, const std::string& chinese) const;
    std::string ClipPath(const std::string& folder, const std::string& clip) const;

    // Fields in the order the scripts know them.
    engine::DateTime currentMaxTime;
    bool initialAdviceTriggered = false;
    bool afterImpactSettingsTriggered = false;
    bool postExitEventsTriggered = false;
    bool luggageAdviceTriggered = false;
    bool noStopAdviceTriggered = false;
    float stoppedTime = 0.0f;
    float smokeTimer = 0.0f;
    float luggageTimer = 0.0f;
    float unsafeAreaTime = 0.0f;
    engine::Handle<Passenger> nearbyPassenger;
    std::array<engine::Handle<Fire>, 16> cabinFire;
    std::array<engine::Handle<Smoke>, 12> cabinSmoke;
    std::vector<engine::Handle<RedirectCollider>> wingColliders;              // scene
    std::vector<engine::Handle<engine::GameObject>> insideAudioSourcesParents;  // scene
    std::vector<engine::Handle<engine::GameObject>> objectToHideAtImpact;       // scene

    template <class F>
    static void Reflect(F& f) {
        SimulationManagerForDunmere::Reflect(f);
        f("wingColliders", &DunmereLevelScript::wingColliders)(
            "insideAudioSourcesParents", &DunmereLevelScript::insideAudioSourcesParents)(
            "objectToHideAtImpact", &DunmereLevelScript::objectToHideAtImpact);
    }

protected:
    void Start() override;
    void Update() override;

    // --- what each level adds to the frame
    // The level's row of the table; a script that is none of the six levels gives its own.
    virtual const LevelInfo* Info() const { return Level(LevelNumber()); }
    // Its own actors, zones and doors, after the "nearby" passengers are bound.
    virtual void BindActors() {}
    // Whether the level has cabin fire or smoke objects to find.
    virtual bool HasCabinHazards() const { return false; }
    // The clock cap of the most advanced stage the player has reached, or none; with
    // `jumpToOldCap` a later cap first moves the clock to the old one.
    virtual std::optional<engine::DateTime> StageCap() { return std::nullopt; }
    virtual bool JumpsClockToOldCap() const { return true; }
    // Whether events and rules run this frame (the clock runs; some levels ask more).
    virtual bool RulesRun() const;
    // The level's timed events and safety rules.
    virtual void LevelStep() {}
    // The level's checkpoint for a cause: clock, people, flags.
    virtual void RewindLevel(FatalErrorCause) {}
    // A speaking passenger's own positional voice and lip sync.
    static void GiveVoice(Passenger& speaker);

private:
    // A crew voice's subtitle: none when subtitles are off.
    std::string CrewSubtitle(const std::string& italian, const std::string& chinese) const;
    void BindNearbyPassengers();
    void GateClock();
};
