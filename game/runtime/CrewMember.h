#pragma once
#include <memory>

#include "game/runtime/Person.h"
#include "game/scenario/PlaceholderPosition.h"

// A cabin crew member: stands at its placeholder at the start and, in generated missions,
// re-plans when knocked out or when the exit it waits at is unusable.
class CrewMember : public Person {
public:
    void AssignInitialPosition(std::shared_ptr<PlaceholderPosition> position) {
        initialPlaceholderPosition = std::move(position);
    }

    // The calls at an exit in the voice of the crew member on `crew`: the exit is blocked,
    // and the way out is here.
    static const char* BlockedExitCall(const engine::GameObject& crew);
    static const char* ManageFlowCall(const engine::GameObject& crew);

    // Fields in the order the game knows them.
    bool shouldInitPosition = true;
    std::shared_ptr<PlaceholderPosition> initialPlaceholderPosition;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Replan();
};
