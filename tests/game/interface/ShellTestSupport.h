#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/json/JsonText.h"
#include "engine/platform/WorkerThreads.h"
#include "engine/platform/Application.h"
#include "engine/services/NullPublisherLibrary.h"
#include "engine/ui/RectTransform.h"
#include "game/services/DBManager.h"
#include "support/TempAssets.h"

// The game's shell scenes in a throw-away assets folder: the real menu, test and
// debriefing scenes with their pictures, and stand-in level scenes where a test needs a
// level that can be started. Fresh settings; input held by the test, one frame at a time.
class ShellTest : public ::testing::Test {
protected:
    class HeldInput : public engine::InputBackend {
    public:
        engine::RawInput held;
        void Poll(double, engine::RawInput& raw) override {
            for (std::size_t k = 0; k < held.keys.size(); ++k)
                if (held.keys[k]) raw.keys.set(k);
            raw.buttons.insert(held.buttons.begin(), held.buttons.end());
            for (auto& [axis, value] : held.axes) raw.axes[axis] = value;
            raw.contacts.insert(raw.contacts.end(), held.contacts.begin(), held.contacts.end());
        }
    };

    ShellTest() {
        namespace fs = std::filesystem;
        const fs::path& real = realAssets;
        for (const char* dir : {"GUI", "Medals"})
            fs::copy(real / dir, assets.root() / dir, fs::copy_options::recursive);
        for (const char* file : {"DBManager.json", "Toggle_Active.png", "Toggle_Deactive.png", "Radio_Active.png",
                                 "Radio_Deactive.png", "Scenes/DM_Start.json", "Scenes/DM_Menu_Mobile.json",
                                 "Scenes/DM_Test.json", "Scenes/DM_Debriefing_Mobile.json",
                                 "Animation/ScoreDebriefing.json"})
            if (fs::exists(real / file)) {
                fs::create_directories((assets.root() / file).parent_path());
                fs::copy_file(real / file, assets.root() / file);
            }
        engine::Settings::DeleteAll();
        engine::Application::ResetRecorded();
        // Records are kept enciphered in the log, never uploaded: no endpoint.
        fs::path data = engine::Settings::DataFolder();
        fs::create_directories(data);
        studyConfig = data / "study-shell.json";
        std::ofstream(studyConfig) << R"({"key": "0123456789ABCDEF"})";
        ::setenv("CABINDRILL_STUDY_CONFIG", studyConfig.c_str(), 1);
        fs::remove(data / "logData.db");
        auto library = std::make_unique<engine::NullPublisherLibrary>();
        publisher = library.get();
        engine::PublisherLibrary::Install(std::move(library));
        input = &world.Service<engine::InputSystem>().AddBackend(std::make_unique<HeldInput>()).held;
    }
    ~ShellTest() override {
        Settle();
        engine::PublisherLibrary::Install(nullptr);
        ::unsetenv("CABINDRILL_STUDY_CONFIG");
    }

    // The record store, as the start-up scene makes it.
    void MakeRecordStore() {
        engine::Resources::Instantiate("DBManager");
        Settle();
    }
    // Frames until the store's worker threads are done (their ends come back through
    // the main thread).
    void Settle() {
        for (int i = 0; i < 2000 && engine::WorkerThreads::Running() > 0; ++i) {
            world.Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        world.Step(0.02);
    }
    // The records of the log, deciphered, in the order stored.
    std::vector<engine::OrderedJson> Records() {
        Settle();
        std::vector<engine::OrderedJson> out;
        std::ifstream in(engine::Settings::DataFolder() / "logData.db");
        for (std::string line; std::getline(in, line);)
            if (auto r = engine::JsonText::Parse(DBManager::Decrypt(line, DBManager::key))) out.push_back(*r);
        return out;
    }

    static std::filesystem::path RealAssets() {
        const char* env = std::getenv("CABINDRILL_ASSETS");
        return env ? std::filesystem::path(env) : engine::Resources::Root();
    }
    // Every real asset, for a test that plays real levels.
    void CopyAllAssets() {
        std::filesystem::copy(realAssets, assets.root(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    }
    // A level scene that only marks that it was loaded.
    void StandInLevel(const std::string& scene) {
        assets.Write("Scenes/" + scene + ".json", R"({"objects": [{"name": "StandIn"}]})");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Frame() {
        world.Step(0.02);
        // A lifted finger is gone after its frame; a key is pressed for one frame.
        std::erase_if(input->contacts, [](const engine::RawContact& c) { return c.state != engine::RawContact::State::Down; });
        input->keys.reset();
    }
    void Seconds(float s) { Frames(int(s / 0.02f + 0.5f)); }
    void Press(engine::Vector2 p) {
        input->contacts = {{0, p, engine::RawContact::State::Down}};
        Frame();
    }
    void MoveTo(engine::Vector2 p) {
        input->contacts = {{0, p, engine::RawContact::State::Down}};
        Frame();
    }
    void Release(engine::Vector2 p) {
        input->contacts = {{0, p, engine::RawContact::State::Lifted}};
        Frame();
    }
    void Tap(engine::Vector2 p) {
        Press(p);
        Release(p);
    }
    void Back() {
        input->keys.set(std::size_t(engine::KeyCode::Escape));
        Frame();
        Frame();  // released, so that the next press is one
    }
    // The screen centre of an object of the interface.
    engine::Vector2 Centre(const std::string& path) {
        engine::GameObject* go = world.Find(path);
        EXPECT_TRUE(go) << path;
        return go ? engine::ui::RectTransform::ScreenAreaOf(*go).center() : engine::Vector2{};
    }
    bool Shown(const std::string& path) {
        engine::GameObject* go = world.Find(path);
        return go && go->activeInHierarchy();
    }
    std::string ActiveScene() {
        engine::Scene* s = world.scenes().GetActiveScene();
        return s ? s->name() : std::string();
    }
    void StartGame() {
        world.scenes().LoadScene("DM_Start");
        Seconds(3.1f);  // the menu's fade-in, until which the black screen takes the touches
    }

    std::filesystem::path studyConfig;
    std::filesystem::path realAssets = RealAssets();  // before the temporary folder takes over
    TempAssets assets;
    engine::World world;
    engine::RawInput* input = nullptr;
    engine::NullPublisherLibrary* publisher = nullptr;
};
