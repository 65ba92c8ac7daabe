/*
 * Provides a small world in which level rules, fatal errors and player controls can be tested
 * without a real level. The DrillWorld constructor builds the objects, and the helper classes
 * above it are the ways in: held input, causes to raise, and a script that records rewinds instead
 * of playing them. A test sets one of these, calls Step, and reads the results from the objects or
 * from what Step has gathered over the frames. Settings and RuntimeLinks outlive a single world,
 * so the constructor resets both first.
 */
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/cabin/Airplane.h"
#include "game/effects/DrownEffect.h"
#include "game/effects/ShakeCamera.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/interface/FadeInOut.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/DunmereLevelScript.h"
#include "game/runtime/BehaviorManager.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

// Input the test holds: fingers, virtual buttons, axes and keys.
class HeldInput : public engine::InputBackend {
public:
    // All four members stay in force for every frame until the test changes them; nothing here
    // releases a finger or a key by itself.
    std::vector<engine::RawContact> contacts;
    std::set<std::string, std::less<>> buttons;
    std::map<std::string, float, std::less<>> axes;
    std::set<engine::KeyCode> keys;
    // Contacts, buttons and keys are added to what the frame's input already holds, while an axis
    // held here replaces the value it finds there.
    void Poll(double, engine::RawInput& raw) override {
        raw.contacts.insert(raw.contacts.end(), contacts.begin(), contacts.end());
        raw.buttons.insert(buttons.begin(), buttons.end());
        for (auto& [k, v] : axes) raw.axes[k] = v;
        for (auto k : keys) raw.keys.set(std::size_t(k));
    }
};

// A level script that plays no scenario: it only counts the rewinds it is asked for.
class StillLevel : public DunmereLevelScript {
public:
    int level = 0;
    std::vector<FatalErrorCause> rewinds;
    // Runs parallel to `rewinds`: entry i is the game time at which cause i was asked for.
    std::vector<double> rewindTimes;
    // DebrisObject gives null until a test sets this, and again once the object has been
    // destroyed.
    engine::Handle<engine::GameObject> debris;
    int LevelNumber() const override { return level; }
    engine::GameObject* DebrisObject() const override { return debris.get(); }
    void BackInTime(FatalErrorCause cause) override {
        rewinds.push_back(cause);
        rewindTimes.push_back(engine::Time::timeAsDouble());
    }

protected:
    // The three empty overrides keep the base script's own start and per-frame work from running.
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
};

// Raises its causes from its per-frame step, as a level script's rule does.
class CauseRaiser : public engine::Component {
public:
    std::vector<FatalErrorCause> pending;

protected:
    void Update() override {
        // Needs a live error manager. Causes go out in list order within one frame, and a cause
        // listed twice is raised twice; the clear afterwards keeps them from being raised again in
        // the next frame.
        for (FatalErrorCause c : pending) DunmereErrorManager::errorManagerInstance->GameOver(c);
        pending.clear();
    }
};

// A scripted level reduced to what the fatal-error manager touches: the player seated in
// 7B of an A320, the overlay under "Canvas", the screen fade, the logger, the camera shake
// and the drowning effect. Frames are 20 ms.
class DrillWorld {
public:
    // `scenarioControls` decides the class behind `controls`; only with true may a test cast it to
    // DunmereUserControlsNew.
    explicit DrillWorld(int level = 0, bool nonFearful = false, bool scenarioControls = false) {
        engine::Settings::DeleteAll();
        RuntimeLinks::Reset();
        engine::GameObject* managers = world.CreateGameObject("Managers");
        script = managers->AddComponent<StillLevel>();
        // Set before any frame runs, so no update sees the default level or mood.
        script->level = level;
        script->isNonFearful = nonFearful;
        managers->AddComponent<BehaviorManager>();
        logger = world.CreateGameObject("Logger")->AddComponent<DunmereLogger>();
        // The input system takes ownership of the backend; the pointer kept here is only a view of
        // it, used by held().
        input = &world.Service<engine::InputSystem>().AddBackend(std::make_unique<HeldInput>());

        engine::GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        fadePanel = UiChild(canvas, "FadePanel")->AddComponent<engine::ui::Image>();
        blood = UiChild(canvas, "BloodPanel")->AddComponent<engine::ui::Image>();
        engine::GameObject* panel = UiChild(canvas, "MessageTextPanel");
        panel->AddComponent<engine::ui::Image>();
        tip = UiChild(panel, "GameOverText")->AddComponent<engine::ui::Text>();
        UiChild(panel, "Image")->AddComponent<engine::ui::Image>();
        hint = UiChild(panel, "TouchToContinue")->AddComponent<engine::ui::Text>();
        world.CreateGameObject("Fade")->AddComponent<FadeInOut>();
        shake = world.CreateGameObject("Shake")->AddComponent<ShakeCamera>();
        drown = world.CreateGameObject("Drown")->AddComponent<DrownEffect>();
        world.CreateGameObject("Water");

        user = world.CreateGameObject("MaleUser");
        user->SetTag("Player");
        animator = user->AddComponent<engine::Animator>("Animation/Player");
        passenger = user->AddComponent<UserPassenger>();
        passenger->plane = std::make_shared<Airplane>(Schemas::AircraftModelType::AirbusA320);
        seat = passenger->plane->FindSeat(7, Schemas::SeatColumnType::B);
        seat->gameObject = world.CreateGameObject("B07");
        seat->gameObject->transform().SetPosition({-0.96f, 0, 5.72f});
        passenger->AssignInitialSeat(seat);
        controls = scenarioControls ? user->AddComponent<DunmereUserControlsNew>() : user->AddComponent<UserControls>();

        manager = world.CreateGameObject("ErrorManager")->AddComponent<DunmereErrorManager>();
        raiser = world.CreateGameObject("Rules")->AddComponent<CauseRaiser>();
        bloodLive = blood;
        drownLive = drown;
        // These 60 frames make 1.2 s of game time that has passed before the test's first line.
        // Whatever Step gathers, such as sounds and the strongest blood, already includes them.
        Step(60);  // the player's first idle has settled it on its seat
    }
    // The body of a destructor runs before the members are destroyed, so the links are reset while
    // the world's objects still exist.
    ~DrillWorld() { RuntimeLinks::Reset(); }

