#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/cabin/CabinHooks.h"
#include "game/interface/SubtitleManager.h"
#include "support/TempAssets.h"
#include "tests/engine/audio/WavBytes.h"

// Marks the stand-ins of people in the zone tests.
class TestPerson : public engine::Component {
public:
    bool isUser = false;
};

// A throw-away assets folder with the cabin's controllers and a short tone for every
// sound of the doors and slides, so that tests can see what plays; people are the
// TestPerson stand-ins while it lives.
class CabinTestAssets {
public:
    CabinTestAssets() : controllers_(ReadControllers()) {
        for (auto& [path, text] : controllers_) temp_.Write(path + ".json", text);
        std::vector<float> tone(8000, 0.25f);
        for (const char* sound : {"Sounds/Plane/FloorLevelDoorOpening", "Sounds/Plane/SlideDeployment"})
            temp_.Write(std::string(sound) + ".wav", WavBytes(tone, 1, 8000));
        engine::AudioClip::ClearCache();
        CabinHooks::Reset();  // no layers of the person model's people left from an earlier world
        CabinHooks::isPerson = [](const engine::GameObject& go) { return go.GetComponent<TestPerson>() != nullptr; };
        CabinHooks::isUserPassenger = [](const engine::GameObject& go) {
            auto* p = go.GetComponent<TestPerson>();
            return p && p->isUser;
        };
    }
    ~CabinTestAssets() {
        engine::AudioClip::ClearCache();
        CabinHooks::Reset();
    }

    // How often a clip started playing in the world.
    static int Plays(engine::World& world, const std::string& clip) {
        int n = 0;
        for (const auto& e : world.Service<engine::AudioSystem>().history())
            if (e.kind == engine::AudioEventKind::Play && e.clip == clip) ++n;
        return n;
    }

private:
    static std::vector<std::pair<std::string, std::string>> ReadControllers() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const char* path : {"Animation/Door", "Animation/Slide", "Animation/OxygenMask"})
            out.emplace_back(path, engine::Resources::LoadText(path).value_or(""));
        return out;
    }

    std::vector<std::pair<std::string, std::string>> controllers_;
    TempAssets temp_;
};

// The scene's subtitle line, with the text widget it writes to.
inline SubtitleManager* MakeSubtitleLine(engine::World& world) {
    world.CreateGameObject("SubtitleText")->AddComponent<engine::ui::Text>();
    return world.CreateGameObject("SubtitleManager")->AddComponent<SubtitleManager>();
}

// Steps the world for about the given seconds of 20 ms frames.
inline void StepSeconds(engine::World& world, double seconds) {
    for (int i = 0, n = int(seconds / 0.02 + 0.5); i < n; ++i) world.Step(0.02);
}
