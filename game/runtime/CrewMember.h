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

    // Fields in the order the game knows them.
    bool shouldInitPosition = true;
    std::shared_ptr<PlaceholderPosition> initialPlaceholderPosition;

protected:
    void Awake() override;
    void Update() override;

private:
    void Replan();
};
