/*
 * Two components that work once per frame. One counts frames in windows of just over a second and
 * writes the last full count to a text that a virtual button shows or hides; until that text is
 * found by name, the search is repeated each frame. The other fixes a direction and origin on
 * waking, then sets its image's position from them each frame.
 */
#include "game/interface/ShowFramerate.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Utility.h"

using engine::Time;

void ShowFramerate::FindText() {
    if (engine::GameObject* go = world().Find("ToggleFPSText")) textForFpsDisplay = go->GetComponent<engine::ui::Text>();
}

void ShowFramerate::Start() {
    timeA = Time::timeSinceLevelLoad();
    shouldDisplay = false;
    FindText();
}

void ShowFramerate::Update() {
    if (!textForFpsDisplay) FindText();
    float now = Time::timeSinceLevelLoad();
    if (now - timeA > 1.0f) {
        // The frame that closes the window is not in fps yet, hence the 1: 59 counted frames plus
        // this one give 60.
        lastFPS = fps + 1;
        timeA = now;
        fps = 0;
    } else {
        ++fps;
    }
    if (engine::Input::GetButtonUp("ToggleFPS")) shouldDisplay = !shouldDisplay;
    if (engine::ui::Text* t = textForFpsDisplay.get()) {
        t->SetEnabled(shouldDisplay);
        if (shouldDisplay) t->text = std::to_string(lastFPS);
    }
}

void ImageGuiAnim::Awake() {
    if (auto* rt = gameObject().GetComponent<engine::ui::RectTransform>())
        startPosition = {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
    float a = directionAngle * engine::Mathf::Deg2Rad;
    directionVector = {std::cos(a), std::sin(a), 0};
}

void ImageGuiAnim::Update() {
    auto* rt = gameObject().GetComponent<engine::ui::RectTransform>();
    if (!rt) return;
    float s = Utility::SinTimer(Time::time(), period, 0.0f, 1.0f);
    engine::Vector3 p = startPosition + directionVector * distance * s;
    rt->anchoredPosition = {p.x, p.y};
}

CABINDRILL_COMPONENT(ShowFramerate);
CABINDRILL_COMPONENT(ImageGuiAnim);
