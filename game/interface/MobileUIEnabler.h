#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Image;
}
namespace engine {
class MobileJoystick;
}
class UserControls;

// Shows the on-screen stick (or its touch area) while the player may act, the screen is
// not faded out and the controls do not force it off; hides it otherwise.
class MobileUIEnabler : public engine::Component {
public:
    engine::Handle<engine::MobileJoystick> joystick;
    engine::Handle<engine::ui::Image> image;
    engine::Handle<UserControls> userControls;
    engine::Handle<engine::ui::Image> fadePanel;
    bool isEnabled = true;
    bool forceDisable = false;

protected:
    void Start() override;
    void Update() override;

private:
    void Show(bool on);
};
