/*
 * Exercises three helpers for behaviours: StateName tells whether an animator is in a named state,
 * TurnToHeading faces a body toward a goal, and GlideOntoSeat moves a person onto its seat.
 * StateName and SeatGlide keep results between calls, so their tests change what those results
 * depend on and ask again with the same object. TurnToHeading is called again after each world
 * step until it returns true, which gives the animation time to turn the body.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/SideStepBehavior.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

// A name's kept answers follow the animator through its states, back to states met before
// and onto another controller, whose states stand at other indices; asked again in the same
// state, it answers the same.
TEST_F(BehaviorTest, AStateNameAnswersAsInStateDoes) {
    Passenger* p = MakePerson("P");
    engine::Animator& a = Anim(*p);
    // One state is named at three lengths of path, and NoSuchState is there to match nothing.
    // InState serves as the reference, so the expected answers are not written out.
    const char* names[] = {"IdleOnSeatBlockStill", "SeatRow.IdleOnSeatBlockStill", "Base.SeatRow.IdleOnSeatBlockStill",
                           "Point_Still", "Locomotion.Idle", "Idle", "NoSuchState"};
    // Made once and used through all the checks below, so an answer that outlived its state or
    // controller would show up as wrong.
    std::vector<StateName> kept(std::size(names));
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i].Set(names[i]);
    auto check = [&](const char* playing) {
        a.Play(playing, 0);
        w.Step();
        // The second ask comes with nothing changed since the first, which is when a kept answer
        // can be used.
        for (int ask = 0; ask < 2; ++ask)
            for (std::size_t i = 0; i < kept.size(); ++i)
                EXPECT_EQ(kept[i].In(a), InState(a, names[i])) << names[i] << " while in " << playing;
    };
    for (const char* state : {"Locomotion.Idle", "SeatRow.IdleOnSeatBlockStill", "Locomotion.WalkRun",
                              "SeatRow.IdleOnSeatBlockStill", "Locomotion.Idle"})
        check(state);
    ASSERT_TRUE(a.SetController("Animation/Crew"));
    for (const char* state : {"CrewSpecific.Point_Still", "Locomotion.Idle", "SeatRow.IdleOnSeatBlockStill",
                              "CrewSpecific.Point_Still"})
        check(state);
}

class TurnToHeadingTest : public BehaviorTest {};

TEST_F(TurnToHeadingTest, SmallTurnsAreInstantLargeOnesTurnOnTheSpot) {
    // At 3 degrees the call reports success and leaves the heading alone; 20 and -35 are turned at
    // once; 90 and -150 return false with the body not yet turned.
    struct Case {
        float goalDegrees;
        bool facesAtOnce;
        float headingAfter;  // right after the first call
    } cases[] = {{3, true, 0}, {20, true, 20}, {-35, true, -35}, {90, false, 0}, {-150, false, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.goalDegrees);
        Passenger* p = MakePerson("P", Vector3(0, 0, 0), "Animation/Crew");
        w.Step(2);
        // Heading 0 is +z and positive angles go toward +x, so 90 degrees puts the goal at (5, 0,
        // 0).
        float a = c.goalDegrees * engine::Mathf::Deg2Rad;
        Vector3 goal(5 * std::sin(a), 0, 5 * std::cos(a));
        engine::Animator* animator = &Anim(*p);
        EXPECT_EQ(TurnToHeading(animator, p->transform(), goal), c.facesAtOnce);
        EXPECT_NEAR(Utils::Heading(p->transform().rotation()), c.headingAfter, 0.5f);
        if (!c.facesAtOnce) {
            EXPECT_FLOAT_EQ(animator->GetFloat("Direction"), c.goalDegrees);
            int frames = 0;
            // The cap of 200 frames keeps an unfinished turn from hanging the test; the angle
            // check after the loop then has to catch it.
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
    // A quarter turn, far beyond the angles that are instant with an animator, must here be done
    // in the one call.
    EXPECT_TRUE(TurnToHeading(nullptr, body->transform(), Vector3(-5, 0, 0)));
    EXPECT_NEAR(Utils::Heading(body->transform().rotation()), -90.0f, 0.5f);
}

// A glide that has ended is not worked out again while all it reads stands; whatever moves
// since, the next one puts the person where a glide from scratch would.
class SeatGlideTest : public BehaviorTest {};

TEST_F(SeatGlideTest, AnEndedGlideStillPutsThePersonOnItsSeatWhateverMovedSince) {
    // Person and seat hang under separate parents. Moving the cabin or the row therefore changes a
    // world pose while the child's own local pose stays as it was.
    struct Scene {
        Passenger* person;
        engine::GameObject *cabin, *row, *place, *otherPlace;
        SeatRef seat;
        Vector3 start;
        engine::Quaternion startRotation;
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
    } cases[] = {
        {"nothing", [](Scene&) {}},
        {"the person pushed", [](Scene& s) { s.person->transform().SetPosition({3, 0, 4}); }},
        {"the person turned", [](Scene& s) { s.person->transform().Rotate(Vector3::up(), 30.0f); }},
        {"the seat moved", [](Scene& s) { s.place->transform().SetPosition({1.5f, 0, 2}); }},
        {"the seat turned", [](Scene& s) { s.place->transform().Rotate(Vector3::up(), 90.0f); }},
        {"the seat's row moved", [](Scene& s) { s.row->transform().SetPosition({0, 0, 1}); }},
        {"the person's parent moved", [](Scene& s) { s.cabin->transform().SetPosition({0, 0.5f, 0}); }},
        {"the person's parent turned", [](Scene& s) { s.cabin->transform().Rotate(Vector3::up(), 45.0f); }},
        {"another seat", [](Scene& s) { s.seat->gameObject = s.otherPlace; }},
        {"another seat in the same place", [](Scene& s) {
             // With the positions equal, only the 10 degree turn tells the two seats apart. A
             // person left at the old rotation would give a dot product of cos 5°, about 0.9962,
             // and fail the 0.9999 asked for below.
             s.seat->gameObject = s.otherPlace;
             s.otherPlace->transform().SetPositionAndRotation(s.place->transform().position(), s.place->transform().rotation());
             s.otherPlace->transform().Rotate(Vector3::up(), 10.0f);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.cabin = w.world.CreateGameObject("Cabin");
        s.row = w.world.CreateGameObject("Row");
        // Two places made alike, so that their transforms count the same changes.
        auto place = [&](const char* name, Vector3 at) {
            engine::GameObject* go = w.world.CreateGameObject(name);
            go->transform().SetParent(&s.row->transform());
            go->transform().SetPosition(at);
            return go;
        };
        s.place = place("Place", {1, 0, 2});
        s.otherPlace = place("Other place", {2, 0, 2});
        s.person = MakePerson("P", {0, 0, 3});
        s.person->transform().SetParent(&s.cabin->transform());
        s.seat = std::make_shared<::Seat>();
        s.seat->gameObject = s.place;
        s.person->currentSeat = s.seat;  // not made a child of the seat: each move tells
        s.start = s.person->transform().position();
        s.startRotation = s.person->transform().rotation();
        w.Step();

        SeatGlide glide;
        float time = 0.0f;
        for (int i = 0; i < 3; ++i) GlideOntoSeat(*s.person, s.start, s.startRotation, time, 1000.0f, glide);
        // The glide must have ended before the change is made. Otherwise the last call would be
        // one more step of a running glide and say nothing about what an ended one keeps.
        ASSERT_EQ(time, 1.0f);
        c.change(s);
        GlideOntoSeat(*s.person, s.start, s.startRotation, time, 1000.0f, glide);
        const engine::Transform& placed = s.seat->gameObject->transform();
        EXPECT_LT((s.person->transform().position() - placed.position()).magnitude(), 1e-4f);
        EXPECT_GT(engine::Quaternion::Dot(s.person->transform().rotation(), placed.rotation()), 0.9999f);
        for (engine::GameObject* go : {&s.person->gameObject(), s.cabin, s.row}) w.world.Destroy(go);
        w.Step();
    }
}

}  // namespace
