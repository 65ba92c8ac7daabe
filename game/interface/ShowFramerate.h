#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// A frames-per-second read-out, toggled by the virtual button "ToggleFPS".
class ShowFramerate : public engine::Component {
public:
    static inline int lastFPS = 60;
    int fps = 0;
    float timeA = 0;
    bool shouldDisplay = false;
    engine::Handle<engine::ui::Text> textForFpsDisplay;

protected:
    void Start() override;
    void Update() override;

private:
    void FindText();
};

// Swings an interface image between its start position and `distance` units along
// `directionAngle` (0 right, 90 up) with the given period.
class ImageGuiAnim : public engine::Component {
public:
    float directionAngle = 0;
    float distance = 1;
    float period = 1;
    engine::Vector3 directionVector;
    engine::Vector3 startPosition;

    template <class F>
    static void Reflect(F& f) {
        f("directionAngle", &ImageGuiAnim::directionAngle)("distance", &ImageGuiAnim::distance);
        f("period", &ImageGuiAnim::period);
    }

protected:
    void Awake() override;
    void Update() override;
};
