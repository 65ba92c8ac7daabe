/*
 * Runs a twelve-question test with several options per question, from the opening page to a stored
 * and sent record. Start prepares empty answers and wires the buttons by name; page buttons then
 * go through ShowMenu and option buttons through ChangeAnswer. ShowMenu holds the player on a
 * question without a tick and moves lastCompletedQuestion along, which later decides how many
 * questions are scored. Opening the results or quitting builds the record, and testSent keeps that
 * to one record per run.
 */
#include "game/interface/DMKnowledgeTestManager.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/interface/LevelTable.h"
#include "game/interface/SettingsKeys.h"
#include "game/services/DBManager.h"
#include "game/services/DunmereLogger.h"

using engine::Settings;

namespace {

// The ticked options of a fully correct answer, question by question.
std::vector<std::vector<bool>> AnswerKey() {
    using L = DMKnowledgeTestManager::AnswerLetters;
    // Rows follow question order. A letter's value is used as an index into a row sized by
    // OptionCounts, so a letter beyond that question's options would write outside the row.
    const std::array<std::vector<L>, DMKnowledgeTestManager::QuestionCount> ticked{{
        {L::B, L::C, L::D}, {L::B}, {L::D}, {L::C}, {L::C, L::D}, {L::E},
        {L::B, L::C}, {L::E}, {L::D}, {L::B}, {L::C, L::D}, {L::A, L::C},
    }};
    std::vector<std::vector<bool>> key;
    for (int q = 0; q < DMKnowledgeTestManager::QuestionCount; ++q) {
        std::vector<bool> row(std::size_t(DMKnowledgeTestManager::OptionCounts[std::size_t(q)]), false);
        for (L l : ticked[std::size_t(q)]) row[std::size_t(l)] = true;
        key.push_back(row);
    }
    return key;
}

// Rows differ in length because each has one flag per option of its question. All start unticked.
std::vector<std::vector<bool>> EmptyAnswers() {
    std::vector<std::vector<bool>> rows;
    for (int n : DMKnowledgeTestManager::OptionCounts) rows.emplace_back(std::size_t(n), false);
    return rows;
}

// Searching backwards from position 0 can only match at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Visits a parent before its children and leaves out the starting transform itself. The callback
// must not add or remove children during the walk.
void ForEachDescendant(engine::Transform& t, const std::function<void(engine::GameObject&)>& fn) {
    for (engine::Transform* c : t.children()) {
        fn(c->gameObject());
        ForEachDescendant(*c, fn);
    }
}

}  // namespace

void DMKnowledgeTestManager::Start() {
    // A failed lookup leaves the handle with the value it already had.
    if (engine::GameObject* b = world().Find("BlockNext")) blockNext = b;
    if (engine::GameObject* r = world().Find("Request_Exit")) requestExit = r;
    if (blockNext) blockNext->SetActive(false);
    if (requestExit) requestExit->SetActive(false);
    // The flag is set when a first result is submitted, so a later run opens the second request
    // page and is recorded with prePost 1.
    if (Settings::GetInt(SettingsKeys::FirstTestProposed, 0) != 0) {
        ShowMenu(requestSecond.get());
        prePost = 1;
    } else {
        ShowMenu(requestFirst.get());
        prePost = 0;
    }
    userAnswers = EmptyAnswers();
    correctAnswers = AnswerKey();
    toggleActiveSprite = engine::Texture::Load("Toggle_Active");
    toggleDeactiveSprite = engine::Texture::Load("Toggle_Deactive");
    startTime = engine::DateTime::Now();
    timezone = DunmereLogger::CurrentTimezone();
    testSent = false;
    lastCompletedQuestion = -1;
    testDuration = 0;
    BindControls();
}

// Looks only among the direct children of TestGUI. The result is null if the root, the page or its
// menu is missing, and ShowMenu then closes the open page without opening another.
MobileMenu* DMKnowledgeTestManager::Page(const std::string& name) const {
    engine::GameObject* gui = world().Find("TestGUI");
    engine::Transform* t = gui ? gui->transform().FindDirectChild(name) : nullptr;
    return t ? t->gameObject().GetComponent<MobileMenu>() : nullptr;
}

