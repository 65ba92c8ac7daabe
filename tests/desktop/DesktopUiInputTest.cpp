/*
 * Feeds hand-made SDL events and typed text to UI widgets and checks how they respond, with the
 * world stepped by hand. Mouse and key events go through the SdlInput installed in the world's
 * input system, while text and wheel steps go straight to the DesktopUiInput bridge. Both only
 * queue up work for the checks here: a test sends input, steps the world with Frame, then reads
 * the widget. Each test gets a fresh world and page from the fixture, so nothing carries over
 * between them.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopUiInput.h"
#include "engine/desktop/SdlInput.h"
#include "engine/desktop/WidgetGeometry.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestScene.h"

namespace engine {
namespace {

constexpr int kScreenHeight = 500;  // the widget test screen

// The mouse on a page, through the same path as in the window: SDL events, the input
// system's touches, the widgets. No window is needed.
class DesktopUiInputTest : public ::testing::Test {
protected:
    DesktopUiInputTest() {
        mouse = std::make_shared<SdlInput>();
        SdlInput::Install(world.Service<InputSystem>(), mouse);
        bridge = std::make_unique<DesktopUiInput>(world);
        page = uitest::MakeCanvas(world, "Page");
    }
    GameObject* Widget(const char* name, float x, float y, float w, float h) {
        GameObject* go = uitest::Place(world, name, page, x, y, w, h);
        go->AddComponent<ui::Image>();
        return go;
    }
    // Positions in pixels from the bottom-left corner, as the widgets count them.
    void Send(Uint32 type, float x, float y) {
        // Zeroed, so fields not set below read as 0. SDL_Event is a union, so only the member that
        // belongs to the type may be filled in.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = int(x);
            // SDL counts y down from the top edge, the tests up from the bottom: y = 120 is sent
            // as 500 - 120 = 380.
            e.motion.y = kScreenHeight - int(y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(x);
            e.button.y = kScreenHeight - int(y);
        }
        mouse->HandleEvent(e, kScreenHeight, 1.0f);
    }
    // Press and release go in with no step between them, so the next Frame has to notice a key
    // that is already up again.
    void Key(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        mouse->HandleEvent(e, kScreenHeight, 1.0f);
        e.type = SDL_KEYUP;
        mouse->HandleEvent(e, kScreenHeight, 1.0f);
    }
    void Frame() { world.Step(0.02); }
    // The step between press and release lets the widgets see the button held. After the second
    // step the effect of the click can be checked.
    void Click(float x, float y) {
        Send(SDL_MOUSEBUTTONDOWN, x, y);
        Frame();
        Send(SDL_MOUSEBUTTONUP, x, y);
        Frame();
    }

    // Declared before the bridge, which is built on it: members are destroyed in reverse order, so
    // the world outlives the bridge.
    World world;
    std::shared_ptr<SdlInput> mouse;
    std::unique_ptr<DesktopUiInput> bridge;
    GameObject* page = nullptr;
};

TEST_F(DesktopUiInputTest, AClickPressesTheButtonUnderThePointer) {
    // Covers x 100 to 300 and y 100 to 150, so (150, 120) hits it and (150, 300) passes above.
    auto* button = Widget("Start", 100, 100, 200, 50)->AddComponent<ui::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Click(150, 120);
    EXPECT_EQ(clicks, 1);
    Click(150, 300);
    EXPECT_EQ(clicks, 1) << "beside the button";

    // Down on the button, up elsewhere: no click, as on a phone.
    Send(SDL_MOUSEBUTTONDOWN, 150, 120);
    Frame();
    Send(SDL_MOUSEMOTION, 600, 400);
    Send(SDL_MOUSEBUTTONUP, 600, 400);
    Frame();
    // One more step, so that a click arriving late would be counted too.
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopUiInputTest, DraggingMovesASlidersValue) {
    auto* slider = Widget("Sensitivity", 100, 100, 400, 20)->AddComponent<ui::Slider>();
    Send(SDL_MOUSEBUTTONDOWN, 200, 110);
    Frame();
    // The bar starts at x = 100 and is 400 wide: (200 - 100) / 400 = 0.25.
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f) << "the press sets it";
    Send(SDL_MOUSEMOTION, 400, 140);
    Frame();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f) << "the drag follows along the slider, wherever the height";
    // Past the right end, (900 - 100) / 400 = 2 is held to the maximum of 1.
    Send(SDL_MOUSEMOTION, 900, 140);
    Frame();
    EXPECT_NEAR(slider->value(), 1.0f, 1e-4f);
    Send(SDL_MOUSEBUTTONUP, 900, 140);
    Frame();
    // The bar's left end, which would give 0 if the drag were still on.
    Send(SDL_MOUSEMOTION, 100, 110);
    Frame();
    EXPECT_NEAR(slider->value(), 1.0f, 1e-4f) << "released, the slider stays";
}

TEST_F(DesktopUiInputTest, AnOpenDropdownsListChoosesAndCloses) {
    auto* d = Widget("Language", 100, 300, 200, 40)->AddComponent<ui::Dropdown>();
    d->AddOptions({"中文", "Italiano", "English"});
    Click(150, 320);
    ASSERT_TRUE(d->isExpanded());
    std::vector<Rect> rows = d->OptionRects(kScreenHeight);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_LT(rows[2].y, rows[0].y) << "hanging below";
    // The rows are in the same bottom-left pixels as Click, so a row's centre can be clicked as it
    // is.
    Click(rows[1].center().x, rows[1].center().y);
    EXPECT_EQ(d->value(), 1);
    EXPECT_FALSE(d->isExpanded());

    Click(150, 320);
    ASSERT_TRUE(d->isExpanded());
    Click(700, 50);
    EXPECT_FALSE(d->isExpanded()) << "a press elsewhere closes it";
    EXPECT_EQ(d->value(), 1);
}

TEST_F(DesktopUiInputTest, TypingEditsTheSelectedField) {
    GameObject* go = Widget("Name", 100, 100, 300, 40);
    auto* field = go->AddComponent<ui::InputField>();
    auto* shown = uitest::Place(world, "Text", go, 0, 0, 300, 40)->AddComponent<ui::Text>();
    field->textComponent = shown;
    std::string ended;
    field->onEndEdit.AddListener([&](std::string t) { ended = t; });

    bridge->Type("ciao");
    Frame();
    EXPECT_EQ(field->text(), "") << "not edited before it is selected";

    Click(150, 120);
    ASSERT_TRUE(bridge->editing());
    bridge->Type("Città ");
    bridge->Type("城市");
    Frame();
    EXPECT_EQ(field->text(), "Città 城市");
    // The last character takes three bytes in UTF-8; removing a single byte would leave broken
    // text.
    Key(SDL_SCANCODE_BACKSPACE);
    Frame();
    EXPECT_EQ(field->text(), "Città 城") << "one character back, however many bytes";
    EXPECT_EQ(shown->text, "Città 城");
    Key(SDL_SCANCODE_RETURN);
    Frame();
    EXPECT_EQ(ended, "Città 城");
    EXPECT_FALSE(bridge->editing());
}

TEST_F(DesktopUiInputTest, WheelAndDragScrollTheViewUnderThePointer) {
    GameObject* view = Widget("View", 100, 100, 200, 100);
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    GameObject* content = uitest::Place(world, "Content", view, 0, 0, 200, 500);
    auto* rt = content->GetComponent<ui::RectTransform>();
    // Anchored and pivoted at its top left corner, the content starts with its top at the view's
    // top and overflows below by 500 - 100 = 400 pixels.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    content->AddComponent<ui::Image>();
    scroll->content = rt;
    ASSERT_EQ(scroll->verticalNormalizedPosition(), 1.0f);

    // The wheel call carries no position, so the pointer must be over the view first.
    Send(SDL_MOUSEMOTION, 150, 150);
    bridge->Wheel(-2);  // two steps down the list
    Frame();
    // 1 is the top and the value falls towards the end of the list. The wheel must stop short of
    // the end, or the drag could not lower it further.
    float afterWheel = scroll->verticalNormalizedPosition();
    EXPECT_LT(afterWheel, 1.0f);

    Send(SDL_MOUSEBUTTONDOWN, 150, 120);
    Frame();
    Send(SDL_MOUSEMOTION, 150, 420);  // 300 pixels up: at least to the end of a 400 pixel overflow
    Frame();
    EXPECT_LT(scroll->verticalNormalizedPosition(), afterWheel);
    Send(SDL_MOUSEBUTTONUP, 150, 420);
    Frame();
}

}  // namespace
}  // namespace engine