    engine::GameObject* UiChild(engine::GameObject* parent, const char* name) {
        engine::GameObject* go = world.CreateGameObject(name, &parent->transform());
        go->AddComponent<engine::ui::RectTransform>();
        return go;
    }
    engine::GameObject* Place(const char* name, engine::Vector3 at, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go->transform().SetPosition(at);
        return go;
    }
    // The cast is valid because the constructor stores nothing but a HeldInput in `input`.
    HeldInput& held() { return static_cast<HeldInput&>(*input); }

    // One frame; notes the sounds the manager started and the strongest blood seen.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Step(0.02);
            // A test may load another scene: only what still lives is read.
            DunmereErrorManager* live = DunmereErrorManager::errorManagerInstance.get();
            // Null when the manager or its source has gone, for instance after a scene change;
            // sounds are then simply not noted.
            if (engine::AudioSource* s = live ? live->audioSource.get() : nullptr) {
                for (auto& v : s->oneShots())
                    if (v.clip) sounds.insert(v.clip->name());
                if (s->clip() && s->isPlaying()) sounds.insert(s->clip()->name());
            }
            if (engine::ui::Image* b = bloodLive.get()) maxBlood = std::max(maxBlood, b->color.a);
            // Latched: once the effect has been active after a frame, the flag stays true even if
            // the effect ends.
            if (DrownEffect* d = drownLive.get()) waterRose = waterRose || d->activated;
        }
    }
    // Raises the causes in the next frame and steps it.
    void Raise(std::vector<FatalErrorCause> causes) {
        // Replaces causes still waiting instead of adding to them. After the step the list is
        // empty again, so each call raises exactly its own causes.
        raiser->pending = std::move(causes);
        Step();
    }
    std::uint64_t frame() const { return world.time().frameCount; }
    // Frames until the fatal error is no longer in hand (at most `limit` frames).
    int RunUntilResumed(int limit = 2000) {
        int n = 0;
        // Gives 0 if no error is in hand, and `limit` if it never clears; the default of 2000
        // frames is 40 s of game time. It reads the raw `manager` pointer, so the manager must
        // still be alive.
        while (manager->fatalErrorInHand && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    int FatalRecords() const {
        int n = 0;
        // Events of other kinds make the cast null and add 0, so only fatal errors are counted.
        for (auto& e : logger->eventList) n += dynamic_cast<DunmereFatalErrorLogEvent*>(e.get()) != nullptr;
        return n;
    }

    // Declared first and therefore destroyed last. The raw pointers below refer to objects that
    // belong to it and are not deleted here.
    engine::World world{3};
    StillLevel* script;
    DunmereLogger* logger;
    engine::InputBackend* input;
    engine::ui::Image* fadePanel;
    engine::ui::Image* blood;
    engine::ui::Text* tip;
    engine::ui::Text* hint;
    ShakeCamera* shake;
    DrownEffect* drown;
    engine::GameObject* user;
    engine::Animator* animator;
    UserPassenger* passenger;
    SeatRef seat;
    UserControls* controls;
    DunmereErrorManager* manager = nullptr;
    CauseRaiser* raiser = nullptr;
    std::set<std::string> sounds;
    // Handles beside the raw `blood` and `drown`: Step goes through these because they become null
    // when a test loads another scene, while the raw pointers would dangle.
    engine::Handle<engine::ui::Image> bloodLive;
    engine::Handle<DrownEffect> drownLive;
    float maxBlood = 0;
    bool waterRose = false;
};
