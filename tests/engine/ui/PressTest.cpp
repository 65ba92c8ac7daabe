/*
 * Checks which widget receives a press and what happens to its listeners and pointer handlers.
 * Press takes an object path, sends the pointer to that widget, and returns a result that is true
 * on success and otherwise explains the problem. Menu builds the layered page that most cases
 * alter in one respect, counting clicks so that a press landing on the wrong layer shows up. The
 * last test calls the UI system directly to cover hit order, event bubbling and canvas order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Press.h"
#include "engine/ui/UiSystem.h"
#include "UiTestScene.h"

using namespace engine;
using namespace engine::ui;
using uitest::Place;
using uitest::Stretched;

namespace {

// Lets every pointer through, as a pass-through marker on an overlay does.
class IgnoreHits : public Component, public RaycastFilter {
public:
    // False rejects the hit at every point, so the graphic on the same object no longer stops the
    // pointer, even with raycastTarget set.
    bool IsRaycastLocationValid(Vector2) const override { return false; }
};

// A pause menu over a full-screen backdrop button, under a fade panel that starts clear
// and lets touches through.
struct Menu {
    GameObject* canvas;
    GameObject* backdrop;
    GameObject* panel;
    GameObject* fade;
    Button* resume;
    Button* exit;
    int backdropClicks = 0, resumeClicks = 0, exitClicks = 0;

    // The listeners capture this Menu, so it must stay at the same address while its buttons can
    // be pressed. Creation order matters too: later siblings lie above earlier ones, which puts
    // the fade panel on top.
    explicit Menu(World& world) {
        canvas = uitest::MakeCanvas(world, "Canvas");
        backdrop = Stretched(world, "Backdrop", canvas);
        backdrop->AddComponent<Image>();
        backdrop->AddComponent<Button>()->onClick.AddListener([this] { ++backdropClicks; });
        panel = Stretched(world, "PausePanel", canvas);
        panel->AddComponent<CanvasGroup>();
        resume = AddButton(world, "Resume", 100, [this] { ++resumeClicks; });
        exit = AddButton(world, "Exit", 200, [this] { ++exitClicks; });
        exit->interactable = false;
        fade = Stretched(world, "FadePanel", canvas);
        auto* black = fade->AddComponent<Image>();
        black->color = Color::clear();
        // Being transparent is not enough to let touches through; the first case below turns this
        // flag on and the clear panel covers the button.
        black->raycastTarget = false;
    }
    Button* AddButton(World& world, const char* name, float y, std::function<void()> onClick) {
        auto* go = Place(world, name, panel, 100, y, 200, 50);
        // The image is what a raycast hits. With its raycastTarget off, the press misses the
        // button and lands on the backdrop.
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        b->onClick.AddListener(std::move(onClick));
        return b;
    }
};

TEST(PressTest, ReachesUsableWidgetsOnly) {
    World world;
    Menu menu(world);
    EXPECT_TRUE(Press("Canvas/PausePanel/Resume"));
    EXPECT_EQ(menu.resumeClicks, 1);
    EXPECT_EQ(UiSystem::Current().selected(), &menu.resume->gameObject());

    // A button that cannot be used still takes the press: the backdrop is not clicked.
    auto r = Press("PausePanel/Exit");
    EXPECT_FALSE(r);
    EXPECT_NE(r.problem.find("'Exit' cannot be used"), std::string::npos) << r.problem;
    EXPECT_EQ(menu.exitClicks + menu.backdropClicks, 0);
    // The failed press also clears the selection left by Resume.
    EXPECT_EQ(UiSystem::Current().selected(), nullptr);

    r = Press("PausePanel/Settings");
    EXPECT_NE(r.problem.find("no active object at 'PausePanel/Settings'"), std::string::npos) << r.problem;
}

TEST(PressTest, WhatLiesAboveAndTheCanvasGroupsDecide) {
    // Each case changes one thing in a new menu and presses Resume. backdropClicks tells a press
    // that was swallowed (0) from one that fell through to the full-screen button (1), since a
    // failed Press may still click what it hit.
    struct Case {
        const char* what;
        std::function<void(Menu&)> setUp;
        bool resumed;
        const char* problem;
        int backdropClicks;
    } cases[] = {
        {"clear fade panel catching touches", [](Menu& m) { m.fade->GetComponent<Image>()->raycastTarget = true; },
         false, "'Canvas/PausePanel/Resume' is covered by 'FadePanel'", 0},
        {"fade panel with a pass-through filter",
         [](Menu& m) {
             m.fade->GetComponent<Image>()->raycastTarget = true;
             m.fade->AddComponent<IgnoreHits>();
         },
         true, "", 0},
        {"page not blocking raycasts", [](Menu& m) { m.panel->GetComponent<CanvasGroup>()->blocksRaycasts = false; },
         false, "covered by 'Backdrop'", 1},
        {"page not interactable", [](Menu& m) { m.panel->GetComponent<CanvasGroup>()->interactable = false; }, false,
         "'Resume' cannot be used", 0},
        {"group switched off", [](Menu& m) {
             // Switching the component off cancels its interactable = false, so the button can be
             // used again.
             auto* g = m.panel->GetComponent<CanvasGroup>();
             g->interactable = false;
             g->SetEnabled(false);
         },
         true, "", 0},
        {"page hidden", [](Menu& m) { m.panel->SetActive(false); }, false, "no active object", 0},
        {"image not a target",
         [](Menu& m) { m.resume->gameObject().GetComponent<Image>()->raycastTarget = false; }, false,
         "covered by 'Backdrop'", 1},
    };
    for (auto& c : cases) {
        // A new world for each case keeps clicks and changed flags from leaking into the next.
        World world;
        Menu menu(world);
        c.setUp(menu);
        auto r = Press("Canvas/PausePanel/Resume");
        EXPECT_EQ(bool(r), c.resumed) << c.what;
        EXPECT_EQ(menu.resumeClicks, c.resumed ? 1 : 0) << c.what;
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.what << ": " << r.problem;
        EXPECT_EQ(menu.backdropClicks, c.backdropClicks) << c.what;
    }
}

TEST(PressTest, ListenersAreReplaceableAndDieWithTheirOwner) {
    World world;
    Menu menu(world);
    auto& onClick = menu.resume->onClick;
    // This also drops the listener Menu added, which is why resumeClicks stays 0 from here on.
    onClick.RemoveAllListeners();
    int mine = 0, owned = 0;
    onClick.AddListener([&] { ++mine; });
    auto* owner = world.CreateGameObject("Owner");
    onClick.AddListener(*owner, [&] { ++owned; });
    // A listener that replaces the listeners takes effect from the next click.
    onClick.AddListener([&] {
        onClick.RemoveAllListeners();
        onClick.AddListener([&] { mine += 10; });
    });
    Press("PausePanel/Resume");
    EXPECT_EQ(menu.resumeClicks, 0);
    // All three listeners ran in the first click, but the one added during it did not, or this
    // would be 11. The second click runs that one alone: 1 + 10.
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(owned, 1);
    Press("PausePanel/Resume");
    EXPECT_EQ(mine, 11);

    auto id = onClick.AddListener(*owner, [&] { ++owned; });
    world.Destroy(owner);
    // A frame is stepped after Destroy before the press that expects the owner's listener to be
    // silent.
    world.Step(0.02);
    Press("PausePanel/Resume");
    EXPECT_EQ(owned, 1);
    // Removing an id whose listener went with its owner leaves the list intact; the remaining
    // listener is the one adding 10.
    onClick.RemoveListener(id);
    EXPECT_EQ(onClick.listenerCount(), 1);
}

// Notes the pointer events a level card gets.
class Card : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    std::string log;
    void OnPointerDown(const PointerEvent& e) override { log += "down@" + std::to_string(int(e.position.x)) + " "; }
    // Logs the release point and the press point separately, so a drag off the card can be told
    // from a plain tap.
    void OnPointerUp(const PointerEvent& e) override {
        log += "up@" + std::to_string(int(e.position.x)) + " from " + std::to_string(int(e.pressPosition.x));
    }
};

TEST(PointerTest, EventsGoUpToTheNearestHandlerAndCanvasesDrawByOrder) {
    World world;
    auto* canvas = uitest::MakeCanvas(world, "GUI");
    // Neither the strip nor the card has an image, so only the picture can be hit. It covers y
    // from 0 to 100, half of the card's height.
    auto* strip = Place(world, "LevelPanel", canvas, 0, 0, 1000, 200);
    auto* cardObject = Place(world, "Level_01", strip, 0, 0, 300, 200);
    auto* card = cardObject->AddComponent<Card>();
    auto* picture = Place(world, "Picture", cardObject, 0, 0, 300, 100);
    picture->AddComponent<Image>();
    auto& ui = UiSystem::Current();

    // The picture is hit; the card above it takes the events; the up goes to what was
    // pressed even when the pointer has moved off it.
    EXPECT_EQ(ui.PointerDown({50, 50}), picture);
    // At x = 700 there is only the strip, which has no graphic, so nothing is returned although
    // the card still hears the release.
    EXPECT_EQ(ui.PointerUp({700, 50}), nullptr);
    EXPECT_EQ(card->log, "down@50 up@700 from 50");
    EXPECT_EQ(ui.PointerUp({50, 50}), nullptr) << "no press in progress";

    // A canvas drawn later covers the first whatever the creation order.
    auto* overlay = uitest::MakeCanvas(world, "Overlay", 5);
    Stretched(world, "Blood", overlay)->AddComponent<Image>();
    ASSERT_EQ(ui.RaycastAll({50, 50}).size(), 2u);
    EXPECT_EQ(ui.Raycast({50, 50})->name(), "Blood");
    // Dropping from 5 to -1 puts the overlay below the first canvas at order 0, so the picture is
    // hit first.
    overlay->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(ui.Raycast({50, 50}), picture);
    // Outside every rectangle but the overlay's.
    EXPECT_EQ(ui.Raycast({50, 150})->name(), "Blood");
    overlay->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(ui.Raycast({50, 150}), nullptr);
}

}  // namespace