// Buttons reach their handlers by name: "To" + a page, "Answer_" + question id, and the
// exit panel's "ResumeButton" and "QuitButton".
void DMKnowledgeTestManager::BindControls() {
    engine::GameObject* gui = world().Find("TestGUI");
    if (!gui) return;
    ForEachDescendant(gui->transform(), [&](engine::GameObject& go) {
        auto* button = go.GetComponent<engine::ui::Button>();
        if (!button) return;
        const std::string& name = go.name();
        // "ToQuestion_3" opens "Question_3". The page is looked up when the button is pressed, so
        // it need not exist yet when the buttons are wired.
        if (StartsWith(name, "To") && name.size() > 2) {
            std::string page = name.substr(2);
            button->onClick.AddListener(*this, [this, page] { ShowMenu(Page(page)); });
        } else if (StartsWith(name, "Answer_")) {
            // The text after the prefix must start with a number, since std::stoi throws
            // otherwise. The image is kept under the same id so that ChangeAnswer can swap its
            // sprite.
            int id = std::stoi(name.substr(7));
            answerImages_[id] = go.GetComponent<engine::ui::Image>();
            button->onClick.AddListener(*this, [this, id] { ChangeAnswer(id); });
        } else if (name == "ResumeButton") {
            button->onClick.AddListener(*this, [this] { ResumeTest(); });
        } else if (name == "QuitButton") {
            button->onClick.AddListener(*this, [this] { QuitTest(); });
        }
    });
}

void DMKnowledgeTestManager::ShowMenu(MobileMenu* menu) {
    if (MobileMenu* open = currentMenu.get()) {
        // Leaving a question requires at least one tick in its row, whether right or wrong. If
        // there is none, the page stays open and the notice appears until ChangeAnswer hides it.
        if (StartsWith(open->gameObject().name(), "Question") && lastCompletedQuestion >= 0 &&
            lastCompletedQuestion < QuestionCount) {
            bool any = false;
            for (bool ticked : userAnswers[std::size_t(lastCompletedQuestion)]) any = any || ticked;
            if (!any) {
                if (blockNext) blockNext->SetActive(true);
                return;
            }
        }
        open->SetIsOpen(false);
    }
    currentMenu = menu;
    if (!menu) return;
    menu->SetIsOpen(true);
    const std::string& name = menu->gameObject().name();
    if (StartsWith(name, "Question")) {
        auto underscore = name.find('_');
        // Page names count from 1 and rows from 0: "Question_3" stores 2. The value is also the
        // number of questions before this page, and it goes down again if the player returns to an
        // earlier one.
        if (underscore != std::string::npos) lastCompletedQuestion = std::stoi(name.substr(underscore + 1)) - 1;
    } else if (name == "Results") {
        // One past the last index, so all twelve questions are scored.
        lastCompletedQuestion = QuestionCount;
        // A second opening shows the same result without a second record.
        int n = testSent ? correctQuestions_ : CalculateAndSubmitResult();
        // Set when the results open, not when the player quits early, although both submit a
        // record.
        Settings::SetInt(SettingsKeys::FirstTestCompleted, 1);
        Settings::Save();
        if (engine::GameObject* t = world().Find("TestGUI/Results/Base/ResultText"))
            if (auto* text = t->GetComponent<engine::ui::Text>())
                text->text = std::to_string(n * 100 / QuestionCount) + "% correct (" + std::to_string(n) + " out of 12)";
    }
}

void DMKnowledgeTestManager::ChangeAnswer(int questionID) {
    // The tens give the question and the last digit the option, both from 0: 21 is option B of the
    // third question. This leaves room for ten options at most.
    int q = questionID / 10, option = questionID % 10;
    if (q < 0 || q >= QuestionCount || option >= OptionCounts[std::size_t(q)]) return;
    if (blockNext) blockNext->SetActive(false);
    auto& row = userAnswers[std::size_t(q)];
    // Each press flips one option and leaves the others, as several may be right.
    const bool flag = !row[std::size_t(option)];
    row[std::size_t(option)] = flag;
    auto it = answerImages_.find(questionID);
    if (it != answerImages_.end())
        if (engine::ui::Image* image = it->second.get()) image->sprite = flag ? toggleActiveSprite : toggleDeactiveSprite;
}

void DMKnowledgeTestManager::ResumeTest() {
    if (requestExit) requestExit->SetActive(false);
}

