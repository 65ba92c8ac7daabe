/*
 * Handles one fatal error at a time, from logging it to giving the level back. GameOver() stops
 * the level clock, locks the controls, picks the tip and icon, and starts the routine that
 * CauseTable() assigns to the cause. ResetSimulator() shows the message, waits for a touch or a
 * timeout and undoes the lock. Both share state with Update(), which draws the overlay from
 * visualizeMessage and the faders and records touches in dismissErrorMessage. The texts outlive
 * the manager through the static lastTexts.
 */
#include "game/levels/DunmereErrorManager.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/PausePanel.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/AdEventUtils.h"
#include "game/services/DunmereLogger.h"

CABINDRILL_COMPONENT(DunmereErrorManager);

namespace {

using C = FatalErrorCause;

struct CauseEntry {
    const char* icon;
    bool forceHead;
    engine::Routine (DunmereErrorManager::*sequence)();
};

// Rows are matched to causes by position alone: the number of the cause is the index. A new cause
// needs its row at the same place as in the enum. A list that is too short would still compile,
// leaving null icons and null sequence pointers at the end.
const std::array<CauseEntry, kFatalErrorCauseCount>& CauseTable() {
    using M = DunmereErrorManager;
    static const std::array<CauseEntry, kFatalErrorCauseCount> table = {{
        {"OxygenMask", false, &M::NoOxygenMaskGameOver},
        {"SeatBeltFasten", false, &M::NoSeatBeltLandingGameOver},
        {"SeatBeltFasten", false, &M::NoSeatBeltTakeOffGameOver},
        {"SeatBeltFasten", false, &M::NoSeatBeltTaxiGameOver},
        {"SeatBeltFasten", false, &M::NoSeatBeltGameOver},
        {"SeatBrace", false, &M::NoBraceGameOver},
        {"LifeVest", false, &M::NoTakeLifeVestGameOver},
        {"NoLifeVest", false, &M::EarlyInflateLiveVest},
        {"GoExit", false, &M::WaterOnSeats},
        {"GoExit", true, &M::BurstOnSeats},
        {"NoLuggage", false, &M::KeepLuggageGameOver},
        {"GoExit", false, &M::WaterInAisle},
        {"BendDown", true, &M::SmokeGameOver},
        {"GoExit", true, &M::LongSmokeGameOver},
        {"GoExit", true, &M::BurstOnAisle},
        {"NoExit", true, &M::WaterDoor},
        {"NoExit", true, &M::FireDoor},
        {"NoExit", true, &M::DebrisDoor},
        {"NoLuggage", true, &M::BurstBecauseOfLuggager},
        {"LifeVest", true, &M::WaterSlip},
        {"Slide", true, &M::FallFromWings},
        {"Warning", true, &M::FallFromWingsWrongPlace},
        {"Warning", true, &M::HurtInUnsafeArea},
    }};
    return table;
}

constexpr float kMessageFadeSeconds = 1.0f;
constexpr float kMessageHoldSeconds = 3.0f;
constexpr float kTouchWaitSeconds = 4.0f;

}  // namespace

// Copies the texts into owned strings, so a set stays in the language it was built with even if
// the setting changes later.
std::shared_ptr<const DunmereErrorManager::Texts> DunmereErrorManager::Texts::Of(ErrorTexts::Language language) {
    auto t = std::make_shared<Texts>();
    for (int i = 0; i < kFatalErrorCauseCount; ++i) {
        t->safetyTips[std::size_t(i)] = ErrorTexts::SafetyTip(FatalErrorCause(i), language);
        t->fatalErrorDescriptions[std::size_t(i)] = ErrorTexts::FatalErrorDescription(FatalErrorCause(i), language);
    }
    for (int i = 0; i < kNonFatalErrorCauseCount; ++i)
        t->nonFatalErrorDescriptions[std::size_t(i)] =
            ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause(i), language);
    return t;
}

const char* DunmereErrorManager::IconName(FatalErrorCause cause) { return CauseTable()[std::size_t(cause)].icon; }

bool DunmereErrorManager::ForcesHeadRotation(FatalErrorCause cause) {
    return CauseTable()[std::size_t(cause)].forceHead;
}

std::string DunmereErrorManager::GetFatalErrorMessage(FatalErrorCause cause) {
    int i = int(cause);
    // The range check comes first because the number indexes an array; a cause outside the range
    // gives an empty string.
    if (i < 0 || i >= kFatalErrorCauseCount) return {};
    if (lastTexts) return lastTexts->fatalErrorDescriptions[std::size_t(i)];
    return std::string(ErrorTexts::FatalErrorDescription(cause, ErrorTexts::CurrentLanguage()));
}

