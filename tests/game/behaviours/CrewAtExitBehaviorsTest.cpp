/*
 * Runs crew behaviours at a pair of exits and checks what shows from outside: body size, animation
 * state, voice and subtitles. The fixture builds the exits, the subtitle service and one crew
 * member; a test starts a behaviour through Ask or AskUntil, steps the world and reads the crew
 * member's components. Cues samples voice and subtitle frame by frame, since restarts can't be
 * told from a single look at the end. Asking for Idle afterwards shows whether a behaviour gives
 * back what it changed.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/CrewAtExitBehaviors.h"
#include "game/cabin/Door.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/CrewMember.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class CrewAtExitTest : public BehaviorTest {
protected:
    CrewAtExitTest() {
        engine::GameObject* services = w.world.CreateGameObject("Services");
        subtitles = services->AddComponent<SubtitleManager>();
        subtitles->subtitleText = services->AddComponent<engine::ui::Text>();
        w.manager->useSubtitles = true;
        w.world.CreateGameObject("AircraftFront")->transform().SetPosition({0, 0, 40});
        // The order fixes the indices in doors: doors[0] is 4L. Each exit faces outward, 4L toward
        // -x with yaw -90, and its CrewPlace lies further in at 0.7 of the exit's x, which is
        // -1.26 for 4L.
        for (auto [name, x, yaw] : {std::tuple{"4L", -1.8f, -90.0f}, std::tuple{"4R", 1.8f, 90.0f}}) {
            engine::GameObject* exit = w.world.CreateGameObject(name);
            exit->transform().SetPosition({x, 0, 0});
            exit->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
            doors.push_back(exit->AddComponent<Door>());
            engine::GameObject* place = w.world.CreateGameObject("CrewPlace", &exit->transform());
            place->transform().SetPosition({x * 0.7f, 0, 0.6f});
        }
        // Brings the player from 30 units away to well within the fixture's noAnimDistance of 10.
        // A test that wants the crew still and silent has to move the player off again.
        playerObject->transform().SetPosition({0, 0, 2});
        crew = Crew("C", {0, 0, 1});
        w.Step();
    }
    CrewMember* Crew(const std::string& name, Vector3 at) {
        engine::GameObject* go = Utility::Instantiate("Prefabs/Characters/CrewFemale");
        go->SetName(name);
        go->transform().SetPosition(at);
        return go->AddComponent<CrewMember>();
    }
    // Like Ask, but the request carries a condition that ends the behaviour. The returned pointer
    // doesn't own it, so a caller that looks at the behaviour after it may have ended wraps the
    // pointer in a Handle.
    QuorvinBehavior* AskUntil(Person& p, const std::string& name, const std::string& target,
                              Schemas::AtomicBooleanConditionNameType until) {
        auto r = RuntimeWorld::Request(name, target);
        auto c = std::make_shared<Schemas::AtomicBooleanConditionType>();
        c->Name = until;
        r->BooleanCondition = c;
        p.SetTrackBehavior(r);
        return p.mainBehavior.get();
    }
    float Capsule() { return crew->gameObject().GetComponent<engine::CapsuleCollider>()->radius; }
    float Obstacle() { return crew->gameObject().GetComponent<engine::NavMeshObstacle>()->radius; }
    engine::AudioSource& Voice() { return *crew->gameObject().GetComponent<engine::AudioSource>(); }
    std::string State() { return std::string(Anim(*crew).GetCurrentAnimatorStateInfo(0).shortName()); }

    // Counts the voice's starts and the subtitle's (re)starts over a run.
    struct Cues {
        engine::AudioSource* voice;
        SubtitleManager* line;
        bool was = false;
        int starts = 0, subtitles = 0;
        // The large first value makes a subtitle already on show count at the first sample, as was
        // = false does for a voice already playing.
        float lastTime = 1e9f, lastVoiceTime = 0.0f;
        // Call it after each step. A voice that restarts between two samples is playing in both,
        // so the start shows only in its time going back: 2.9 followed by 0.02 counts as one.
        void Sample() {
            bool now = voice->isPlaying();
            starts += now && (!was || voice->time() < lastVoiceTime);  // a restart is a start
            lastVoiceTime = voice->time();
            was = now;
            subtitles += line->currentSentenceTime < lastTime && !line->shownText().empty();
            lastTime = line->currentSentenceTime;
        }
    };
    Cues Count() { return Cues{&Voice(), subtitles}; }
    void Run(Cues& cues, float seconds) {
        for (int i = 0; i < int(seconds / 0.02f); ++i) {
            w.Step();
            cues.Sample();
        }
    }

    SubtitleManager* subtitles;
    std::vector<Door*> doors;
    CrewMember* crew;
};

TEST_F(CrewAtExitTest, ABlockerTurnsFromTheExitWidensAndEndsWhenTheDoorBecomesOpenable) {
    float original = Capsule();
    engine::Handle<QuorvinBehavior> b(AskUntil(*crew, "BlockExit", "4L", Schemas::AtomicBooleanConditionNameType::DoorIsOpenable));
    Seconds(1.5f);
    EXPECT_NEAR(Utils::Heading(crew->transform().rotation()), 90.0f, 1.0f) << "facing away from the exit";
    EXPECT_TRUE(Anim(*crew).GetBool("BlockedExit"));
    EXPECT_FLOAT_EQ(Capsule(), 0.6f);
    EXPECT_FLOAT_EQ(Obstacle(), 0.5f);
    EXPECT_FALSE(b->completed);
    doors[0]->openable = true;
    EXPECT_EQ(FramesToComplete(b.get()), 1);
    // Completion and removal come apart: completed is seen one frame after the door becomes
    // openable, while the empty handle and the restored sizes are checked two frames later.
    w.Step(2);
    EXPECT_FALSE(b);
    EXPECT_FLOAT_EQ(Capsule(), original);
    EXPECT_FLOAT_EQ(Obstacle(), 0.2f);
    EXPECT_FALSE(Anim(*crew).GetBool("BlockedExit"));

    // Already openable: done at its first frame, the body given back all the same.
    engine::Handle<QuorvinBehavior> again(AskUntil(*crew, "StandBack", "4L", Schemas::AtomicBooleanConditionNameType::DoorIsOpenable));
    EXPECT_EQ(FramesToComplete(again.get()), 1);
    w.Step(2);
    EXPECT_FLOAT_EQ(Capsule(), original);
    EXPECT_FLOAT_EQ(Obstacle(), 0.2f);
}

TEST_F(CrewAtExitTest, TheBlockersVoiceStartsOncePerCueAndPlayClipElsewhereDoesNothing) {
    const std::string clip = "Sounds/FlightAssistant/BlockedExitFemale";
    BlockExitBehavior::PlayClip(crew, clip, false, "Not this one!");  // not blocking: nothing
    w.Step();
    EXPECT_FALSE(Voice().isPlaying());
    EXPECT_TRUE(subtitles->shownText().empty());

    AskUntil(*crew, "BlockExit", "4L", Schemas::AtomicBooleanConditionNameType::DoorIsOpenable);
    w.Step();
    Cues cues = Count();
    for (int i = 0; i < 50; ++i) {
        // The same clip and loop flag arrive on 50 frames running. The cue in progress must go on
        // undisturbed, which leaves both counts at 1.
        BlockExitBehavior::PlayClip(crew, clip, true, "Not this one!");
        w.Step();
        cues.Sample();
    }
    EXPECT_EQ(cues.starts, 1);
    EXPECT_EQ(cues.subtitles, 1);
    BlockExitBehavior::PlayClip(crew, clip, false, "Not this one!");
    w.Step();
    cues.Sample();
    EXPECT_EQ(cues.starts, 2) << "a changed loop flag starts the clip again";
    EXPECT_EQ(cues.subtitles, 2);
    // The empty path must not add a start, so the count stays at 2. The last real request had its
    // loop flag off, and 8 seconds are enough for that clip to run out.
    BlockExitBehavior::PlayClip(crew, "", false, "");
    Run(cues, 8.0f);
    EXPECT_FALSE(Voice().isPlaying()) << "the clip ended at its own end";
    EXPECT_EQ(cues.starts, 2);
}

// The level's cue repeats with its subtitle at every repetition until the script sends an
// empty path; then the current repetition ends and the voice stays silent.
TEST_F(CrewAtExitTest, AFlowManagersCueRepeatsWithItsSubtitleUntilTheScriptStopsIt) {
    // No flow behaviour has been asked for yet, so this cue must have no effect on the one that
    // follows.
    DunmereManageFlowOnExitBehavior::PlayClip(crew, "Sounds/FlightAssistant/BlockedExitFemale", "Nope");
    Ask(*crew, "DunmereManageFlowOnExit", "4L");
    w.Step();
    Cues cues = Count();
    DunmereManageFlowOnExitBehavior::PlayClip(crew, "Sounds/FlightAssistant/BlockedExitFemale", "This way!");
    float length = 0;
    // The clip can be read only once the behaviour has set it on the voice, hence a short run
    // first. Its length then sets how long to listen for repetitions.
    Run(cues, 0.5f);
    ASSERT_TRUE(Voice().clip());
    length = Voice().clip()->length();
    ASSERT_GT(length, 0.5f);
    Run(cues, length * 3);
    EXPECT_GE(cues.starts, 3);
    EXPECT_EQ(cues.subtitles, cues.starts) << "the subtitle with every repetition";
    EXPECT_EQ(subtitles->shownText(), "This way!");
    EXPECT_NEAR(Utils::FloorDistance(crew->transform().position(), w.world.Find("4L/CrewPlace")->transform().position()),
                0.0f, 0.05f);
    DunmereManageFlowOnExitBehavior::PlayClip(crew, "", "");
    int before = cues.starts;
    // One clip length lets the repetition in progress finish; the extra second would reveal
    // another one starting.
    Run(cues, length + 1.0f);
    EXPECT_FALSE(Voice().isPlaying());
    EXPECT_EQ(cues.starts, before);
}

TEST_F(CrewAtExitTest, AFlowManagerWavesTowardsTheFlowAndCallsWhileThePlayerIsNear) {
    // At yaw 0 the crew member at 4L faces the front with the exit, at x -1.8, on its left, and
    // GoRight is expected. Turned by 180 degrees its sides swap, so the same direction in the
    // cabin needs GoLeft. 4R mirrors both cases.
    struct Case {
        const char* exit;
        float yaw;  // the crew place's heading; 0 faces the front
        const char* wave;
    } cases[] = {{"4L", 0, "GoRight"}, {"4L", 180, "GoLeft"}, {"4R", 0, "GoLeft"}, {"4R", 180, "GoRight"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exit) + " " + std::to_string(int(c.yaw)));
        w.world.Find(std::string(c.exit) + "/CrewPlace")->transform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
        Ask(*crew, "ManageFlowOnExit", c.exit);
        Seconds(1.5f);
        EXPECT_EQ(State(), c.wave);
        EXPECT_TRUE(Voice().isPlaying());
        EXPECT_EQ(Voice().clip()->path(), "Sounds/FlightAssistant/ManageFlowOnExitFemale");
    }
    playerObject->transform().SetPosition({0, 0, -30});
    w.Step(3);
    EXPECT_FALSE(Voice().isPlaying()) << "silent and still beyond noAnimDistance";
    EXPECT_FALSE(Anim(*crew).enabled());
    // The player is still some 30 units away, so it is the change of behaviour, not the player's
    // return, that has to switch the animator on again.
    Ask(*crew, "Idle");
    w.Step(2);
    EXPECT_TRUE(Anim(*crew).enabled());
}

TEST_F(CrewAtExitTest, TheBoardingGreetingComesOnceAndThePointerLooksAtThePlayer) {
    playerObject->transform().SetPosition({0, 0, 5});
    engine::Handle<QuorvinBehavior> welcome(Ask(*crew, "WelcomeOnBoard"));
    Cues cues = Count();
    Run(cues, 1.5f);
    EXPECT_EQ(State(), "GoRightSlow");
    EXPECT_EQ(cues.starts, 0) << "the player is not near yet";
    EXPECT_TRUE(crew->lookAtUser);
    // With the crew member at z 1, the player comes from 4 units away to 0.5, and the greeting's
    // range must lie between the two.
    playerObject->transform().SetPosition({0, 0, 1.5f});
    Run(cues, 1.0f);
    EXPECT_EQ(cues.starts, 1);
    EXPECT_EQ(subtitles->shownText(), "欢迎!");
    // Leaves and comes back, which would bring a second greeting if nearness alone decided.
    for (float z : {5.0f, 1.5f}) {
        playerObject->transform().SetPosition({0, 0, z});
        Run(cues, 4.0f);
    }
    EXPECT_EQ(cues.starts, 1) << "once per behaviour";
    EXPECT_FALSE(welcome->completed);
    Ask(*crew, "ShowSeat");
    Seconds(1.5f);
    EXPECT_FALSE(Voice().isPlaying());
    EXPECT_EQ(State(), "Point_Still");
    EXPECT_TRUE(crew->lookAtUser);
    // Both behaviours before this one set lookAtUser; Idle has to find it cleared.
    Ask(*crew, "Idle");
    w.Step(2);
    EXPECT_FALSE(crew->lookAtUser);
}

}  // namespace