void DMKnowledgeTestManager::QuitTest() {
    // The exit button and Escape can both lead here, so the scene is loaded once. An unfinished
    // test is still submitted, with the questions before the open page scored.
    if (leaving_) return;
    leaving_ = true;
    if (!testSent) CalculateAndSubmitResult();
    world().scenes().LoadScene(LevelTable::MenuScene);
}

void DMKnowledgeTestManager::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && currentMenu) {
        // Escape first closes an open exit panel. On the results it quits without asking, and on
        // other pages it brings the panel up.
        if (requestExit && requestExit->activeSelf()) requestExit->SetActive(false);
        else if (currentMenu->gameObject().name() == "Results") QuitTest();
        else if (requestExit) requestExit->SetActive(true);
    }
    // Counts on while the exit panel is open, so the recorded duration includes that time.
    testDuration += engine::Time::deltaTime();
}

engine::OrderedJson DMKnowledgeTestManager::BuildRecord(const std::vector<std::vector<bool>>& answers,
                                                        int lastCompleted, int& correctQuestions, int& testScore) {
    static const std::vector<std::vector<bool>> key = AnswerKey();
    engine::OrderedJson questions = engine::OrderedJson::object();
    correctQuestions = 0;
    testScore = 0;
    for (int q = 0; q < QuestionCount; ++q) {
        // A question from lastCompleted on is recorded but not scored. With 2, only the first two
        // can be correct.
        bool correct = q < lastCompleted;
        for (int o = 0; o < OptionCounts[std::size_t(q)]; ++o) {
            // An answer row that is missing or too short reads as unticked.
            bool ticked = q < int(answers.size()) && o < int(answers[std::size_t(q)].size()) &&
                          answers[std::size_t(q)][std::size_t(o)];
            questions["Q" + std::to_string(q + 1) + char('A' + o)] = ticked ? 1 : 0;
            if (q >= lastCompleted) continue;
            bool matches = ticked == key[std::size_t(q)][std::size_t(o)];
            // A point is given for each option whose state matches the key, so leaving a wrong
            // option empty also scores. With B, C and D expected, ticking only B and C earns
            // points for A, B and C but none for D, and the question is not correct.
            testScore += matches ? 1 : 0;
            correct = correct && matches;
        }
        correctQuestions += correct ? 1 : 0;
    }
    return questions;
}

int DMKnowledgeTestManager::CalculateAndSubmitResult() {
    int timeToComplete = int(std::nearbyint(testDuration));
    // Changing the flag here does not affect this record, because prePost was fixed in Start.
    if (Settings::GetInt(SettingsKeys::FirstTestProposed, 0) == 0) Settings::SetInt(SettingsKeys::FirstTestProposed, 1);
    else Settings::SetInt(SettingsKeys::SecondTestProposed, 1);
    Settings::Save();

    engine::OrderedJson record;
    record["DeviceID"] = DunmereLogger::StoredDeviceId();
    record["PrePost"] = prePost;
    record["Version"] = Version;
    record["StartTime"] = DunmereLogger::FormatTime(startTime);
    record["StopTime"] = DunmereLogger::FormatTime(engine::DateTime::Now());
    record["Timezone"] = timezone;
    record["TimeToComplete"] = timeToComplete;
    for (int level = 1; level <= 4; ++level)
        record["ScoreLv" + std::to_string(level)] = Settings::GetInt(BestTimeScoreKey(level), -1);
    record["LastCompletedQuestion"] = lastCompletedQuestion;
    int correct = 0, score = 0;
    const engine::OrderedJson questions = BuildRecord(userAnswers, lastCompletedQuestion, correct, score);
    // Adding the option fields here places them between LastCompletedQuestion and
    // CorrectQuestions, since the record keeps insertion order.
    for (auto& [field, value] : questions.items()) record[field] = value;
    record["CorrectQuestions"] = correct;
    record["TestScore"] = score;
    DBManager::saveData("KnowledgeTest", record);
    DBManager::sendData();
    // ShowMenu and QuitTest read this flag to avoid a second record. The count is kept beside it
    // so that reopening the results shows the same number.
    testSent = true;
    correctQuestions_ = correct;
    return correct;
}

CABINDRILL_COMPONENT(DMKnowledgeTestManager);
