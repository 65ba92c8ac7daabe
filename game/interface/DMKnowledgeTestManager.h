#pragma once
#include <array>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/json/JsonText.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/interface/MobileMenu.h"

// The safety knowledge test (scene "DM_Test"): a request page, twelve question pages of
// several answers each and a results page; the answers are scored against a fixed key
// and handed to the record store once.
class DMKnowledgeTestManager : public engine::Component {
public:
    enum class AnswerLetters { A, B, C, D, E, F };
    static constexpr int QuestionCount = 12;
    static constexpr std::array<int, QuestionCount> OptionCounts{5, 4, 5, 6, 6, 6, 5, 5, 5, 5, 5, 5};
    static constexpr const char* Version = "1.0.1f";

    engine::Handle<MobileMenu> currentMenu;
    engine::Handle<MobileMenu> requestFirst;
    engine::Handle<MobileMenu> requestSecond;
    std::vector<std::vector<bool>> userAnswers;
    std::vector<std::vector<bool>> correctAnswers;
    engine::SpritePtr toggleActiveSprite;
    engine::SpritePtr toggleDeactiveSprite;
    int prePost = 0;
    engine::DateTime startTime;
    int timezone = 0;
    float testDuration = 0;
    int lastCompletedQuestion = -1;
    bool testSent = false;
    engine::Handle<engine::GameObject> blockNext;
    engine::Handle<engine::GameObject> requestExit;

    void ShowMenu(MobileMenu* menu);
    // questionID: question (0-based) times 10 plus the option (0-based).
    void ChangeAnswer(int questionID);
    void ResumeTest();
    void QuitTest();
    int CalculateAndSubmitResult();

    // The record of a test, built with its scoring: the correct questions are those
    // before lastCompleted whose every option matches the key.
    static engine::OrderedJson BuildRecord(const std::vector<std::vector<bool>>& answers, int lastCompleted,
                                           int& correctQuestions, int& testScore);

    template <class F>
    static void Reflect(F& f) {
        f("requestFirst", &DMKnowledgeTestManager::requestFirst);
        f("requestSecond", &DMKnowledgeTestManager::requestSecond);
    }

protected:
    void Start() override;
    void Update() override;

private:
    void BindControls();
    MobileMenu* Page(const std::string& name) const;
    std::map<int, engine::Handle<engine::ui::Image>> answerImages_;
    bool leaving_ = false;
    int correctQuestions_ = 0;
};