std::string DunmereErrorManager::GetNonFatalErrorMessage(NonFatalErrorCause cause) {
    int i = int(cause);
    if (i < 0 || i >= kNonFatalErrorCauseCount) return {};
    if (lastTexts) return lastTexts->nonFatalErrorDescriptions[std::size_t(i)];
    return std::string(ErrorTexts::NonFatalErrorDescription(cause, ErrorTexts::CurrentLanguage()));
}

void DunmereErrorManager::Awake() {
    errorManagerInstance = this;
    showMessageFader = std::make_unique<Utility::Fader>(0.0f, Utility::Fader::Directions::up, kMessageFadeSeconds);
    goreFader = std::make_unique<Utility::Fader>(0.0f, Utility::Fader::Directions::up, 0.2f);
}

void DunmereErrorManager::Start() {
    texts = Texts::Of(ErrorTexts::CurrentLanguage());
    // Replacing the static pointer frees the earlier set unless someone else still holds a share
    // of it.
    lastTexts = texts;
    for (int i = 0; i < kFatalErrorCauseCount; ++i)
        fatalSprites[std::size_t(i)] =
            engine::Texture::Load(std::string("GUI/BehaviorSprites/") + IconName(FatalErrorCause(i)));

    auto* sm = SimulationManager::simulationManagerInstance.As<SimulationManagerForDunmere>().get();
    // Without a SimulationManagerForDunmere the fearful variant stays on.
    fearful = !(sm && sm->isNonFearful);

    LoadSounds().SetPlayOnAwake(false);
    FindUser();
    luggageOnShelf = world().Find("LuggageOnShelf");
    // A null canvas makes the next Update() call BindOverlay().
    myGOMCanvas = nullptr;
}

// Runs from Update() on each frame until an object named Canvas is found, so it has to cope with
// missing objects and repeated calls: each lookup is checked, and setting the same offset or
// hiding the hint again changes nothing.
void DunmereErrorManager::BindOverlay() {
    if (engine::GameObject* panel = world().Find("MessageTextPanel")) {
        textPanel = panel->GetComponent<engine::ui::Image>();
        auto child = [&](const char* name) -> engine::GameObject* {
            engine::Transform* t = panel->transform().FindDirectChild(name);
            return t ? &t->gameObject() : nullptr;
        };
        if (engine::GameObject* t = child("GameOverText")) gameOverText = t->GetComponent<engine::ui::Text>();
        if (engine::GameObject* i = child("Image")) gameOverImage = i->GetComponent<engine::ui::Image>();
        if (engine::GameObject* h = child("TouchToContinue")) {
            touchToContinueText = h->GetComponent<engine::ui::Text>();
            h->SetActive(false);
        }
        if (auto* rect = panel->GetComponent<engine::ui::RectTransform>()) {
            engine::Vector2 offset = rect->offsetMin();
            rect->SetOffsetMin({offset.x, 100.0f});
        }
    }
    myGOMCanvas = world().Find("Canvas");
    if (engine::GameObject* canvas = myGOMCanvas.get())
        if (engine::Transform* blood = canvas->transform().FindDirectChild("BloodPanel"))
            bloodPanel = blood->gameObject().GetComponent<engine::ui::Image>();
}

void DunmereErrorManager::Update() {
    if (!myGOMCanvas) BindOverlay();
    // A touch is remembered whenever it comes, but ResetSimulator() clears the flag when the
    // message opens. A touch during the three-second hold therefore counts and skips the later
    // wait.
    if (!dismissErrorMessage && TouchOnScreen()) dismissErrorMessage = true;
    DrawNewGUI();
}

bool DunmereErrorManager::TouchOnScreen() const {
    // The pause menu opens over the message; the taps that work it are not the player's answer.
    const PausePanel* menu = userControls ? userControls->myPausePanel.get() : nullptr;
    for (const engine::Touch& t : engine::Input::touches())
        if (!menu || !menu->Holds(t)) return true;
    return false;
}

