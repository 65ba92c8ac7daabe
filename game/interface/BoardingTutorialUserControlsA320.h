#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/runtime/UserControls.h"
#include "game/scenario/PersonTrackTypes.h"

class Door;
class MobileUIEnabler;

// Level 0: boarding an A320 through door 1L, walking to row 19, stowing the hand luggage,
// stepping to the window seat, sitting down, fastening the belt and looking out. No
// scenario plays: these controls run the whole level, offering actions under behaviour
// names and carrying them out with sequences of their own.
class BoardingTutorialUserControlsA320 : public UserControls {
public:
    enum class BoardingTutorialPhase {
        Beginning = 0,
        InTunnel,
        InFrontGalley,
        OnAisleBeforeSeat,
        OnAisleNearSeat,
        OnAisleAfterSeat,
        OnSeatBlock,
        OnRightSeat,
        Seated,
        End
    };
    using BehaviorRequest = Schemas::Ptr<Schemas::PersonBehaviorType>;
    static constexpr int MaxBehaviors = 9;
    using Slots = std::array<BehaviorRequest, MaxBehaviors>;
    static constexpr const char* kMenuScene = "DM_Menu_Mobile";

    // The title of each phase, by number; entries 0 and 10 never show.
    static const std::array<std::string, 11>& TitleTexts();

    void BehaviorButtonClicked(int indexOfButton);
    void ExecuteBehavior(BehaviorRequest behavior);
    void EnableInteraction() override;
    void ReturnToMenu() override;

    // Fields in the order the game knows them.
    std::vector<BehaviorRequest> avaiableBehaviors;
    BoardingTutorialPhase currentPhase = BoardingTutorialPhase::Beginning;
    BoardingTutorialPhase phaseTextSetted = BoardingTutorialPhase::Beginning;
    engine::Handle<Door> door1L;
    engine::Handle<engine::GameObject> seatPlaceholderOnAisle;
    engine::Handle<engine::GameObject> luggagePlaceholderOnAisle;
    bool hasLuggage = true;
    engine::Handle<engine::GameObject> luggageOnHand;
    engine::Handle<engine::GameObject> luggageOnShelf;
    int stepsToSeat = 2;
    bool showGUI = true;
    Slots myAvailableBehaviors{};
    float enabledTime = 1.0f;
    engine::Quaternion lastDisabledCameraRotation = engine::Quaternion::identity();
    engine::Handle<engine::GameObject> tutorialTitle;
    std::array<std::string, 11> tutorialTitleTexts{};
    engine::Handle<engine::GameObject> swipeImage, touchImage, moveImage, stepImage;
    engine::Handle<engine::GameObject> panelWithBehaviorButtons;
    std::array<engine::Handle<engine::GameObject>, MaxBehaviors> behaviorButtons;
    std::string fastenMessage, sitDownMessage, standUpMessage, putLuggageMessage;
    bool completed = false;
    engine::Handle<engine::GameObject> hostessTransform;
    engine::Handle<engine::Animator> tutorialTextAnimator;

protected:
    void Start() override;
    void Update() override;

private:
    void RunPhaseMachine();
    void LookFromSeatBlock(float dt);
    void Walk(float dt);
    void FillSlots();
    void DrawButtons();
    float DzToRow() const;

    engine::Routine FadeIn();
    engine::Routine FadeOutAndLoadMenu(bool completedLevel);
    engine::Routine ChangeTutorialTextAnim();
    engine::Routine RotateAndPutLuggage();
    engine::Routine SideStep(std::string side);
    // SitDown, StandUp and FastenSeatBelt: the action, its state coming and going, the end.
    engine::Routine SeatAction(std::string action);
    // Moves the body to a pose over `seconds`, by the smooth step of the elapsed share.
    engine::Routine MoveBodyTo(engine::Vector3 position, engine::Quaternion rotation, float seconds);
    void ForceStick(bool off);

    bool leavingForMenu_ = false;
};
