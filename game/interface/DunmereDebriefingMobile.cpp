/*
 * Shows the result of a finished level on two pages and then leaves for another scene. Start fills
 * both pages from the DunmereLogger that the level left behind; with no errors listed it goes
 * straight to the score page, otherwise ForwardPressed reveals that page first and leaves on the
 * next press. Every way out sets leaving_ and calls HandAchievementsOver before its fade coroutine
 * is started, so the logger gets its call while it still exists. The logger may be absent, so its
 * readers test for null and fall back to defaults.
 */
#include "game/interface/DunmereDebriefingMobile.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/LevelTable.h"
#include "game/interface/SettingsKeys.h"
#include "game/levels/ErrorTexts.h"
#include "game/services/DunmereLogger.h"

using engine::Settings;

namespace {
constexpr const char* kTestScene = "DM_Test";
// After level 4 the way out may lead to the test scene, and after level 2 ForwardPressed may hide
// the score page before leaving.
constexpr int kSurvivorLevel = 4;
constexpr int kRatedLevel = 2;
}  // namespace

DunmereLogger* DunmereDebriefingMobile::Logger() const { return DunmereLogger::loggerInstance.get(); }

// Gives null when the path leads nowhere, which lets SetText and the button wiring skip a missing
// element instead of failing.
engine::GameObject* DunmereDebriefingMobile::Child(const char* path) const {
    engine::Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void DunmereDebriefingMobile::SetText(const char* path, const std::string& text) {
    if (engine::GameObject* go = Child(path))
        if (auto* t = go->GetComponent<engine::ui::Text>()) t->text = text;
}

void DunmereDebriefingMobile::Start() {
    DunmereLogger* logger = Logger();
    int playSeconds = logger ? int(logger->playSeconds) : 0;
    int timeScore = logger ? logger->timeScore : 0;
    // timeScore already includes the penalties, so the difference is the penalty part: a score of
    // 95 with 65 seconds played shows 30.
    SetText("ErrorDebriefing/Base/PenaltyTime", std::to_string(timeScore - playSeconds));
    SetText("ErrorDebriefing/Base/EvacuationTime", std::to_string(playSeconds));

    const ErrorTexts::Language language = ErrorTexts::CurrentLanguage();
    std::string descriptions, multipliers, penalties;
    int listed = 0;
    // Each call adds exactly one line to all three columns, which keeps description, multiplier
    // and penalty on the same row. Three errors at a penalty of 10 give "x3" and "+30".
    auto list = [&](std::string_view description, int count, int penalty) {
        descriptions += std::string(description) + "\n";
        multipliers += "x" + std::to_string(count) + "\n";
        penalties += "+" + std::to_string(count * penalty) + "\n";
        ++listed;
    };
    if (logger) {
        // Bounded by the enum count and by the logger's list, so a list shorter than the enum is
        // not read past its end.
        for (int c = 0; c < kFatalErrorCauseCount && c < int(logger->fatalErrors.size()); ++c)
            if (int n = logger->fatalErrors[std::size_t(c)]; n > 0)
                list(ErrorTexts::FatalErrorDescription(FatalErrorCause(c), language), n, DunmereLogger::fatalPenality);
        for (int c = 0; c < kNonFatalErrorCauseCount && c < int(logger->nonFatalErrors.size()); ++c)
            if (int n = logger->nonFatalErrors[std::size_t(c)]; n > 0)
                list(ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause(c), language), n,
                     DunmereLogger::nonFatalPenality);
    }
    // The scroll content grows by 40 per row but never below 200: five rows still give 200, six
    // give 240.
    if (engine::GameObject* content = Child("ErrorDebriefing/Base/Scroll/Viewport/Content"))
        if (auto* rt = content->GetComponent<engine::ui::RectTransform>())
            rt->sizeDelta = {0, float(std::max(200, 40 * listed))};
    SetText("ErrorDebriefing/Base/Scroll/Viewport/Content/ErrorDescriptionText", descriptions);
    SetText("ErrorDebriefing/Base/Scroll/Viewport/Content/ErrorMultiplierText", multipliers);
    SetText("ErrorDebriefing/Base/Scroll/Viewport/Content/ErrorPenaltyText", penalties);

    const std::string badge = logger ? logger->currentBadge : "None";
    if (engine::GameObject* trophy = Child("ScoreDebriefing/Base/Trophy"))
        if (auto* image = trophy->GetComponent<engine::ui::Image>()) {
            // Cleared first, so a badge without a matching medal leaves no picture from the scene;
            // a badge "X" looks for a sprite named "XMedal".
            image->sprite = nullptr;
            for (const auto& medal : engine::Texture::LoadAll("Medals"))
                if (medal->name() == badge + "Medal") image->sprite = medal;
        }
    SetText("ScoreDebriefing/Base/TimeScore", std::to_string(timeScore));

    achievementUnlocked = false;
    scoreDebriefing = Child("ScoreDebriefing");
    errorDebriefing = Child("ErrorDebriefing");
    if (listed == 0) {
        if (errorDebriefing) errorDebriefing->SetActive(false);
        RevealScorePage();
    } else if (scoreDebriefing) {
        scoreDebriefing->SetActive(false);
    }

    // The path is used only during the call, so passing c_str() of a temporary is fine; the stored
    // handler captures just this and the member pointer.
    auto click = [this](const char* path, void (DunmereDebriefingMobile::*fn)()) {
        if (engine::GameObject* go = Child(path))
            if (auto* b = go->GetComponent<engine::ui::Button>()) b->onClick.AddListener(*this, [this, fn] { (this->*fn)(); });
    };
    for (const char* page : {"ErrorDebriefing/Base/", "ScoreDebriefing/Base/"}) {
        std::string p(page);
        click((p + "ContinueButton").c_str(), &DunmereDebriefingMobile::ForwardPressed);
        click((p + "ReplayButton").c_str(), &DunmereDebriefingMobile::Replay);
        click((p + "StoreButton").c_str(), &DunmereDebriefingMobile::OpenStore);
        click((p + "FeedbackButton").c_str(), &DunmereDebriefingMobile::SendFeedback);
    }
    StartCoroutine(FadeIn());
}

