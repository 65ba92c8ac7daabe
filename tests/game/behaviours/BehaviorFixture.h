#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

// A world with a scenario manager (noAnimDistance 10), a factory and the player, for the
// behaviour tests: people get the real controllers and an audio source; behaviours are
// started as the time-line (or, for the player, a pressed button) starts them.
class BehaviorTest : public ::testing::Test {
protected:
    BehaviorTest() {
        w.manager->noAnimDistance = 10.0f;
        playerObject = w.world.CreateGameObject("MaleUser");
        playerObject->SetTag("Player");
        playerObject->transform().SetPosition({0, 0, -30});
        playerObject->AddComponent<engine::Animator>("Animation/Player");
        playerObject->AddComponent<engine::AudioSource>();
        player = playerObject->AddComponent<UserPassenger>();
        controls = playerObject->AddComponent<UserControls>();
        w.Step();
    }

    template <class P = Passenger>
    P* MakePerson(const std::string& name, engine::Vector3 at = {}, const char* controller = "Animation/Passenger") {
        engine::GameObject* go = w.world.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<engine::Animator>(controller);
        go->AddComponent<engine::AudioSource>();
        return go->AddComponent<P>();
    }
    // A numbered seat at `at` with its placeholder object; the person sits on it.
    SeatRef Seat(::Person& p, int row, engine::Vector3 at) {
        auto seat = std::make_shared<::Seat>();
        seat->row = row;
        seat->gameObject = w.world.CreateGameObject("Seat" + std::to_string(row));
        seat->gameObject->transform().SetPosition(at);
        p.AssignSeat(seat);
        p.transform().SetLocalPosition({});
        return seat;
    }
    // Starts the behaviour on its person; the player's passenger as the player's choice.
    QuorvinBehavior* Ask(::Person& p, const std::string& name, const std::string& target = "") {
        auto r = RuntimeWorld::Request(name, target);
        if (auto* up = dynamic_cast<UserPassenger*>(&p)) up->SetUserSelectedBehavior(r);
        else p.SetTrackBehavior(r);
        return p.mainBehavior.get();
    }
    // Frames until `done` holds (checked after each), or -1 after `seconds`.
    int FramesUntil(const std::function<bool()>& done, float seconds = 20.0f) {
        int limit = int(seconds / 0.02f);
        for (int i = 1; i <= limit; ++i) {
            w.Step();
            if (done()) return i;
        }
        return -1;
    }
    // Frames until the behaviour reports completed (or has gone), or -1.
    int FramesToComplete(QuorvinBehavior* b, float seconds = 20.0f) {
        engine::Handle<QuorvinBehavior> h(b);
        return FramesUntil([&] { return !h || h->completed; }, seconds);
    }
    void Seconds(float s) { w.Step(int(s / 0.02f + 0.5f)); }
    static engine::Animator& Anim(::Person& p) { return *p.gameObject().GetComponent<engine::Animator>(); }

    RuntimeWorld w;
    engine::GameObject* playerObject;
    UserPassenger* player;
    UserControls* controls;
};
