/*
 * Checks what idle and knocked-out behaviours do to a person's animator, seat and collider over
 * time. The tests request a behaviour by name, let a number of seconds pass in frames of 0.02 s
 * and read the animator parameters and transforms. Distance to the object tagged "Player" matters
 * throughout: far away animators are switched off and no pose is drawn. Several effects come after
 * a delay, so the checks are placed shortly before and after the moment they are due. Ending a
 * behaviour cancels its pending effects and resets its parameters.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/IdleBehavior.h"
#include "game/behaviours/KnockedOutBehaviors.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using engine::Animator;
using engine::Vector3;
using Schemas::HealthConditionType;

// A passenger look that only answers the child flag.
class ChildLook : public PassengerPersonalizationManager {
protected:
    // Empty so that this look changes nothing about the person's appearance.
    void ApplyHurt() override {}
};

class IdleStatesTest : public ::testing::Test {
protected:
    IdleStatesTest() {
        // With 10 as the limit, the positions below fall clearly on one side: 30 is far, 2 is
        // near, and 6 lies between the full and the half distance.
        w.manager->noAnimDistance = 10.0f;
        player = w.world.CreateGameObject("Player");
        // The tag marks this object as the one distances are measured from; it stays at the origin
        // unless a test moves it.
        player->SetTag("Player");
    }

    template <class P = Passenger>
    P* MakePerson(const std::string& name, Vector3 at = {}, const char* controller = "Animation/Passenger") {
        engine::GameObject* go = w.world.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<Animator>(controller);
        return go->AddComponent<P>();
    }
    // A numbered seat with its placeholder; the person sits below it, off its origin.
    SeatRef MakeSeat(::Person& p, int row, Vector3 offset) {
        auto seat = std::make_shared<Seat>();
        seat->row = row;
        seat->gameObject = w.world.CreateGameObject("Seat" + std::to_string(row));
        p.AssignSeat(seat);
        // Set after the seat is assigned, so that the offset is relative to the seat and gives the
        // settling something to correct.
        p.transform().SetLocalPosition(offset);
        return seat;
    }
    QuorvinBehavior* Ask(::Person& p, const std::string& name, HealthConditionType health = HealthConditionType::Healthy) {
        auto r = RuntimeWorld::Request(name);
        r->HealthCondition = health;
        p.SetTrackBehavior(r);
        // The request takes effect at once, so the new behaviour can be returned without stepping
        // a frame.
        return p.mainBehavior.get();
    }
    static Animator& Anim(::Person& p) { return *p.gameObject().GetComponent<Animator>(); }
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the float
    // division lands just under a whole number. For example, 1.4 s gives 70 frames.
    void Seconds(float s) { w.Step(int(s / 0.02f + 0.5f)); }

    RuntimeWorld w;
    engine::GameObject* player;
};

TEST_F(IdleStatesTest, IdleSwitchesTheAnimatorOffFarAwayAndDrawsNoVariantThere) {
    Passenger* p = MakePerson("Far", Vector3(30, 0, 0));
    Ask(*p, "Idle");
    Seconds(1.5f);
    EXPECT_FALSE(Anim(*p).enabled());
    EXPECT_EQ(Anim(*p).GetInteger("IdleVariant"), 0);
    // The person at x = 30 is now 2 away, inside the limit of 10. The animator comes back and only
    // then is a variant drawn, -1 being one of the possible results.
    player->transform().SetPosition(Vector3(28, 0, 0));
    Seconds(0.3f);
    EXPECT_TRUE(Anim(*p).enabled());
    EXPECT_NE(Anim(*p).GetInteger("IdleVariant"), 0) << "seated and not bracing: a variant or -1";
}

TEST_F(IdleStatesTest, ThePlayerAndABracingPersonKeepTheirVariant) {
    auto* user = MakePerson<UserPassenger>("MaleUser");
    Passenger* bracing = MakePerson("Bracing");
    bracing->isBracing = true;
    Anim(*bracing).SetInteger("IdleVariant", 3);
    Ask(*user, "Idle");
    Ask(*bracing, "Idle");
    std::set<int> seen;
    // Three seconds are watched frame by frame, so a variant that appears briefly and is taken
    // back would still be caught in the set.
    for (int i = 0; i < 150; ++i) {
        w.Step();
        seen.insert(Anim(*user).GetInteger("IdleVariant"));
        EXPECT_EQ(Anim(*bracing).GetInteger("IdleVariant"), 3);
    }
    EXPECT_EQ(seen, std::set<int>{0});
}

TEST_F(IdleStatesTest, SeatedChildSettlesHigherThanAnAdult) {
    Passenger* adult = MakePerson("Adult");
    Passenger* child = MakePerson("Child");
    child->gameObject().AddComponent<ChildLook>()->child = true;
    MakeSeat(*adult, 5, Vector3(0.3f, 0.05f, 0.2f));
    MakeSeat(*child, 6, Vector3(0.3f, 0.05f, 0.2f));
    Ask(*adult, "Idle");
    Ask(*child, "Idle");
    Seconds(0.5f);
    // After 0.5 s the x offset must have left 0.3 without having reached 0, which rules out a
    // jump. By 1.2 s the exact seat origin is expected, not an approximation; the child ends 0.1
    // higher.
    Vector3 halfway = adult->transform().localPosition();
    EXPECT_GT(halfway.x, 0.05f);
    EXPECT_LT(halfway.x, 0.25f);
    Seconds(0.7f);
    EXPECT_EQ(adult->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(child->transform().localPosition(), Vector3(0, 0.1f, 0));
}

TEST_F(IdleStatesTest, APersonTakenOffItsSeatWhileIdleIsNotPulledBackOntoIt) {
    Passenger* p = MakePerson("Moved");
    MakeSeat(*p, 4, {0.0f, 0.0f, 0.0f});
    Ask(*p, "Idle");
    Seconds(1.5f);
    // The settling is over by now, but the behaviour is still running and must not go on holding
    // the person at the seat it had when it started.
    p->AssignSeat(nullptr);
    p->transform().SetPosition({-2.0f, -0.3f, 1.6f});
    Seconds(1.0f);
    EXPECT_LT((p->transform().position() - Vector3(-2.0f, -0.3f, 1.6f)).magnitude(), 1e-4f);
}

// Poses are drawn at random, so 60 rounds collect what can occur for each kind of person. A
// healthy person gets 1 or 2, dead crew get 3 or 5 with either sign, and dead passengers never get
// the healthy poses.
TEST_F(IdleStatesTest, KnockedOutPosesFollowHealthAndWhoLies) {
    std::set<int> healthy, crew, passengers;
    for (int i = 0; i < 60; ++i) {
        Passenger* p = MakePerson("Healthy" + std::to_string(i));
        CrewMember* c = MakePerson<CrewMember>("Crew" + std::to_string(i), {}, "Animation/Crew");
        Passenger* d = MakePerson("Dead" + std::to_string(i));
        Ask(*p, "IdleKO");
        Ask(*c, "IdleKO", HealthConditionType::Dead);
        Ask(*d, "IdleKO", HealthConditionType::Dead);
        Seconds(1.1f);
        healthy.insert(Anim(*p).GetInteger("IdleKO"));
        crew.insert(Anim(*c).GetInteger("IdleKO"));
        passengers.insert(Anim(*d).GetInteger("IdleKO"));
    }
    EXPECT_EQ(healthy, (std::set<int>{1, 2}));
    EXPECT_EQ(crew, (std::set<int>{3, -3, 5, -5}));
    EXPECT_TRUE(passengers.count(-4) && !passengers.count(4)) << "without a left seat the pose is -4";
    EXPECT_FALSE(passengers.count(1) || passengers.count(2));
}

TEST_F(IdleStatesTest, KnockedOutPoseIsChosenOnceAndOnlyNearThePlayer) {
    Passenger* kept = MakePerson("Kept");
    Passenger* far = MakePerson("Far", Vector3(6, 0, 0));  // beyond half of noAnimDistance
    // A pose other than 0 counts as already chosen and is left alone. The far person shows the
    // opposite case: its pose stays at 0 because none is drawn at that distance.
    Anim(*kept).SetInteger("IdleKO", -5);
    Ask(*kept, "IdleKO", HealthConditionType::Dead);
    Ask(*far, "IdleKO", HealthConditionType::Dead);
    Seconds(2.0f);
    EXPECT_EQ(Anim(*kept).GetInteger("IdleKO"), -5);
    EXPECT_EQ(Anim(*far).GetInteger("IdleKO"), 0);
    // At 6 the person is still within the full limit of 10, so lying persons are switched off at
    // half the distance that applies to idle ones.
    EXPECT_FALSE(Anim(*far).enabled());
}

TEST_F(IdleStatesTest, KnockedOutAtImpactGivesTheSeatBackAfterOneAndAHalfSeconds) {
    Passenger* p = MakePerson("Bumped");
    auto* body = p->gameObject().AddComponent<engine::CapsuleCollider>();
    SeatRef seat = MakeSeat(*p, 4, Vector3());
    Ask(*p, "IdleNoBraceKO", HealthConditionType::Dead);
    // The checks straddle the 1.5 s mark: 70 frames reach 1.4 s, ten more reach 1.6 s. Seat and
    // collider are released together, while the person keeps its reference to the seat.
    Seconds(1.4f);
    EXPECT_FALSE(seat->free);
    EXPECT_TRUE(body->enabled());
    Seconds(0.2f);
    EXPECT_TRUE(seat->free) << "the body stays, the seat counts as free";
    EXPECT_FALSE(body->enabled());
    EXPECT_EQ(p->currentSeat, seat);
}

TEST_F(IdleStatesTest, ReplacedWithinOneAndAHalfSecondsTheBodyKeepsItsCollider) {
    Passenger* p = MakePerson("Smoked");
    auto* body = p->gameObject().AddComponent<engine::CapsuleCollider>();
    Ask(*p, "IdleSmokeKO", HealthConditionType::Dead);
    Seconds(1.0f);
    Ask(*p, "Idle");
    // Two seconds after the first request its delay would be long over; the collider staying on
    // shows that the replaced behaviour no longer acts.
    Seconds(1.0f);
    EXPECT_TRUE(body->enabled());
}

// The crew member lies where the player stands, so distance cannot be the reason for the
// switch-off, which falls between 0.9 s and 1.2 s.
TEST_F(IdleStatesTest, InjuredCrewStaysSwitchedOffWhateverTheDistance) {
    CrewMember* c = MakePerson<CrewMember>("Injured", {}, "Animation/Crew");
    auto* body = c->gameObject().AddComponent<engine::CapsuleCollider>();
    Ask(*c, "IdleInjuredCrew", HealthConditionType::Dead);
    Seconds(0.9f);
    EXPECT_TRUE(Anim(*c).enabled());
    Seconds(0.3f);
    EXPECT_FALSE(Anim(*c).enabled());
    EXPECT_FALSE(body->enabled());
}

TEST_F(IdleStatesTest, FlamesPlayASeatedStateOnANumberedSeatElseDeathFire) {
    Passenger* seated = MakePerson("OnSeat");
    Passenger* standing = MakePerson("Standing");
    MakeSeat(*seated, 7, Vector3());
    seated->isSeated = false;  // the seat decides, not the posture
    Ask(*seated, "IdleFlamesKO", HealthConditionType::Dead);
    Ask(*standing, "IdleFlamesKO", HealthConditionType::Dead);
    w.Step(2);
    // After two frames the cross-fade is still running, so the flames state is read as the next
    // state and not as the current one. The rfind with position 0 tests for a prefix, as several
    // seated states share it.
    std::string next = std::string(Anim(*seated).GetNextAnimatorStateInfo(0).shortName());
    EXPECT_EQ(next.rfind("IdleSeatedKO0", 0), 0u) << next;
    EXPECT_TRUE(Anim(*standing).GetNextAnimatorStateInfo(0).IsName("DeathFire"));
}

TEST_F(IdleStatesTest, EndingAnIdleStateGivesBackItsParameters) {
    Passenger* p = MakePerson("Vest");
    Ask(*p, "IdleWithLifeVest");
    w.Step();
    EXPECT_TRUE(Anim(*p).GetBool("IdleWithLifeVest"));
    Ask(*p, "Idle");
    // No frame passes between the request and this check: the old behaviour clears its flag while
    // being replaced.
    EXPECT_FALSE(Anim(*p).GetBool("IdleWithLifeVest"));
    // A variant set from outside is cleared in the same way when Idle ends.
    Anim(*p).SetInteger("IdleVariant", 5);
    w.Step();
    Ask(*p, "Wait");
    EXPECT_EQ(Anim(*p).GetInteger("IdleVariant"), 0);
}

TEST_F(IdleStatesTest, ComingIntoViewRunsPartOfTheSettlingAgain) {
    Passenger* idle = MakePerson("Idle", Vector3(30, 0, 0));
    Passenger* lying = MakePerson("Lying", Vector3(30, 0, 0));
    auto* a = dynamic_cast<IdleStateBehavior*>(Ask(*idle, "Idle"));
    auto* b = dynamic_cast<IdleStateBehavior*>(Ask(*lying, "IdleKO"));
    ASSERT_TRUE(a && b);
    Seconds(1.5f);
    ASSERT_FALSE(Anim(*idle).enabled());
    // Called through the listener interface, as the engine would do when the person comes into
    // view. Both clocks had passed 1.5 s and are set back, Idle to 0.8 and the lying state to 0.5,
    // so the remaining part of the settling runs again.
    static_cast<engine::VisibilityListener*>(a)->OnBecameVisible();
    static_cast<engine::VisibilityListener*>(b)->OnBecameVisible();
    EXPECT_TRUE(Anim(*idle).enabled());
    EXPECT_FLOAT_EQ(a->timeFromStart, 0.8f);
    EXPECT_FLOAT_EQ(b->timeFromStart, 0.5f);
}

TEST_F(IdleStatesTest, WaitingFarFromThePlayerSwitchesTheAnimatorOffAfterASecond) {
    Passenger* p = MakePerson("Waiting", Vector3(30, 0, 0));
    Ask(*p, "Wait");
    Seconds(0.9f);
    EXPECT_TRUE(Anim(*p).enabled());
    Seconds(0.3f);
    EXPECT_FALSE(Anim(*p).enabled());
    // The distance is now 5. Switching off takes a second, but switching on again needs a single
    // frame.
    player->transform().SetPosition(Vector3(25, 0, 0));
    w.Step();
    EXPECT_TRUE(Anim(*p).enabled());
    EXPECT_FALSE(p->mainBehavior->completed) << "without a guard it runs until replaced";
}

}  // namespace