engine::Routine DunmereDebriefingMobile::FadeIn() {
    co_await engine::WaitForSeconds(0.25f);
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(1);
}

// Runs once per visit, either from Start or from the first ForwardPressed. The trophy flag also
// picks the music delay, 3.5 seconds with a medal and 0.6 without.
void DunmereDebriefingMobile::RevealScorePage() {
    StartCoroutine(UnlockAchievement());
    const bool medal = !Logger() || Logger()->currentBadge != "None";
    if (medal)
        if (engine::GameObject* none = Child("ScoreDebriefing/Base/TrophyLabelNone")) none->SetActive(false);
    if (engine::Animator* a = scoreAnimator.get()) a->SetBool("Trophy", medal);
    StartCoroutine(StartBaseMusic(medal ? 3.5f : 0.6f));
}

engine::Routine DunmereDebriefingMobile::StartBaseMusic(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (auto* music = gameObject().GetComponent<engine::AudioSource>()) music->Play();
}

engine::Routine DunmereDebriefingMobile::UnlockAchievement() {
    co_await engine::WaitForSeconds(3);
    HandAchievementsOver();
}

// Reached both from the delayed UnlockAchievement and from the ways out, whichever comes first. A
// player who leaves within the three seconds still gets the hand-over, and the flag turns the
// later call into a no-op.
void DunmereDebriefingMobile::HandAchievementsOver() {
    if (achievementUnlocked) return;
    if (DunmereLogger* logger = Logger()) logger->UnlockAchievementAndSendTimeScore();
    achievementUnlocked = true;
}

void DunmereDebriefingMobile::ForwardPressed() {
    if (leaving_) return;
    if (scoreDebriefing && !scoreDebriefing->activeSelf()) {
        scoreDebriefing->SetActive(true);
        if (errorDebriefing) errorDebriefing->SetActive(false);
        RevealScorePage();
        return;
    }
    // Must follow the reveal branch above, which treats an inactive score page as not yet shown.
    // Hiding it here cannot bring that branch back, because leaving_ is set before another press
    // can arrive.
    if (Logger() && Logger()->levelNum == kRatedLevel && Settings::GetInt(SettingsKeys::RatingShown, 0) == 0 &&
        scoreDebriefing)
        scoreDebriefing->SetActive(false);
    HandAchievementsOver();
    leaving_ = true;
    StartCoroutine(FadeOutAndLoadMenu());
}

void DunmereDebriefingMobile::Replay() {
    if (leaving_) return;
    leaving_ = true;
    // Has to come before FadeAndLoadLevel, which destroys the logger this call needs.
    HandAchievementsOver();
    StartCoroutine(FadeAndLoadLevel());
}

engine::Routine DunmereDebriefingMobile::FadeAndLoadLevel() {
    DunmereLogger* logger = Logger();
    // Copied out before the logger is destroyed, since the level number is gone afterwards;
    // without a logger level 0 is used.
    const std::string scene = LevelTable::Level(logger ? logger->levelNum : 0).scene;
    if (logger) world().Destroy(&logger->gameObject());
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(0.3f);
    co_await engine::WaitForSeconds(0.3f);
    engine::Debug::Log(scene + "再来一次");
    world().scenes().LoadScene(scene);
}

// Waits 1.1 seconds for a fade of 1, so the screen is dark before the scene changes. The test
// scene needs all three conditions; level 4 with SecondTestProposed already 1 goes to the menu.
engine::Routine DunmereDebriefingMobile::FadeOutAndLoadMenu() {
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(1);
    // Read now: the level number decides, and the logger stays for the menu.
    const bool test = Logger() && Logger()->levelNum == kSurvivorLevel &&
                      Settings::GetInt(SettingsKeys::FirstTestCompleted, 0) == 1 &&
                      Settings::GetInt(SettingsKeys::SecondTestProposed, 0) == 0;
    co_await engine::WaitForSeconds(1.1f);
    world().scenes().LoadScene(test ? kTestScene : LevelTable::MenuScene);
}

void DunmereDebriefingMobile::Update() {
    // The back key leaves at once, even from the error page, without showing the score page first.
    if (!leaving_ && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        leaving_ = true;
        HandAchievementsOver();
        StartCoroutine(FadeOutAndLoadMenu());
    }
}

void DunmereDebriefingMobile::OpenStore() {
    std::string url = Settings::GetString(SettingsKeys::StoreUrl, "");
    if (!url.empty()) engine::Application::OpenUrl(url);
}

std::string DunmereDebriefingMobile::FeedbackLink(const std::string& address) {
    auto encode = [](std::string_view text) {
        std::string s = engine::Http::FormEncodeValue(text), out;
        // Form encoding writes a space as "+", which a mailto link would show literally. A real
        // plus is already "%2B" at this point, so each "+" left stands for a space.
        for (char c : s) out += c == '+' ? std::string("%20") : std::string(1, c);
        return out;
    };
    return "mailto:" + address + "?subject=" + encode("Corvane - Feedback") + "&body=" + encode("");
}

void DunmereDebriefingMobile::SendFeedback() {
    std::string address = Settings::GetString(SettingsKeys::FeedbackMail, "");
    if (!address.empty()) engine::Application::OpenUrl(FeedbackLink(address));
}

CABINDRILL_COMPONENT(DunmereDebriefingMobile);