void DunmereErrorManager::DrawNewGUI() {
    auto tint = [](auto* graphic, float alpha) {
        if (graphic) graphic->color = engine::Color(1, 1, 1, alpha);
    };
    if (visualizeMessage) {
        float v = showMessageFader->GetCosValue();
        tint(textPanel.get(), std::min(v, 0.85f));
        tint(gameOverText.get(), v);
        tint(gameOverImage.get(), v);
        tint(touchToContinueText.get(), v);
        if (engine::ui::Text* text = gameOverText.get()) text->text = actualString;
        if (engine::ui::Image* image = gameOverImage.get()) image->sprite = actualSprite;
        // IsShow limits the ad to one request per message: it is set on the first drawn frame and
        // cleared once visualizeMessage is false again.
        if (!IsShow) {
            engine::Debug::Log("显示ui");
            AdEventUtils::ShowInterstitialAd();
            IsShow = true;
        }
    } else {
        tint(textPanel.get(), 0.0f);
        tint(gameOverText.get(), 0.0f);
        tint(gameOverImage.get(), 0.0f);
        tint(touchToContinueText.get(), 0.0f);
        IsShow = false;
    }
    float alpha = 0.0f;
    if (goreFader->GetValue() > 0.0f) {
        float t = engine::Time::time();
        // The pulse adds 0 to 0.4 and the fader up to 0.6. With GetCosValue() at 1 the alpha
        // swings between 0.6 and 1.0, about once every 1.26 s, since the sine runs at 5 radians
        // per second.
        alpha = engine::Mathf::Lerp(0.0f, 0.4f, (std::sin(5.0f * t) + 1.0f) / 2.0f) + 0.6f * goreFader->GetCosValue();
    }
    tint(bloodPanel.get(), alpha);
}

void DunmereErrorManager::GameOver(FatalErrorCause cause) {
    // A second error raised while one is in hand is dropped, neither logged nor queued.
    // ResetSimulator() clears the flag.
    if (fatalErrorInHand) return;
    fatalErrorInHand = true;

    engine::GameObject* user = userGO.get();
    engine::Vector3 at = user ? user->transform().position() : engine::Vector3();
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get())
        logger->AddLogEvent(DunmereFatalErrorLogEvent(engine::DateTime::Now(), at.x, at.y, at.z, cause));
    // Speed zero also makes DunmereLevelScript::RulesRun() false, so the level checks no further
    // rules until the speed is restored.
    if (SimulationManager* sm = SimulationManager::simulationManagerInstance.get()) sm->simulationClockSpeed = 0.0f;

    if (user && !userControls) userControls = user->GetComponent<UserControls>();
    if (user && !userPassenger) userPassenger = user->GetComponent<UserPassenger>();
    actualString = texts ? texts->safetyTips[std::size_t(cause)] : std::string();
    actualSprite = fatalSprites[std::size_t(cause)];
    if (UserControls* controls = userControls.get()) controls->DisableInteraction(ForcesHeadRotation(cause));
    StartCoroutine(SequenceOf(cause));
}

engine::Routine DunmereErrorManager::SequenceOf(FatalErrorCause cause) {
    // Calls the member function through the table's pointer; the outer parentheses are needed
    // because a call binds tighter than ->*.
    return (this->*CauseTable()[std::size_t(cause)].sequence)();
}

// At its longest this takes a 3 s hold, 4 s waiting for a touch and a 1 s fade down, so control
// returns after about 8 s and the routine ends 1 s later. A touch shortens the middle part alone.
engine::Routine DunmereErrorManager::ResetSimulator() {
    visualizeMessage = true;
    // Cleared here so that a touch made during the death sequence does not dismiss the message
    // before it can be read.
    dismissErrorMessage = false;
    showMessageFader->Reset(kMessageFadeSeconds);
    showMessageFader->StartFadeUp(1);
    co_await engine::WaitForSeconds(kMessageHoldSeconds);

    if (engine::ui::Text* hint = touchToContinueText.get()) hint->gameObject().SetActive(true);
    float timer = 0.0f;
    // Frame times summed in float fall a hair short of whole seconds.
    while (timer < kTouchWaitSeconds - 1e-4f && !dismissErrorMessage) {
        timer += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }

    showMessageFader->Reset(kMessageFadeSeconds);
    showMessageFader->StartFadeDown(1);
    co_await engine::WaitForSeconds(kMessageFadeSeconds);

    // The hint is switched off after the fade, not before it, so that it fades out with the rest.
    if (engine::ui::Text* hint = touchToContinueText.get()) hint->gameObject().SetActive(false);
    visualizeMessage = false;
    if (UserControls* controls = userControls.get()) controls->EnableInteraction();
    // From here until fatalErrorInHand is cleared there is no co_await, so no level rule can run
    // in between and have its error dropped by GameOver().
    if (SimulationManager* sm = SimulationManager::simulationManagerInstance.get()) sm->simulationClockSpeed = 1.0f;
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(1.0f);
    fatalErrorInHand = false;
    co_await engine::WaitForSeconds(1.0f);
}
