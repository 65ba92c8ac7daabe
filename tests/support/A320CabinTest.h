#pragma once
// The full A320 cabin (scene "EvacuationAirbusA320", the player at 29F) loaded and settled,
// for tests that move a few chosen people while everybody else stays seated.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"

class A320CabinTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::DeleteAll();
        ASSERT_TRUE(world.scenes().LoadScene("EvacuationAirbusA320"));
        Frames(60);
        sm = SimulationManager::simulationManagerInstance.get();
        ASSERT_TRUE(sm && sm->airplane);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    // The passenger seated at the placeholder ("C07").
    Passenger* At(const std::string& placeholder) {
        for (auto& h : sm->passengers)
            if (Passenger* p = h.get(); p && p->currentSeat && p->currentSeat->gameObject &&
                                        p->currentSeat->gameObject->name() == placeholder)
                return p;
        return nullptr;
    }

    engine::World world{1};
    SimulationManager* sm = nullptr;
};
