#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

// The atomic behaviours that have no class yet. Each prints "MISSING BEHAVIOR: " and its
// name when asked for. The list may only shrink: take a name out when its class comes.
const std::vector<std::string> kWithoutClass = {};

TEST(MissingBehaviorsTest, EveryAtomicNameWithoutClassSaysSo) {
    RuntimeWorld w;
    Passenger* p = w.AddPerson("P");
    std::vector<std::string> missing;
    for (const std::string& name : w.factory->allAtomicBehaviorNames) {
        engine::LogCapture log;
        QuorvinBehavior* b =
            w.factory->AddQuorvinBehavior(&p->gameObject(), name, "", nullptr, Schemas::HealthConditionType::Healthy);
        if (b) {
            EXPECT_EQ(b->behaviorName, name);
            continue;
        }
        missing.push_back(name);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"MISSING BEHAVIOR: " + name});
    }
    EXPECT_EQ(missing, kWithoutClass);
}

}  // namespace
