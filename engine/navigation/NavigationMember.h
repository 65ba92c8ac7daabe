#pragma once
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

// What agents, obstacles and surfaces share: while enabled they belong to their
// world's navigation system.
template <class Self>
class NavigationMember : public Component {
protected:
    void OnEnable() override { world().template Service<NavigationSystem>().Join(static_cast<Self&>(*this)); }
    void OnDisable() override { Leave(); }
    void OnDestroy() override { Leave(); }

    NavigationSystem* system_ = nullptr;  // set while a member

private:
    friend class NavigationSystem;
    void Leave() {
        if (system_) system_->Leave(static_cast<Self&>(*this));
    }
};

}  // namespace engine
