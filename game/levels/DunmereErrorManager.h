#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"
#include "game/common/Fader.h"
#include "game/levels/ErrorCauses.h"
#include "game/levels/ErrorTexts.h"
#include "game/levels/FatalErrorSequence.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class Door;

// The fatal-error manager of the scripted levels: records the error, stops the clock,
// locks the player, plays the cause's death sequence (DeathSequences.cpp), then shows the
// cause's tip over the black screen until a touch and gives the level back.
class DunmereErrorManager : public FatalErrorSequence {
public:
    using FatalErrorCause = ::FatalErrorCause;
    using NonFatalErrorCause = ::NonFatalErrorCause;

    // The texts of one level start, in its language. The debriefing reads them after the
    // level scene is gone, so they are shared, not owned by the scene object.
    struct Texts {
        std::array<std::string, kFatalErrorCauseCount> safetyTips;
        std::array<std::string, kFatalErrorCauseCount> fatalErrorDescriptions;
        std::array<std::string, kNonFatalErrorCauseCount> nonFatalErrorDescriptions;
        static std::shared_ptr<const Texts> Of(ErrorTexts::Language language);
    };

    static inline engine::Handle<DunmereErrorManager> errorManagerInstance;

    void GameOver(FatalErrorCause cause);
    // The texts of the manager created last, kept after its scene has closed; before any
    // level has started, those of the current language setting.
    static std::string GetFatalErrorMessage(FatalErrorCause cause);
    static std::string GetNonFatalErrorMessage(NonFatalErrorCause cause);
    engine::Routine ResetSimulator();
    void DrawNewGUI();

    // The death sequence of each cause.
    engine::Routine NoOxygenMaskGameOver();
    engine::Routine NoSeatBeltLandingGameOver();
    engine::Routine NoSeatBeltTakeOffGameOver();
    engine::Routine NoSeatBeltTaxiGameOver();
    engine::Routine NoSeatBeltGameOver();
    engine::Routine NoBraceGameOver();
    engine::Routine NoTakeLifeVestGameOver();
    engine::Routine EarlyInflateLiveVest();
    engine::Routine WaterOnSeats();
    engine::Routine BurstOnSeats();
    engine::Routine KeepLuggageGameOver();
    engine::Routine WaterInAisle();
    engine::Routine SmokeGameOver();
    engine::Routine LongSmokeGameOver();
    engine::Routine BurstOnAisle();
    engine::Routine WaterDoor();
    engine::Routine FireDoor();
    engine::Routine DebrisDoor();
    engine::Routine BurstBecauseOfLuggager();
    engine::Routine WaterSlip();
    engine::Routine FallFromWings();
    engine::Routine FallFromWingsWrongPlace();
    engine::Routine HurtInUnsafeArea();

    // Per cause: the icon under "GUI/BehaviorSprites/" and the head flag of the lock.
    static const char* IconName(FatalErrorCause cause);
    static bool ForcesHeadRotation(FatalErrorCause cause);

    // How long a "wait until standing" waits for the standing idle before putting the
    // player into it, so a level never stays frozen with a fatal error in hand.
    static constexpr float kStandingWaitLimit = 3.0f;

    // Fields in the order the game knows them, after the sequences'.
    std::shared_ptr<const Texts> texts;  // safetyTips, fatalErrorDescriptions, nonFatalErrorDescriptions
    std::string actualString;
    bool visualizeMessage = false;
    std::unique_ptr<Utility::Fader> showMessageFader;
    std::unique_ptr<Utility::Fader> goreFader;
    engine::Handle<Door> openedDoor;
    bool fearful = true;
    engine::Handle<engine::GameObject> myGOMCanvas;
    engine::Handle<engine::ui::Image> bloodPanel;
    engine::Handle<engine::ui::Image> textPanel;
    engine::Handle<engine::ui::Text> gameOverText;
    engine::Handle<engine::ui::Image> gameOverImage;
    engine::Handle<engine::GameObject> luggageOnShelf;
    bool dismissErrorMessage = false;
    std::array<engine::SpritePtr, kFatalErrorCauseCount> fatalSprites;
    engine::SpritePtr actualSprite;
    engine::Handle<engine::ui::Text> touchToContinueText;
    bool IsShow = false;
    bool fatalErrorInHand = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void BindOverlay();
    // A finger on the screen that is not working the pause menu.
    bool TouchOnScreen() const;
    engine::Routine SequenceOf(FatalErrorCause cause);

    // The steps the death sequences are made of.
    void Shake(float intensity);
    void Sound(const engine::AudioClipRef& clip);
    void Trigger(const char* name);
    void SetBool(const char* name, bool on);
    void PlayState(const char* state);
    engine::Routine FadeOut();
    void GoreUp();
    void GoreDown();
    void FireAtPlayer();
    void RemoveFire();
    engine::Routine WaitUntilStanding();
    // Fearful: the clip `at` seconds in, `total` seconds in all; otherwise a plain wait.
    engine::Routine SoundPartWay(float at, const engine::AudioClipRef& clip, float total, float otherwise);
    void Rewind(FatalErrorCause cause);
    void Resume();
    void MovePlayerTo(engine::GameObject* place, bool withRotation = false);
    engine::GameObject* ExitChild(const char* child);
    // The shared shapes.
    engine::Routine SeatBeltSequence(FatalErrorCause cause, bool turbulenceFirst);
    engine::Routine SuffocationSequence(const char* trigger, float wait, bool rewind);
    engine::Routine BurnOnTheAisle(bool alignWithAisle, FatalErrorCause cause);
    engine::Routine DrownSequence(float upValue, float riseWait, bool drownTrigger, engine::Handle<Door> door);
    engine::Routine FallSequence(FatalErrorCause cause);
    engine::Routine BurnSeated(bool fromDoor, FatalErrorCause cause);

    engine::Handle<engine::GameObject> myFire;
    static inline std::shared_ptr<const Texts> lastTexts;
};
