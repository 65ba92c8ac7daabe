#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
// The world's input plays `script` from now on.
void Play(World& world, const char* script) {
    std::string error;
    auto parsed = InputScript::Parse(script, "test-input", error);
    ASSERT_TRUE(parsed) << error;
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(std::move(*parsed)));
}
}  // namespace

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

    Play(world, "at 0.1 touch 0 began 640 360\nat 0.2 touch 0 ended 640 360\n"
                "at 0.3 touch 1 began 10 10\nat 0.4 touch 1 ended 10 10\n");
    for (int i = 0; i < 30; ++i) world.Step(0.02);
    EXPECT_EQ(clicks, 1);
}

namespace {
// Notes in its per-frame step how many clicks the button had taken by then.
class ClickWatcher : public Component {
public:
    int* clicks = nullptr;
    std::vector<std::pair<std::uint64_t, int>> seen;

protected:
    void Update() override { seen.emplace_back(Time::frameCount(), *clicks); }
};

GameObject* Widget(World& world, GameObject* canvas, const char* name, Vector2 at, Vector2 size) {
    auto* go = world.CreateGameObject(name, &canvas->transform());
    auto* rect = go->AddComponent<ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    go->AddComponent<ui::Image>();
    return go;
}
}  // namespace

// A button's handler has run when the per-frame steps of the frame of the release look:
// a page switched by a click is seen by the same frame's steps, never a frame late.
TEST(TouchRoutingTest, PointerEventsReachTheWidgetsBeforeThePerFrameSteps) {
    World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::RectTransform>()->Stretch();
    int clicks = 0;
    Widget(world, canvas, "Go", {0, 0}, {200, 100})->AddComponent<ui::Button>()->onClick.AddListener([&] { ++clicks; });
    auto* watcher = world.CreateGameObject("Watcher")->AddComponent<ClickWatcher>();
    watcher->clicks = &clicks;
    Play(world, "at 0.05 touch 0 began 50 50\nat 0.09 touch 0 ended 50 50\n");
    std::uint64_t releaseFrame = 0;
    for (int i = 0; i < 10; ++i) {
        world.Step(0.02);
        for (const Touch& t : world.Service<InputSystem>().touches())
            if (t.phase == TouchPhase::Ended) releaseFrame = Time::frameCount();
    }
    ASSERT_GT(releaseFrame, 0u);
    for (auto [frame, count] : watcher->seen)
        EXPECT_EQ(count, frame >= releaseFrame ? 1 : 0) << "frame " << frame;
}

// An open list lies over the widgets behind it: a press on one of its rows chooses that
// option and clicks nothing underneath; a press beside it closes it and goes on as usual.
TEST(TouchRoutingTest, AnOpenDropdownListClaimsThePointer) {
    World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::RectTransform>()->Stretch();
    auto* dropdown = Widget(world, canvas, "Choice", {100, 400}, {200, 40})->AddComponent<ui::Dropdown>();
    dropdown->AddOptions({"High", "Low"});
    int clicks = 0;
    Widget(world, canvas, "Behind", {100, 300}, {200, 100})->AddComponent<ui::Button>()->onClick.AddListener([&] {
        ++clicks;
    });
    auto& ui = world.Service<ui::UiSystem>();
    auto tap = [&](Vector2 p) {
        ui.PointerDown(p);
        ui.PointerUp(p);
    };
    world.Step(0.02);
    tap({150, 420});
    ASSERT_TRUE(dropdown->isExpanded());
    Rect low = dropdown->OptionRects(720)[1];
    EXPECT_TRUE(ui.OnOpenList(low.center()));
    tap(low.center());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(clicks, 0) << "the button behind the list took nothing";
    EXPECT_FALSE(ui.OnOpenList(low.center()));
    tap(low.center());
    EXPECT_EQ(clicks, 1) << "with the list closed the button is there again";

    tap({150, 420});
    tap({250, 310});
    EXPECT_FALSE(dropdown->isExpanded()) << "a press beside the list closes it";
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dropdown->value(), 1);
}

// Code that reads the raw touches asks which widget a finger went down on: the answer holds
// while the finger stays and in the frame it lifts, even when its click has hidden that
// widget; a finger over no widget has none.
TEST(TouchRoutingTest, AFingerKeepsTheWidgetItWentDownOnUntilItLifts) {
    World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::RectTransform>()->Stretch();
    GameObject* go = Widget(world, canvas, "Go", {0, 0}, {200, 100});
    go->AddComponent<ui::Button>()->onClick.AddListener([&] { go->SetActive(false); });
    Play(world, "at 0.05 touch 0 began 50 50\nat 0.05 touch 1 began 600 600\nat 0.13 touch 0 ended 50 50\n");
    auto& ui = world.Service<ui::UiSystem>();
    int listed = 0;
    bool lifted = false;
    for (int i = 0; i < 12; ++i) {
        world.Step(0.02);
        bool zeroListed = false;
        for (const Touch& t : world.Service<InputSystem>().touches()) {
            EXPECT_EQ(ui.PressedOn(t.fingerId), t.fingerId == 0 ? go : nullptr) << "finger " << t.fingerId;
            if (t.fingerId != 0) continue;
            zeroListed = true;
            ++listed;
            lifted = lifted || t.phase == TouchPhase::Ended;
        }
        if (!zeroListed) {
            EXPECT_EQ(ui.PressedOn(0), nullptr) << "frame " << i;
        }
    }
    EXPECT_TRUE(lifted);
    EXPECT_FALSE(go->activeSelf()) << "the click came";
    EXPECT_GE(listed, 3);
}
