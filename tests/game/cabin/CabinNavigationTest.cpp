/*
 * Checks that a walker placed at one named spot of a cabin scene can find a complete path to
 * another, be it along the aisles, over a wing or across the ground. Each row loads its scene into
 * a fresh world, puts an agent at the start, steps once and then only asks for the path, so nobody
 * actually walks it.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshPath.h"

using namespace engine;

namespace {

// People walk the cabin's aisles to the doors and, once out, the ground to safety.
TEST(CabinNavigationTest, TheWalkableFloorJoinsAislesDoorsWingsAndGround) {
    struct Case {
        const char* scene;
        const char* from;
        const char* to;
    } cases[] = {
        {"AirbusA320", "2L/AislePlace", "1R/AislePlace"},
        {"Boeing777300ER", "5L/AislePlace", "1L/AislePlace"},
        {"Boeing777300ER", "3R/AislePlace", "4L/AislePlace"},
        {"Boeing777300ER", "4L/OutsideRespawnPlace", "SafePlacesOnLand/SafePlace1"},
        {"EvacuationEmbraerERJ145", "LeftOverwing1/OutsideRespawnPlace", "LeftOverwing1/JumpPlace"},
        {"EvacuationEmbraerERJ145", "1R/OutsideRespawnPlace", "SafePlacesOnLand/SafePlace3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.from + " -> " + c.to);
        World world;
        ASSERT_TRUE(world.scenes().LoadScene(c.scene));
        GameObject* walker = world.CreateGameObject("Walker");
        walker->transform().SetPosition(world.Find(c.from)->transform().position());
        auto* agent = walker->AddComponent<NavMeshAgent>();
        // The step comes before the agent is asked anything. A start place off the walkable floor
        // ends the test here.
        world.Step(0.02);
        ASSERT_TRUE(agent->isOnNavMesh());
        NavMeshPath path;
        EXPECT_TRUE(agent->CalculatePath(world.Find(c.to)->transform().position(), path));
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    }
}

}  // namespace
