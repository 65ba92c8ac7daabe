#pragma once
#include <vector>

#include "game/runtime/Passenger.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/UserBehavior.h"

class Door;
class Slide;

// The player's passenger. It never starts what the scenario asks: it keeps a stack of
// expected behaviours, offers the actions possible where the player stands
// (`avaiableBehaviors`, shown as buttons), starts the one the player picks, follows the
// stack by itself only in passive mode, and notices when the player has got out.
class UserPassenger : public Passenger {
public:
    // Replaces the stack with the expected behaviour; starts nothing.
    void SetTrackBehavior(const BehaviorRequest& personBehavior) override;
    // The player's choice: ends the running behaviour and starts this one.
    void SetUserSelectedBehavior(const BehaviorRequest& personBehavior);
    // Unfolds the top of the stack until it is a plain action or the stack is empty.
    void CalculateBehaviors();
    // Passive mode: starts the top of the stack unless it already runs.
    void DoNextRightBehavior();
    std::string GetTopRightBehaviorTarget() const;
    // Builds `avaiableBehaviors` for where the player stands now.
    void RebuildOffers();

    // Fields in the order the game knows them.
    std::vector<BehaviorRequest> avaiableBehaviors;
    std::vector<BehaviorRequest> behaviorsToAdd;
    bool passiveMode = false;
    bool scenarioCompleted = false;
    std::vector<UserBehaviorRef> userBehaviorStack;  // back() is the top
    std::vector<engine::Handle<Door>> doors;
    engine::Handle<Slide> chosenSlide;
    engine::Handle<Door> chosenDoor;
    bool gameOver = false;
    bool jumpedFromSlide = false;
    float unsafeAreaTime = 0.0f;
    float luggageTimer = 0.0f;

protected:
    void Awake() override;
    void Update() override;

private:
    bool CheckCompletion();
    void EndWayOutOnceOutside();
    void Offer(std::string name, std::optional<std::string> target = std::nullopt);
    void OfferLuggageAhead(bool pushFirst);
    void OfferDoors(bool upright);
    void OfferOverwingExits();
    void OfferSeatBlockSide(bool left);
    void OfferFromAisle(const Aisle& zone);
    bool AnyFullWidthAisle() const;
    const Aisle* FirstNarrowAisle() const;
    void ApplySafetyRules();
    bool SafetyRuleApplies(GameOverCause& cause, engine::Handle<Door>& openedDoor);
};
