#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

// A scripted touch on a button's rectangle clicks it, as a finger on the screen would.
TEST(TouchRoutingTest, ScriptedTouchClicksTheButtonUnderIt) {
    World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::RectTransform>()->Stretch();
    auto* go = world.CreateGameObject("Go", &canvas->transform());
    auto* rect = go->AddComponent<ui::RectTransform>();
    rect->sizeDelta = {200, 100};
    go->AddComponent<ui::Image>();
    int clicks = 0;
    go->AddComponent<ui::Button>()->onClick.AddListener([&] { ++clicks; });

    std::string error;
    auto script = InputScript::Parse("at 0.1 touch 0 began 640 360\nat 0.2 touch 0 ended 640 360\n"
                                     "at 0.3 touch 1 began 10 10\nat 0.4 touch 1 ended 10 10\n",
                                     "test-input", error);
    ASSERT_TRUE(script) << error;
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(std::move(*script)));
    for (int i = 0; i < 30; ++i) world.Step(0.02);
    EXPECT_EQ(clicks, 1);
}
