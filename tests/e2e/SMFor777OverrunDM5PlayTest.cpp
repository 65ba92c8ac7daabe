// Level 1, the runway overrun, played headless from scripted input in 20 ms frames: the
// correct play-through, and for each fatal cause a mistake that raises it once, its death
// and checkpoint, and a continuation that still completes the level.
#include "tests/e2e/Overrun777Play.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/runtime/CrewMember.h"

namespace {

using C = FatalErrorCause;

class SMFor777OverrunDM5PlayTest : public ::testing::Test, public Overrun777Play {
protected:
    // Plays the script to the end of the level (the debriefing scene replaces it).
    void PlayToTheEnd(double seconds = 240) {
        ASSERT_TRUE(RunUntil([&] { return !InLevel(); }, seconds)) << "the level did not end";
        EXPECT_EQ(world.scenes().GetActiveScene()->name(), SimulationManagerForDunmere::kDebriefingScene);
        EXPECT_TRUE(logger->isCompleted);
    }
    std::string VoiceOf(const char* crew) const {
        auto* source = world.Find(crew)->GetComponent<engine::AudioSource>();
        return source && source->clip() ? source->clip()->path() : "";
    }
};

}  // namespace

TEST_F(SMFor777OverrunDM5PlayTest, TheCorrectPlayThroughCompletesTheLevelWithGold) {
    ASSERT_TRUE(Load("correct"));
    std::string blockerVoice, callerVoice;
    bool redirectGone = false;
    ASSERT_TRUE(RunUntil([&] { return !user->chosenExit.empty(); }, 130));
    EXPECT_EQ(user->chosenExit, "3R");
    redirectGone = world.Find("RedirectCollider4R") == nullptr;
    blockerVoice = VoiceOf("Flight Assistant 4R");
    callerVoice = VoiceOf("Flight Assistant 3R");
    EXPECT_EQ(level->currentMaxTime.Year(), 2010);
    EXPECT_TRUE(level->callToHeadTriggered);
    EXPECT_TRUE(level->userAtFrontDoorsTriggered);
    EXPECT_TRUE(user->hadLuggage);  // taking luggage stopped being offered at 4R
    PlayToTheEnd();
    EXPECT_TRUE(redirectGone);
    EXPECT_EQ(blockerVoice, "Sounds/DunmereSounds/LV5/English/FA10");
    EXPECT_EQ(callerVoice, "Sounds/DunmereSounds/LV5/English/FA12");
    EXPECT_FLOAT_EQ(fastestClock, 1.8f);
    EXPECT_TRUE(Fatal().empty());
    EXPECT_TRUE(NonFatal().empty());
    EXPECT_EQ(logger->currentBadge, "Gold");
}
