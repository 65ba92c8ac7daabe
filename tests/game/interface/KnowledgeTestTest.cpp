/*
 * Takes the knowledge test by tapping through its pages, then checks the result text, the stored
 * settings and the record handed over on finishing or quitting. kKey holds the right ticks and
 * drives both the taps and the expected scores. A question is correct when its ticks equal the key
 * exactly, while the test score gives a point for each option whose state, ticked or not, matches
 * the key. The last test calls the scoring function directly, without a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/ui/Text.h"
#include "game/interface/DMKnowledgeTestManager.h"
#include "tests/game/interface/ShellTestSupport.h"

using namespace engine;

namespace {

// The key's ticked options, question by question (0-based option indices).
const std::vector<std::vector<int>> kKey{{1, 2, 3}, {1}, {3}, {2}, {2, 3}, {4}, {1, 2}, {4}, {3}, {1}, {2, 3}, {0, 2}};

class KnowledgeTestTest : public ShellTest {
protected:
    void Enter() {
        // The record store is set up before the scene loads, so that Records() can read back what
        // the test hands over.
        MakeRecordStore();
        world.scenes().LoadScene("DM_Test");
        Frames(2);
        manager = world.FindObjectOfType<DMKnowledgeTestManager>();
        ASSERT_TRUE(manager);
    }
    MobileMenu* Page(const std::string& name) {
        Transform* t = world.Find("TestGUI")->transform().FindDirectChild(name);
        return t ? t->gameObject().GetComponent<MobileMenu>() : nullptr;
    }
    std::string OpenPage() { return manager->currentMenu ? manager->currentMenu->gameObject().name() : ""; }
    // Through the question pages, ticking the key's answers for the first `right` questions
    // and option A alone for the others, by taps on the answer and next buttons.
    void Answer(int right, int upTo = 12) {
        // The path is built from the open page, so the same step works from either request page.
        Tap(Centre("TestGUI/" + OpenPage() + "/Base/ToQuestion_1"));
        for (int q = 0; q < upTo; ++q) {
            ASSERT_EQ(OpenPage(), "Question_" + std::to_string(q + 1));
            // No question has A alone as its key (question 12 wants A and C), so ticking just A is
            // wrong everywhere.
            std::vector<int> ticks = q < right ? kKey[std::size_t(q)] : std::vector<int>{0};
            for (int o : ticks) Tap(Centre(AnswerPath(q, o)));
            std::string next = q + 1 < 12 ? "Question_" + std::to_string(q + 2) : "Results";
            // With upTo below 12 the last page is ticked but not left: upTo 5 ends on Question_5
            // with its answers set. With 12 the last tap opens Results.
            if (q + 1 < upTo || upTo == 12) Tap(Centre("TestGUI/Question_" + std::to_string(q + 1) + "/Base/To" + next));
        }
    }
    std::string AnswerPath(int q, int o) {
        // The number is ten times the question index plus the option index, so option C of
        // question 12 is Answer_112.
        return "TestGUI/Question_" + std::to_string(q + 1) + "/Base/Answer_" + std::to_string(q * 10 + o);
    }
    OrderedJson OnlyRecord() {
        auto records = Records();
        EXPECT_EQ(records.size(), 1u);
        // EXPECT_EQ does not stop the test, so an empty list has to be caught before back() is
        // called on it.
        return records.empty() ? OrderedJson() : records.back()["data"];
    }

    DMKnowledgeTestManager* manager = nullptr;
};

TEST_F(KnowledgeTestTest, AllRightScoresTwelveAndTheRecordHasItsSeventySixFields) {
    // A best time for level 2 alone makes ScoreLv2 140, while ScoreLv1 shows -1 for a level
    // without one.
    Settings::SetInt("LV2BestTimeScore", 140);
    Enter();
    EXPECT_EQ(OpenPage(), "RequestFirst");
    EXPECT_FALSE(Shown("BlockNext"));
    Answer(12);
    ASSERT_EQ(OpenPage(), "Results");
    EXPECT_EQ(world.Find("TestGUI/Results/Base/ResultText")->GetComponent<ui::Text>()->text,
              "100% correct (12 out of 12)");
    EXPECT_EQ(Settings::GetInt("FirstTestProposed"), 1);
    EXPECT_EQ(Settings::GetInt("FirstTestCompleted"), 1);
    EXPECT_EQ(Settings::GetInt("SecondTestProposed"), 0);

    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["type"], "KnowledgeTest");
    const OrderedJson& r = records[0]["data"];
    // OrderedJson keeps insertion order, which allows the fields to be checked by position.
    std::vector<std::string> fields;
    for (auto& [k, v] : r.items()) fields.push_back(k);
    // 12 leading fields, 62 option fields and 2 totals make 76; the options therefore fill indices
    // 12 to 73, from Q1A to Q12E.
    ASSERT_EQ(fields.size(), 76u);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 13),
              (std::vector<std::string>{"DeviceID", "PrePost", "Version", "StartTime", "StopTime", "Timezone",
                                        "TimeToComplete", "ScoreLv1", "ScoreLv2", "ScoreLv3", "ScoreLv4",
                                        "LastCompletedQuestion", "Q1A"}));
    EXPECT_EQ(fields[73], "Q12E");
    EXPECT_EQ(fields[74], "CorrectQuestions");
    EXPECT_EQ(fields[75], "TestScore");
    EXPECT_EQ(r["DeviceID"], Settings::GetString("DeviceID"));
    EXPECT_FALSE(r["DeviceID"].get<std::string>().empty());
    EXPECT_EQ(r["PrePost"], 0);
    EXPECT_EQ(r["Version"], "1.0.1f");
    EXPECT_EQ(r["ScoreLv1"], -1);
    EXPECT_EQ(r["ScoreLv2"], 140);
    EXPECT_EQ(r["LastCompletedQuestion"], 12);
    EXPECT_EQ(r["Q1A"], 0);
    EXPECT_EQ(r["Q1B"], 1);
    EXPECT_EQ(r["Q12C"], 1);
    EXPECT_EQ(r["CorrectQuestions"], 12);
    // All 62 options match, counting those rightly left unticked.
    EXPECT_EQ(r["TestScore"], 62);
    EXPECT_EQ(r["StartTime"].get<std::string>().size(), 19u);

    // Leaving the results page hands nothing over again and opens the menu.
    Back();
    Frames(2);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile");
}

TEST_F(KnowledgeTestTest, SevenRightOfTwelveAndTheSecondTestIsThePostTest) {
    Enter();
    Answer(7);
    // 7 of 12 is 58.3 percent, shown without the fraction.
    EXPECT_EQ(world.Find("TestGUI/Results/Base/ResultText")->GetComponent<ui::Text>()->text, "58% correct (7 out of 12)");
    OrderedJson r = OnlyRecord();
    EXPECT_EQ(r["CorrectQuestions"], 7);
    // Five questions answered A alone: options matching the key there are all but A and
    // the key's own ticks.
    int expected = 0;
    for (int q = 0; q < 12; ++q) {
        int options = DMKnowledgeTestManager::OptionCounts[std::size_t(q)];
        // A wrong question loses its missed key ticks and the wrongly ticked A. Question 12 has
        // five options and the key A and C, so A is a match there: 5 - 2 - 1 + 2 = 4, with just C
        // missed.
        if (q < 7) expected += options;
        else expected += options - int(kKey[std::size_t(q)].size()) - 1 + (kKey[std::size_t(q)][0] == 0 ? 2 : 0);
    }
    EXPECT_EQ(r["TestScore"], expected);

    Tap(Centre("TestGUI/Results/Base/QuitButton"));
    Frames(2);
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile");
    world.scenes().LoadScene("DM_Test");
    Frames(2);
    // Loading the scene again creates a new manager, so the pointer from Enter must be replaced
    // before OpenPage uses it.
    manager = world.FindObjectOfType<DMKnowledgeTestManager>();
    EXPECT_EQ(OpenPage(), "RequestSecond");
    EXPECT_EQ(manager->prePost, 1);
    // Quitting before question 1 still writes a record, with -1 as the last completed question,
    // and marks the second test as proposed.
    manager->QuitTest();
    Frames(2);
    auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["data"]["PrePost"], 1);
    EXPECT_EQ(records[1]["data"]["LastCompletedQuestion"], -1) << "left from the request page";
    EXPECT_EQ(Settings::GetInt("SecondTestProposed"), 1);
}

TEST_F(KnowledgeTestTest, QuittingOnQuestionFiveCountsTheFourBeforeIt) {
    Enter();
    Answer(12, 5);  // question 5 ticked right, but its page is still open
    ASSERT_EQ(OpenPage(), "Question_5");
    // The back key first opens the exit request, then closes it; the third press opens it again
    // for the quit button.
    Back();
    EXPECT_TRUE(Shown("Request_Exit"));
    Back();
    EXPECT_FALSE(Shown("Request_Exit")) << "the back key takes the question back";
    Back();
    Tap(Centre("Request_Exit/QuitButton"));
    Frames(2);
    OrderedJson r = OnlyRecord();
    EXPECT_EQ(r["LastCompletedQuestion"], 4);
    EXPECT_EQ(r["CorrectQuestions"], 4);
    // The first four questions have 5, 4, 5 and 6 options, all matched, so the score is 20.
    // Question 5 adds nothing although its ticks are right, because its page was not left.
    EXPECT_EQ(r["TestScore"], 5 + 4 + 5 + 6);
    EXPECT_EQ(r["Q5C"], 1) << "later ticks are still written";
    EXPECT_EQ(r["Q5D"], 1);
    // Quitting early does not count as completing the first test.
    EXPECT_EQ(Settings::GetInt("FirstTestCompleted"), 0);
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile");
}

TEST_F(KnowledgeTestTest, AQuestionWithoutAnAnswerCannotBeLeft) {
    Enter();
    Tap(Centre("TestGUI/RequestFirst/Base/ToQuestion_1"));
    std::string next = "TestGUI/Question_1/Base/ToQuestion_2";
    // Next without a tick stays on the page and raises BlockNext.
    Tap(Centre(next));
    EXPECT_EQ(OpenPage(), "Question_1");
    EXPECT_TRUE(Shown("BlockNext"));
    std::string a = AnswerPath(0, 0);
    Tap(Centre(a));
    EXPECT_FALSE(Shown("BlockNext"));
    EXPECT_EQ(world.Find(a)->GetComponent<ui::Image>()->spriteName(), "Toggle_Active");
    Tap(Centre(a));
    EXPECT_EQ(world.Find(a)->GetComponent<ui::Image>()->spriteName(), "Toggle_Deactive");
    EXPECT_FALSE(manager->userAnswers[0][0]) << "ticked twice is unticked";
    // Unticking the sole answer puts the question back to unanswered, so next is refused again.
    Tap(Centre(next));
    EXPECT_EQ(OpenPage(), "Question_1");
    Tap(Centre(AnswerPath(0, 1)));
    Tap(Centre(next));
    EXPECT_EQ(OpenPage(), "Question_2");
}

// The scoring alone: partial answers, and the questions from the last one reached on.
TEST(KnowledgeTestScoring, OnlyQuestionsBeforeTheLastReachedCount) {
    std::vector<std::vector<bool>> answers;
    // One flag for each option, sized by OptionCounts, before the key's ticks are set.
    for (int n : DMKnowledgeTestManager::OptionCounts) answers.emplace_back(std::size_t(n), false);
    for (int q = 0; q < 12; ++q)
        for (int o : kKey[std::size_t(q)]) answers[std::size_t(q)][std::size_t(o)] = true;
    // The extra tick spoils the whole question but just one option: 11 questions correct and 61 of
    // 62 points.
    answers[1][0] = true;  // question 2: one option too many
    int correct = 0, score = 0;
    auto fields = DMKnowledgeTestManager::BuildRecord(answers, 12, correct, score);
    EXPECT_EQ(fields.size(), 62u);
    EXPECT_EQ(correct, 11);
    EXPECT_EQ(score, 61);
    // The same variables are passed again and come back as 0, so BuildRecord overwrites its
    // outputs rather than adding to them. With 0 or -1 reached, no question counts.
    DMKnowledgeTestManager::BuildRecord(answers, 0, correct, score);
    EXPECT_EQ(correct, 0);
    EXPECT_EQ(score, 0);
    DMKnowledgeTestManager::BuildRecord(answers, -1, correct, score);
    EXPECT_EQ(correct, 0);
}

}  // namespace
