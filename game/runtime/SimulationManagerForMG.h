#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/scenario/BrimlowScenarioType.h"

class RedirectCollider;

// The scenario manager of generated and editor missions, played in the aircraft scene with
// the mission's place scene loaded on top. It takes the generator scenario from the live
// generator object, has it translated around the place scene's loading, applies the damage
// at the impact, offers the overwing exits, gives three spoken advices, checks who stands
// in fire or smoke and ends the mission through the game-over manager once the player is
// out. Its identity also switches on the people's re-planning and the player's safety rules.
class SimulationManagerForMG : public SimulationManagerForDunmere {
public:
    static constexpr float maxFireAndSmokeCheckTime = 0.5f;

    engine::Routine PostTerrainLoaded() override;
    engine::Routine FadeIn();
    int ChoosePassengerModel(Schemas::QualityType quality, Schemas::GenderType gender,
                             Schemas::AgeRangeType ageRange) override;

    // Fields in the order the game knows them.
    float fireAndSmokeCheckTimer = 0.0f;
    Schemas::Ptr<Schemas::BrimlowScenarioType> brimlowScenario;  // the generator object's
    std::vector<engine::Handle<RedirectCollider>> wingColliders;
    engine::Vector3 originalHeadBottomPosition;
    engine::Vector3 originalTailBottomPosition;
    bool brokenHead = false;
    bool brokenTail = false;
    bool raftAdviceTriggered = false;
    bool uselessLifeVestAdviceTriggered = false;
    bool luggageAdviceTriggered = false;

    template <class F>
    static void Reflect(F& f) {
        SimulationManagerForDunmere::Reflect(f);
    }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void PassengerCreated(Passenger& passenger, const Schemas::PassengerBehaviorTrackType& track) override;
    void CrewMemberCreated(CrewMember& member) override;

private:
    std::string SetUpMission();
    void Impact();
    void OfferOverwingExits();
    void GiveAdvices();
    void Advise(const std::string& clip, const char* italian, const char* chinese, int cause);
    void CheckFireAndSmoke();
};
