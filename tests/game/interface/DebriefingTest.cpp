/*
 * Plays the debriefing scene through as a player would: a saved level logger goes in, and the page
 * texts, music timing, score reports and next scene come out. The fixture installs a local game
 * service whose log shows what was handed over. FinishedLevel has to run before Enter, because the
 * scene takes its results from the logger that survives the scene change. After that, taps and
 * simulated seconds move the pages on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Settings.h"
#include "engine/platform/Application.h"
#include "engine/services/GameService.h"
#include "engine/services/LocalGameService.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/interface/DunmereDebriefingMobile.h"
#include "game/levels/ErrorTexts.h"
#include "game/services/DunmereLogEvent.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/interface/ShellTestSupport.h"

using namespace engine;

namespace {

class DebriefingTest : public ShellTest {
protected:
    DebriefingTest() {
        std::filesystem::create_directories(assets.root() / "Sounds/Plane");
        std::filesystem::copy_file(realAssets / "Sounds/Plane/SlideDeployment.ogg",
                                   assets.root() / "Sounds/Plane/SlideDeployment.ogg");
        // GameService takes ownership through the unique_ptr, while the raw pointer stays behind
        // so that Reports can read the log. It is valid until the destructor installs nullptr.
        service = new LocalGameService;
        GameService::Install(std::unique_ptr<GameService>(service));
    }
    ~DebriefingTest() override { GameService::Install(nullptr); }

    // The logger of a level completed after those errors, saved as the level leaves it.
    DunmereLogger& FinishedLevel(int level, float seconds, std::vector<FatalErrorCause> fatal = {},
                                 std::vector<NonFatalErrorCause> nonFatal = {}) {
        GameObject* go = world.CreateGameObject("Logger");
        auto* logger = go->AddComponent<DunmereLogger>();
        // Enter loads another scene, which would otherwise take the logger and its results away.
        world.DontDestroyOnLoad(go);
        logger->levelNum = level;
        logger->playSeconds = seconds;
        // Errors go in before SaveLog, since the time score and badge that the tests read
        // afterwards include their penalties.
        for (FatalErrorCause c : fatal) logger->AddLogEvent(DunmereFatalErrorLogEvent(DateTime::Now(), 0, 0, 0, c));
        for (NonFatalErrorCause c : nonFatal)
            logger->AddLogEvent(DunmereNonFatalErrorLogEventType(DateTime::Now(), 0, 0, 0, c));
        logger->SaveLog(true);
        return *logger;
    }
    void Enter() {
        world.scenes().LoadScene("DM_Debriefing_Mobile");
        debriefing = world.FindObjectOfType<DunmereDebriefingMobile>();
        // A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(debriefing);
        auto* music = debriefing->gameObject().GetComponent<AudioSource>();
        // Playing() can only turn true with a clip in the source, so it is set before the first
        // frame runs.
        music->SetClip(AudioClip::Load("Sounds/Plane/SlideDeployment"));
        Frames(1);
    }
    std::string TextAt(const std::string& path) {
        GameObject* go = world.Find("Canvas/" + path);
        // A wrong path yields a text naming it, so the comparison fails readably instead of
        // dereferencing null.
        return go ? go->GetComponent<ui::Text>()->text : "<missing " + path + ">";
    }
    bool Playing() { return debriefing->gameObject().GetComponent<AudioSource>()->isPlaying(); }
    std::size_t Reports() { return service->log().Count("ReportScore"); }

    LocalGameService* service = nullptr;
    DunmereDebriefingMobile* debriefing = nullptr;
};

TEST_F(DebriefingTest, ErrorsAreListedWithTheirCountsAndPenaltiesThenTheScore) {
    // The score is whole seconds plus penalties: 92.7 s counts as 92, NoBrace adds 15 and two
    // WrongDirection errors add 5 each, giving 117. The two equal errors share one row, x2 and
    // +10.
    DunmereLogger& logger = FinishedLevel(1, 92.7f, {FatalErrorCause::NoBrace},
                                          {NonFatalErrorCause::WrongDirection, NonFatalErrorCause::WrongDirection});
    ASSERT_EQ(logger.timeScore, 117);
    ASSERT_EQ(logger.currentBadge, "None");
    Enter();
    const std::string content = "ErrorDebriefing/Base/Scroll/Viewport/Content/";
    auto zh = ErrorTexts::Language::Chinese;
    EXPECT_EQ(TextAt(content + "ErrorDescriptionText"),
              std::string(ErrorTexts::FatalErrorDescription(FatalErrorCause::NoBrace, zh)) + "\n" +
                  std::string(ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause::WrongDirection, zh)) + "\n");
    EXPECT_EQ(TextAt(content + "ErrorMultiplierText"), "x1\nx2\n");
    EXPECT_EQ(TextAt(content + "ErrorPenaltyText"), "+15\n+10\n");
    // The path constant ends in a slash for the text lookups, so substr cuts it off to reach the
    // Content object itself. Two rows leave the list at 200.
    EXPECT_FLOAT_EQ(world.Find("Canvas/" + content.substr(0, content.size() - 1))
                        ->GetComponent<ui::RectTransform>()->sizeDelta.y, 200);
    EXPECT_EQ(TextAt("ErrorDebriefing/Base/PenaltyTime"), "25");
    EXPECT_EQ(TextAt("ErrorDebriefing/Base/EvacuationTime"), "92");
    EXPECT_TRUE(Shown("Canvas/ErrorDebriefing"));
    EXPECT_FALSE(Shown("Canvas/ScoreDebriefing"));

    Seconds(1);  // the fade-in, until which the dark screen takes the touches
    Tap(Centre("Canvas/ErrorDebriefing/Base/ContinueButton"));
    ASSERT_TRUE(Shown("Canvas/ScoreDebriefing"));
    EXPECT_EQ(TextAt("ScoreDebriefing/Base/TimeScore"), "117");
    EXPECT_TRUE(Shown("Canvas/ScoreDebriefing/Base/TrophyLabelNone"));
    EXPECT_FALSE(debriefing->scoreAnimator->GetBool("Trophy"));
    // The checks at 0.5 s and 0.7 s bracket the 0.6 s delay.
    Seconds(0.5f);
    EXPECT_FALSE(Playing());
    Seconds(0.2f);
    EXPECT_TRUE(Playing()) << "without a medal the music starts after 0.6 s";
    EXPECT_EQ(Reports(), 0u);
    // This brings the score page to 3.2 s, just past the 3 s report.
    Seconds(2.5f);
    EXPECT_EQ(Reports(), 1u) << "the level's score goes to the service 3 s after the score page shows";

    // Two taps and the back key compete for the same exit; the report count and the menu's single
    // load request show that the later ones were ignored.
    Tap(Centre("Canvas/ScoreDebriefing/Base/ContinueButton"));
    Tap(Centre("Canvas/ScoreDebriefing/Base/ContinueButton"));
    Back();
    Seconds(1.2f);
    EXPECT_EQ(Reports(), 1u) << "handed over once";
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile");
    EXPECT_EQ(std::count(world.scenes().loadRequests().begin(), world.scenes().loadRequests().end(),
                         std::string("DM_Menu_Mobile")), 1) << "the press acted once";
}

TEST_F(DebriefingTest, WithoutErrorsTheMedalShowsAtOnce) {
    ASSERT_EQ(FinishedLevel(3, 80.2f).currentBadge, "Gold");
    Enter();
    EXPECT_FALSE(Shown("Canvas/ErrorDebriefing"));
    EXPECT_TRUE(Shown("Canvas/ScoreDebriefing"));
    EXPECT_FALSE(Shown("Canvas/ScoreDebriefing/Base/TrophyLabelNone"));
    EXPECT_TRUE(debriefing->scoreAnimator->GetBool("Trophy"));
    EXPECT_EQ(world.Find("Canvas/ScoreDebriefing/Base/Trophy")->GetComponent<ui::Image>()->spriteName(), "GoldMedal");
    // 3.3 s and then 3.6 s bracket the longer delay that the medal brings.
    Seconds(3.3f);
    EXPECT_FALSE(Playing());
    Seconds(0.3f);
    EXPECT_TRUE(Playing()) << "with a medal after 3.5 s";
}

TEST_F(DebriefingTest, SixCausesMakeTheListTallerAndReplayEndsTheLogger) {
    // Four fatal and two non-fatal causes, each different, make six rows, and the content grows to
    // 240 from the 200 seen with two.
    FinishedLevel(2, 100, {FatalErrorCause(0), FatalErrorCause(1), FatalErrorCause(2), FatalErrorCause(3)},
                  {NonFatalErrorCause(0), NonFatalErrorCause(1)});
    StandInLevel("DM02_UnplannedDitching_A320");
    Enter();
    EXPECT_FLOAT_EQ(world.Find("Canvas/ErrorDebriefing/Base/Scroll/Viewport/Content")
                        ->GetComponent<ui::RectTransform>()->sizeDelta.y, 240);
    // The second call must add nothing: one report, and two load requests in total, the debriefing
    // and the replayed level.
    debriefing->Replay();
    debriefing->Replay();
    Frames(1);
    // One frame has passed, so this report did not wait for the 3 s timer.
    EXPECT_EQ(Reports(), 1u) << "the replay hands the achievements over first";
    EXPECT_FALSE(world.Find("Logger"));
    Seconds(0.4f);
    EXPECT_EQ(ActiveScene(), "DM02_UnplannedDitching_A320");
    EXPECT_EQ(world.scenes().loadRequests().size(), 2u);
}

// After level 4 the second test follows only once a test's results page was reached and
// the second test was not yet given.
TEST_F(DebriefingTest, LevelFourLeadsToTheSecondTestOnlyWhenItIsDue) {
    struct Case {
        int firstCompleted, secondProposed;
        const char* next;
    };
    // Completed but not yet proposed (1, 0) is the one combination that leads to DM_Test.
    for (Case c : {Case{0, 0, "DM_Menu_Mobile"}, {1, 0, "DM_Test"}, {1, 1, "DM_Menu_Mobile"}}) {
        // Both settings are written before the scene loads and decide where ForwardPressed goes.
        Settings::SetInt("FirstTestCompleted", c.firstCompleted);
        Settings::SetInt("SecondTestProposed", c.secondProposed);
        FinishedLevel(4, 90);
        Enter();
        debriefing->ForwardPressed();
        Seconds(1.2f);
        EXPECT_EQ(ActiveScene(), c.next) << c.firstCompleted << c.secondProposed;
        // A logger still alive here would meet the next pass's logger under the same name, so it
        // is destroyed and a frame is run before the loop goes on.
        if (GameObject* logger = world.Find("Logger")) {
            world.Destroy(logger);
            Frames(1);
        }
    }
}

// In a mailto link a plus sign would stand for itself, so spaces have to become %20; the hyphen
// stays as it is and the body is left empty.
TEST(DebriefingLinks, TheFeedbackMailIsEncodedWithSpacesAsPercentTwenty) {
    EXPECT_EQ(DunmereDebriefingMobile::FeedbackLink("team@example.org"),
              "mailto:team@example.org?subject=Corvane%20-%20Feedback&body=");
}

}  // namespace
