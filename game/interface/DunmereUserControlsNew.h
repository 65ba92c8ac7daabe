#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/levels/ErrorTexts.h"
#include "game/runtime/UserControls.h"
#include "game/scenario/PersonTrackTypes.h"

// The player's controls in the scripted levels and the generated missions: looking from
// the seat, walking the aisle, a bar of up to nine buttons for the actions the passenger
// offers (some start at once from stick gestures), the action record of every action
// started, the back key and the way back to the menu.
class DunmereUserControlsNew : public UserControls {
public:
    using BehaviorRequest = Schemas::Ptr<Schemas::PersonBehaviorType>;
    static constexpr int MaxBehaviors = 9;
    using Slots = std::array<BehaviorRequest, MaxBehaviors>;
    static constexpr const char* kMenuScene = "DM_Menu_Mobile";

    // The button labels in one language.
    struct Labels {
        std::string jumpAndSlideMessage, openDoorMessage, reachAndExitDoorLeftMessage, reachAndExitDoorRightMessage,
            unfastenMessage, fastenMessage, standUpMessage, sitDownMessage, braceMessage, unbraceMessage,
            dropLuggageMessage, takeLuggageMessage, takeLifeVestMessage, takeOxygenMaskMessage,
            inflateLifeVestMessage, seatOnRaftMessage, bendDownText, riseText, warnLuggagerText;
        static Labels Of(ErrorTexts::Language language);
    };
    // What the bar is built from, besides the offered actions.
    struct BarContext {
        Schemas::FlightPhaseType phase = Schemas::FlightPhaseType::Unknown;
        bool ditchingLevel = false;  // the A320 ditching level, with its inflate rule
        bool mustShowInflate = false;
    };
    // The offered actions in slots; later entries win a slot; names the bar does not know
    // are left out (the stick starts some of them).
    static Slots BuildSlots(const std::vector<BehaviorRequest>& offered, const BarContext& context);
    // A filled slot's label and the name of its icon picture.
    struct Face {
        std::string label;
        std::string icon;
    };
    static Face FaceOf(const Schemas::PersonBehaviorType& slot, const Labels& labels, const UserControls& pictures);
    // The bar of buttons: its width for the filled slots, and the filled slots' buttons side
    // by side from its left edge with their faces; the empty ones hidden.
    using Buttons = std::array<engine::Handle<engine::GameObject>, MaxBehaviors>;
    static void SetBarWidth(engine::GameObject* bar, float width);
    // Width 0 and every button hidden: what a bar with nothing to offer, or one switched off, shows.
    static void HideBar(engine::GameObject* bar, const Buttons& buttons);
    // The buttons "BehaviorButton1" to "9", hidden, each pressing `click` with its slot.
    static Buttons FindButtons(engine::Component& owner, const std::function<void(int)>& click);
    static void LayOutBar(engine::GameObject* bar, const Buttons& buttons, const Slots& slots,
                          const std::function<Face(const Schemas::PersonBehaviorType&)>& faceOf);
    // One frame of walking: the speed handed to the locomotion, from the speed before the
    // frame and the stick direction (1 forward, -1 back).
    static float NextSpeed(float current, float dt, int direction, bool luggage, bool bentDown, bool exitChosen);

    void BehaviorButtonClicked(int indexOfButton);
    void ExecuteBehavior(BehaviorRequest behavior);
    void EnableInteraction() override;
    void ReturnToMenu() override;
    engine::Routine FadeOutAndLoadMenu(bool completed);

    // Fields in the order the game knows them.
    bool showGUI = false;
    bool mustShowInflate = false;
    Slots myAvailableBehaviors;
    float enabledTime = 1.0f;
    engine::Quaternion lastDisabledCameraRotation = engine::Quaternion::identity();
    Labels labels;
    engine::Handle<engine::GameObject> panelWithBehaviorButtons;
    Buttons behaviorButtons;

protected:
    void Start() override;
    void Update() override;

private:
    bool Seated() const;
    void MakeKinematic();
    void MakeDynamic();
    void LookSeated(float dt);
    void LookAndWalkStanding(float dt, bool actionStarted);
    // Starts the stick's actions; true when one started (the walk ends for this frame).
    bool StickActions();
    void DrawButtonBar();
    BarContext Context() const;

    bool leavingForMenu_ = false;
};
