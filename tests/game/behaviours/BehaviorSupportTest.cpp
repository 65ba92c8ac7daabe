#include <gtest/gtest.h>

#include "game/behaviours/BehaviorSupport.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

class TurnToHeadingTest : public BehaviorTest {};

TEST_F(TurnToHeadingTest, SmallTurnsAreInstantLargeOnesTurnOnTheSpot) {
    struct Case {
        float goalDegrees;
        bool facesAtOnce;
        float headingAfter;  // right after the first call
    } cases[] = {{3, true, 0}, {20, true, 20}, {-35, true, -35}, {90, false, 0}, {-150, false, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.goalDegrees);
        Passenger* p = MakePerson("P", Vector3(0, 0, 0), "Animation/Crew");
        w.Step(2);
        float a = c.goalDegrees * engine::Mathf::Deg2Rad;
        Vector3 goal(5 * std::sin(a), 0, 5 * std::cos(a));
        engine::Animator* animator = &Anim(*p);
        EXPECT_EQ(TurnToHeading(animator, p->transform(), goal), c.facesAtOnce);
        EXPECT_NEAR(Utils::Heading(p->transform().rotation()), c.headingAfter, 0.5f);
        if (!c.facesAtOnce) {
            EXPECT_FLOAT_EQ(animator->GetFloat("Direction"), c.goalDegrees);
            int frames = 0;
            while (!TurnToHeading(animator, p->transform(), goal) && frames < 200) {
                w.Step();
                ++frames;
            }
            EXPECT_GT(frames, 20) << "turned by the animation, on the spot";
            EXPECT_NEAR(SignedAngleTo(p->transform(), goal), 0.0f, 5.0f);
            EXPECT_EQ(p->transform().position(), Vector3(0, 0, 0));
        }
        w.world.Destroy(&p->gameObject());
        w.Step();
    }
}

TEST_F(TurnToHeadingTest, WithoutAnAnimatorEveryTurnIsInstant) {
    engine::GameObject* body = w.world.CreateGameObject("Body");
    EXPECT_TRUE(TurnToHeading(nullptr, body->transform(), Vector3(-5, 0, 0)));
    EXPECT_NEAR(Utils::Heading(body->transform().rotation()), -90.0f, 0.5f);
}

}  // namespace
